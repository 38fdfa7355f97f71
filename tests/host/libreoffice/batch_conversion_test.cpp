// The batch run on copies of LibreOffice-made .xls and .ods workbooks, through the host chosen
// by content: the dates change, the values do not (as python3-xlrd and LibreOffice's raw-value
// export read them), LibreOffice shows the new dates, each file keeps its own format, and the
// workbooks refused at open keep every byte.

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "batch/batch_fakes.h"
#include "batch/batch_run.h"
#include "batch/builtin_host.h"
#include "convert/is_date_text.h"
#include "host/libreoffice/foreign_format.h"
#include "legacy_readers.h"
#include "shared_office.h"

namespace orv::host::testing {
namespace {

// Code of the window's default pickers, as the cells then show it.
const std::regex kNewDate(R"(\d\d-\d\d-\d{4})");

struct Book {
  std::string fixture;
  std::string name;  // of the copy; stems differ and none begins another's
};

class LegacyBatch : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(dir.path() / "registry"); }

  std::string Copy(const Book& book) {
    const std::string path = dir / book.name;
    fs::copy_file(Fixture(book.fixture), path);
    fs::copy_file(Fixture(book.fixture), dir / ("was-" + book.name));
    files.Append(path);
    return path;
  }
  void Run() {
    batch::BuiltinHostProvider hosts(HostOptions{numfmt::Locale::EnglishUS(), nullptr},
                                     batch::InstanceRegistry(dir.path() / "registry"));
    batch::BatchRun(files, choices, hosts, prompts, pointer).Run();
  }
  std::vector<std::string> Errors() const {
    std::vector<std::string> out;
    for (const auto& m : prompts.shown) {
      if (m.title == "Application Error") out.push_back(m.text);
    }
    return out;
  }

  TempDir dir;
  filelist::FileList files;
  orv::testing::WindowChoices choices;
  orv::testing::ScriptedPrompts prompts;
  orv::testing::PointerLog pointer;
};

TEST_F(LegacyBatch, DatesChangeValuesStayAndLibreOfficeShowsTheNewDates) {
  ORV_REQUIRE_OFFICE();
  const std::vector<Book> books = {
      {"legacy/lo-formats.xls", "xls-formats.xls"}, {"legacy/lo-formats.ods", "ods-formats.ods"},
      {"legacy/lo-sheets.xls", "xls-sheets.xls"},   {"legacy/lo-sheets.ods", "ods-sheets.ods"},
      {"legacy/lo-1904.xls", "xls-1904.xls"},       {"legacy/lo-1904.ods", "ods-1904.ods"},
      {"legacy/lo-chart.xls", "xls-chart.xls"},     {"legacy/lo-chart.ods", "ods-chart.ods"},
  };
  std::map<std::string, Cells> before;
  std::map<std::string, std::map<std::string, XlrdCell>> xlrdBefore;
  std::vector<std::string> all;
  for (const Book& book : books) {
    const std::string path = Copy(book);
    before[path] = HostCells(path);
    if (fs::path(path).extension() == ".xls") xlrdBefore[path] = XlrdCells(path);
    all.push_back(path);
    all.push_back(dir / ("was-" + book.name));
  }
  Run();
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  ASSERT_FALSE(prompts.shown.empty());
  EXPECT_EQ(prompts.shown.back().text, "Done.");

  LibreOffice office;
  const auto shown = office.ShowAll(all);
  const auto values = office.ValuesAll(all);
  const convert::DateTextReader dates(numfmt::Locale::EnglishUS());
  int changedInAll = 0;
  for (const Book& book : books) {
    SCOPED_TRACE(book.name);
    const std::string path = dir / book.name;
    const std::string stem = fs::path(path).stem().string();
    const std::string was = "was-" + stem;
    EXPECT_EQ(DetectForeignFormat(path), DetectForeignFormat(Fixture(book.fixture)));

    // What the host shows now: dates in the new code, everything else as before.
    const Cells after = HostCells(path);
    ASSERT_EQ(after.size(), before[path].size());
    std::set<std::string> changed;
    for (const auto& [place, text] : before[path]) {
      if (after.at(place) == text) continue;
      changed.insert(place);
      EXPECT_TRUE(dates.IsDate(text)) << place << ": " << text << " -> " << after.at(place);
      EXPECT_TRUE(std::regex_match(after.at(place), kNewDate)) << place << ": " << after.at(place);
    }
    EXPECT_FALSE(changed.empty());
    changedInAll += static_cast<int>(changed.size());

    // LibreOffice shows the new text in the changed cells and its old text everywhere else.
    const Cells valuesNow = CsvCells(values.at(stem), true);
    const Cells shownNow = CsvCells(shown.at(stem), false);
    const Cells shownWas = CsvCells(shown.at(was), false);
    ASSERT_EQ(shownNow.size(), shownWas.size());
    for (const auto& [place, text] : shownWas) {
      EXPECT_EQ(shownNow.at(place), changed.count(place) ? after.at(place) : text) << place;
    }
    // Values: LibreOffice's own reading, and xlrd's of an .xls with the code it now has.
    EXPECT_EQ(valuesNow, CsvCells(values.at(was), true));
    if (fs::path(path).extension() == ".xls" && HaveXlrd()) {
      const auto xlrdAfter = XlrdCells(path);
      ASSERT_EQ(xlrdAfter.size(), xlrdBefore[path].size());
      for (const auto& [place, cell] : xlrdBefore[path]) {
        // LibreOffice's .xls writer stores 0 as the result of a formula it read from an .xls
        // whose result is text or logical (its own load and save do the same); the formula
        // stays, and is computed again on opening.
        if (book.name == "xls-formats.xls" &&
            (place == "Other!B4" || place == "Other!B7" || place == "Other!B8")) {
          continue;
        }
        EXPECT_EQ(xlrdAfter.at(place).value, cell.value) << place;
        if (changed.count(place)) {
          const std::string code =
              std::regex_replace(xlrdAfter.at(place).code, std::regex(R"(\[\$-409\]|\\)"), "");
          EXPECT_EQ(code, "dd-mm-yyyy") << place << ": " << xlrdAfter.at(place).code;
        }
      }
    }
  }
  EXPECT_GE(changedInAll, 40);

  // Cells with a known story, of the .xls and the .ods alike.
  for (const std::string kind : {"xls", "ods"}) {
    const Cells formats = HostCells(dir / (kind + "-formats." + kind));
    EXPECT_EQ(formats.at("Dates!B2"), "15-03-2023");
    EXPECT_EQ(formats.at("Dates!B6"), "15-03-2023");   // a date with a time
    EXPECT_EQ(formats.at("Dates!B13"), "16-03-2023");  // a formula's date
    EXPECT_EQ(formats.at("Dates!B10"), "3/15/2023");   // a text date keeps its text
    EXPECT_EQ(formats.at("Dates!B8"), "36:30:00");     // a duration is no date
    EXPECT_EQ(formats.at("Numbers!B2"), "42");
    // 1900-02-28: the .xls holds the 1900 system's serial 60, its fictitious 29 February,
    // which reads as no date; the .ods holds the calendar day.
    EXPECT_EQ(formats.at("Dates!B15"), kind == "xls" ? "2/29/1900" : "28-02-1900");
    const Cells epoch = HostCells(dir / (kind + "-1904." + kind));
    EXPECT_EQ(epoch.at("Dates1904!B1"), "15-03-2023");
    EXPECT_EQ(epoch.at("Dates1904!B3"), "01-01-1904");
    EXPECT_EQ(epoch.at("Dates1904!B5"), "1000");
    const Cells sheets = HostCells(dir / (kind + "-sheets." + kind));
    EXPECT_EQ(sheets.at("Secret!B1"), "15-03-2023");  // a hidden sheet too
    EXPECT_EQ(sheets.at("Offset!D10"), "15-03-2023");
  }
}

