// The batch run on copies of real workbooks from independent producers, through the built-in
// host, with scripted answers; results are read back by opening the saved files anew.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "batch/builtin_host.h"
#include "batch/step_runner.h"
#include "batch_fakes.h"
#include "common/test_folder.h"
#include "convert/is_date_text.h"
#include "host/libreoffice.h"

namespace orv::batch {
namespace {

namespace fs = std::filesystem;

using Listing = std::map<std::string, std::string>;  // "Sheet!B2" -> displayed text

// The displayed text of every non-empty cell, read by a fresh instance.
Listing Read(const std::string& path) {
  Listing out;
  auto app = host::CreateBuiltinApplication();
  host::Workbook& book = app->Workbooks().Open(path);
  for (host::Worksheet* sheet : book.Worksheets()) {
    const host::Range used = sheet->UsedRange();
    sheet->ForEachValueCell(
        1, 1, used.Row() + used.RowCount() - 1, used.Column() + used.ColumnCount() - 1,
        [&](int row, int column) {
          std::string address;
          for (int c = column; c > 0; c = (c - 1) / 26) {
            address.insert(address.begin(), static_cast<char>('A' + (c - 1) % 26));
          }
          out[sheet->Name() + "!" + address + std::to_string(row)] = sheet->CellText(row, column);
        });
  }
  app->Quit();
  return out;
}

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Answers the range prompt with a block of a sheet of the workbook just opened.
class MarkingUser : public host::HostUi {
 public:
  void SetVisible(host::Application&, bool visible) override { shown += visible; }
  host::Range PromptForRange(host::Application& app, std::string_view prompt) override {
    prompts.emplace_back(prompt);
    host::Workbooks& books = app.Workbooks();
    for (host::Worksheet* sheet : books(books.count()).Worksheets()) {
      if (sheet->Name() == sheetName) return host::Range(sheet, row, column, rows, columns);
    }
    return {};
  }
  std::string sheetName;
  int row = 1, column = 1, rows = 1, columns = 1;
  int shown = 0;
  std::vector<std::string> prompts;
};

class FixtureRun : public ::testing::Test {
 protected:
  void SetUp() override {
    root = orv::testing::FreshTestFolder("orv-fixture-run", {"registry"});
  }
  void TearDown() override {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(root, ec);
  }
  std::string Copy(const std::string& fixture) {
    const fs::path to = root / fs::path(fixture).filename();
    fs::copy_file(fs::path(ORV_FIXTURES_DIR) / fixture, to, fs::copy_options::overwrite_existing);
    files.Append(to.string());
    return to.string();
  }
  void Run() {
    BuiltinHostProvider hosts(host::HostOptions{numfmt::Locale::EnglishUS(), &user},
                              InstanceRegistry(root / "registry"));
    BatchRun(files, choices, hosts, prompts, pointer).Run();
  }
  std::vector<int> ReportLines() const {
    std::vector<int> out;
    for (const auto& m : prompts.shown) {
      if (m.title == "Application Error")
        out.push_back(std::stoi(m.text.substr(m.text.rfind("at line ") + 8)));
    }
    return out;
  }
  bool Registered() const { return !fs::is_empty(root / "registry"); }

  fs::path root;
  filelist::FileList files;
  testing::WindowChoices choices;
  testing::ScriptedPrompts prompts;
  testing::PointerLog pointer;
  MarkingUser user;
};

TEST_F(FixtureRun, MissingFileAmongRealWorkbooksAndEveryOtherDateConverted) {
  const std::string formats = Copy("regular/lo-formats.xlsx");
  files.Append((root / "gone.xlsx").string());
  const std::string sheets = Copy("regular/opx-sheets.xlsx");
  const Listing before = Read(formats);
  Run();

  EXPECT_EQ(ReportLines(), (std::vector<int>{114, 118, 124, 142, 144}));
  EXPECT_NE(prompts.shown[0].text.find("gone.xlsx"), std::string::npos);
  EXPECT_EQ(prompts.shown.back().text, "Done.");
  EXPECT_FALSE(Registered());  // every instance has ended

  const Listing after = Read(formats);
  ASSERT_EQ(after.size(), before.size());
  const convert::DateTextReader dates(numfmt::Locale::EnglishUS());
  for (const auto& [cell, text] : before) {
    if (!dates.IsDate(text)) {
      EXPECT_EQ(after.at(cell), text) << cell;
    }
  }
  EXPECT_EQ(after.at("Dates!B2"), "15-03-2023");   // m/d/yyyy
  EXPECT_EQ(after.at("Dates!B4"), "15-03-2023");   // mmmm d, yyyy
  EXPECT_EQ(after.at("Dates!B6"), "15-03-2023");   // a date with a time
  EXPECT_EQ(after.at("Dates!B13"), "16-03-2023");  // a formula's date
  EXPECT_EQ(after.at("Dates!B10"), "3/15/2023");   // a text value keeps its text
  EXPECT_EQ(Read(sheets).at("First!C2"), "01-01-2023");
}

TEST_F(FixtureRun, TimesOfDayAloneAndMixedFractionsKeepTheirFormats) {
  // The platform reads each of these as a date; none has a day a date format could show.
  const std::string book = Copy("realworld/rw-dates.xlsx");
  const Listing before = Read(book);
  const convert::DateTextReader dates(numfmt::Locale::EnglishUS());
  for (const char* cell : {"Builtin!B6", "Builtin!B7", "Builtin!B8", "Builtin!B9",
                           "Edges!B18"}) {
    EXPECT_TRUE(dates.IsDate(before.at(cell))) << cell;
  }
  Run();
  const Listing after = Read(book);
  EXPECT_EQ(after.at("Builtin!B6"), "1:45 PM");
  EXPECT_EQ(after.at("Builtin!B7"), "1:45:30 PM");
  EXPECT_EQ(after.at("Builtin!B8"), "13:45");
  EXPECT_EQ(after.at("Builtin!B9"), "13:45:30");
  EXPECT_EQ(after.at("Edges!B18"), "1 3/4");
  EXPECT_EQ(after.at("Builtin!B2"), "15-03-2023");
  EXPECT_EQ(after.at("Builtin!B10"), "15-03-2023");  // a date with a time still converts
}

TEST_F(FixtureRun, ProtectedSheetStopsItsWorkbookButTheEarlierSheetsAreSaved) {
  const std::string path = Copy("regular/lo-protected.xlsx");
  Run();
  EXPECT_EQ(ReportLines(), std::vector<int>{124});
  EXPECT_NE(prompts.shown[0].text.find("protected"), std::string::npos) << prompts.shown[0].text;
  const Listing after = Read(path);
  EXPECT_EQ(after.at("Before!B1"), "15-03-2023");
  EXPECT_EQ(after.at("Locked!B1"), "3/15/2023");
  EXPECT_EQ(after.at("Locked!B4"), "3/15/2023");  // unlocked, but after the stop
  EXPECT_EQ(after.at("After!B1"), "3/15/2023");
  EXPECT_EQ(prompts.shown.back().text, "Done.");
}

TEST_F(FixtureRun, ReadOnlyWorkbookReportsTheSaveAndTheHostStillQuits) {
  const std::string path = Copy("regular/opx-base.xlsx");
  Copy("regular/opx-formats.xlsx");
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string original = Bytes(path);
  Run();
  EXPECT_EQ(ReportLines(), std::vector<int>{142});
  EXPECT_EQ(Bytes(path), original);
  EXPECT_FALSE(Registered());
  EXPECT_EQ(prompts.shown.back().text, "Done.");
}

TEST_F(FixtureRun, TextModeWritesTheApostropheLedCode) {
  const std::string path = Copy("regular/lo-formats.xlsx");
  choices.mode = convert::OutputMode::Text;
  Run();
  EXPECT_TRUE(ReportLines().empty());
  EXPECT_EQ(Read(path).at("Dates!B2"), "'15-03-2023");
}

TEST_F(FixtureRun, BlockOnAnotherSheetThanTheActiveOneAndAWholeColumnBlock) {
  const std::string first = Copy("regular/opx-sheets.xlsx");  // the active tab is "Active"
  choices.scope = convert::Scope::Block;
  user.sheetName = "First";
  user.row = 2, user.column = 3, user.rows = 2, user.columns = 1;  // C2:C3
  Run();
  EXPECT_TRUE(ReportLines().empty());
  EXPECT_EQ(user.prompts, std::vector<std::string>{"Highlight a block of cells with mouse"});
  EXPECT_EQ(user.shown, 1);
  const Listing a = Read(first);
  EXPECT_EQ(a.at("First!C2"), "01-01-2023");
  EXPECT_EQ(a.at("First!C3"), "01-02-2023");
  EXPECT_EQ(a.at("First!C4"), "3/1/2023");
  EXPECT_EQ(a.at("Active!B1"), "March 15, 2023");

  // Column B from row 1 to row 40,000 on a non-active sheet of its own.
  files.Clear();
  const std::string second = Copy("regular/lo-formats.xlsx");
  user.sheetName = "Dates";
  user.row = 1, user.column = 2, user.rows = 40000, user.columns = 1;
  Run();
  EXPECT_TRUE(ReportLines().empty());
  const Listing b = Read(second);
  EXPECT_EQ(b.at("Dates!B2"), "15-03-2023");
  EXPECT_EQ(b.at("Dates!B14"), "31-12-2023");
  EXPECT_EQ(b.at("Dates!A2"), "m/d/yyyy");
}

// A used range that reaches the last row and column, with a handful of cells: the walk costs
// what the cells cost, not what the 17 billion cells of the rectangle would.
TEST_F(FixtureRun, UsedRangeToTheLastCellOfTheSheet) {
  const std::string path = Copy("regular/opx-sheets.xlsx");
  {
    auto app = host::CreateBuiltinApplication();
    host::Workbook& book = app->Workbooks().Open(path);
    host::Worksheet& sheet = *book.Worksheets().front();
    sheet.Cells(host::Worksheet::kMaxRows, host::Worksheet::kMaxColumns).NumberFormat("0.00");
    book.Save();
    const host::Range used = book.Worksheets().front()->UsedRange();
    ASSERT_EQ(used.Row() + used.RowCount() - 1, host::Worksheet::kMaxRows);
    ASSERT_EQ(used.Column() + used.ColumnCount() - 1, host::Worksheet::kMaxColumns);
  }
  Run();
  EXPECT_TRUE(ReportLines().empty());
  EXPECT_EQ(Read(path).at("First!C5"), "01-04-2023");
}

// LibreOffice, an independent reader, shows the new dates of a converted workbook, and every
// other cell as it showed it before.
TEST_F(FixtureRun, LibreOfficeShowsTheConvertedDates) {
  using host::testing::LibreOffice;
  if (!LibreOffice::Available())
    GTEST_SKIP() << "soffice (libreoffice-calc-nogui) is not installed";
  const std::string converted = Copy("regular/opx-formats.xlsx");
  fs::create_directories(root / "original");
  const std::string original = (root / "original" / "opx-formats-original.xlsx").string();
  fs::copy_file(converted, original);
  Run();
  ASSERT_TRUE(ReportLines().empty());

  LibreOffice office;
  auto shown = office.ShowAll({original, converted});
  const auto& before = shown.at("opx-formats-original");
  const auto& after = shown.at("opx-formats");
  const Listing ours = Read(converted);
  int newDates = 0;
  for (const auto& [sheet, rows] : before) {
    for (size_t r = 0; r < rows.size(); ++r) {
      for (size_t c = 0; c < rows[r].size(); ++c) {
        const int row = static_cast<int>(r) + 1, column = static_cast<int>(c) + 1;
        const std::string place =
            sheet + "!" + std::string(1, static_cast<char>('A' + c)) + std::to_string(row);
        const std::string theirs = LibreOffice::Cell(after.at(sheet), row, column);
        const auto our = ours.find(place);
        // A converted date of this century: both readers agree on its new text. (Before
        // 1 March 1900 LibreOffice counts days differently, so those are left out.)
        if (our != ours.end() && our->second.size() == 10 && our->second[2] == '-' &&
            our->second.substr(6, 2) == "20") {
          EXPECT_EQ(theirs, our->second) << place;
          ++newDates;
        } else if (our == ours.end() || our->second == rows[r][c]) {
          EXPECT_EQ(theirs, rows[r][c]) << place;
        }
      }
    }
  }
  EXPECT_GE(newDates, 5);
}

}  // namespace
}  // namespace orv::batch