TEST_F(LegacyBatch, ProtectedSheetStopsItsWorkbookAndRefusedOnesKeepEveryByte) {
  ORV_REQUIRE_OFFICE();
  const std::string xls = Copy({"legacy/lo-protected.xls", "xls-protected.xls"});
  const std::string xlsb = Copy({"legacy/binary.xlsb", "xlsb-binary.xlsb"});
  const std::string encrypted = Copy({"legacy/lo-encrypted.xls", "xls-encrypted.xls"});
  const std::string ods = Copy({"legacy/lo-protected.ods", "ods-protected.ods"});
  const std::string xlsbBytes = ReadFile(xlsb), encryptedBytes = ReadFile(encrypted);
  Run();

  // The errors that name a file (a refused open goes on through the report's later lines).
  std::vector<std::string> errors;
  for (const std::string& error : Errors()) {
    if (error.find(dir.path().string()) != std::string::npos) errors.push_back(error);
  }
  ASSERT_EQ(errors.size(), 4u) << ::testing::PrintToString(Errors());
  EXPECT_NE(errors[0].find("protected sheet (cell B1 of sheet \"Locked\" in \"" + xls),
            std::string::npos)
      << errors[0];
  EXPECT_NE(errors[1].find("Cannot open \"" + xlsb + "\": this is a binary workbook (.xlsb)"),
            std::string::npos)
      << errors[1];
  EXPECT_NE(errors[2].find("Cannot open \"" + encrypted + "\": the workbook is password"),
            std::string::npos)
      << errors[2];
  EXPECT_NE(errors[3].find("protected sheet (cell B1 of sheet \"Locked\" in \"" + ods),
            std::string::npos)
      << errors[3];
  EXPECT_EQ(ReadFile(xlsb), xlsbBytes);
  EXPECT_EQ(ReadFile(encrypted), encryptedBytes);
  for (const std::string& path : {xls, ods}) {
    const Cells after = HostCells(path);
    EXPECT_EQ(after.at("Before!B1"), "15-03-2023") << path;
    EXPECT_EQ(after.at("Locked!B1"), "3/15/2023") << path;
    EXPECT_EQ(after.at("Locked!B4"), "3/15/2023") << path;  // unlocked, but after the stop
    EXPECT_EQ(after.at("After!B1"), "3/15/2023") << path;
  }
}

}  // namespace
}  // namespace orv::host::testing
