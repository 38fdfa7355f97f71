#include <gtest/gtest.h>

#include "host/libreoffice.h"
#include "host/object_model.h"
#include "host_test_util.h"

namespace orv::host::testing {
namespace {

struct Change {
  std::string sheet;
  int row, column;
  std::string code;
};

// After formats are written and saved, LibreOffice reads every saved workbook: the changed
// cells show what the host shows for them, every other cell shows what it showed before.
TEST(HostLibreOffice, SavedFormatsShowInLibreOffice) {
  if (!LibreOffice::Available())
    GTEST_SKIP() << "soffice (libreoffice-calc-nogui) is not installed";
  const std::map<std::string, std::vector<Change>> plan = {
      {"regular/opx-formats.xlsx",
       {{"Dates", 2, 2, "dd-mm-yyyy"},
        {"Dates", 13, 2, "dd-mm-yyyy"},
        {"Dates", 3, 2, "'dd-mm-yyyy"},
        {"Text", 3, 2, "dd-mm-yyyy"},
        {"Numbers", 9, 3, "dd-mm-yyyy"}}},
      {"regular/lo-formats.xlsx", {{"Dates", 2, 2, "dd-mm-yyyy"}, {"Dates", 14, 2, "yyyy/mm/dd"}}},
      {"regular/opx-1904.xlsx",
       {{"Dates1904", 2, 2, "dd-mm-yyyy"}, {"Dates1904", 4, 2, "mmm d, yyyy"}}},
      {"odd/strict.xlsx", {{"Sheet1", 2, 2, "dd-mm-yyyy"}}},
      {"odd/no-styles.xlsx", {{"Sheet1", 2, 2, "dd-mm-yyyy"}, {"Sheet1", 20, 5, "dd-mm-yyyy"}}},
      {"odd/iso-date-forms.xlsx", {{"Sheet1", 2, 2, "dd-mm-yyyy"}, {"Sheet1", 3, 2, "dd-mm-yyyy"}}},
      {"odd/dangling-parts.xlsx", {{"Sheet1", 2, 2, "dd-mm-yyyy"}}},
      {"odd/bad-shared-indexes.xlsx", {{"Sheet1", 2, 2, "dd-mm-yyyy"}}},
  };
  TempDir dir;
  std::vector<std::string> files;
  std::map<std::string, std::map<std::string, std::string>> shown;  // saved stem -> place -> text
  for (const auto& [fixture, changes] : plan) {
    const std::string stem = fs::path(fixture).stem().string();
    const std::string ext = fs::path(fixture).extension().string();
    const std::string original = dir / ("orig-" + stem + ext);
    const std::string saved = dir / ("saved-" + stem + ext);
    fs::copy_file(Fixture(fixture), original);
    fs::copy_file(Fixture(fixture), saved);
    files.push_back(original);
    files.push_back(saved);
    {
      auto app = CreateBuiltinApplication();
      Workbook& book = app->Workbooks().Open(saved);
      for (const Change& change : changes) {
        for (Worksheet* sheet : book.Worksheets()) {
          if (sheet->Name() == change.sheet)
            sheet->Cells(change.row, change.column).NumberFormat(change.code);
        }
      }
      book.Save();
    }
    auto app = CreateBuiltinApplication();
    Workbook& book = app->Workbooks().Open(saved);
    for (const Change& change : changes) {
      for (Worksheet* sheet : book.Worksheets()) {
        if (sheet->Name() != change.sheet) continue;
        shown["saved-" + stem][change.sheet + "!" + std::to_string(change.row) + "," +
                               std::to_string(change.column)] =
            sheet->CellText(change.row, change.column);
      }
    }
  }
  LibreOffice office;
  const auto csv = office.ShowAll(files);
  EXPECT_EQ(LibreOffice::Cell(csv.at("saved-opx-formats").at("Dates"), 2, 2), "15-03-2023");
  EXPECT_EQ(LibreOffice::Cell(csv.at("orig-opx-formats").at("Dates"), 2, 2), "3/15/2023");
  for (const auto& [fixture, changes] : plan) {
    const std::string stem = fs::path(fixture).stem().string();
    SCOPED_TRACE(fixture);
    const auto& before = csv.at("orig-" + stem);
    const auto& after = csv.at("saved-" + stem);
    ASSERT_EQ(before.size(), after.size());
    for (const auto& [sheetName, rows] : before) {
      const LibreOffice::Sheet& saved = after.at(sheetName);
      const std::size_t height = std::max(rows.size(), saved.size());
      for (int r = 1; r <= static_cast<int>(height); ++r) {
        for (int c = 1; c <= 30; ++c) {
          const std::string place = sheetName + "!" + std::to_string(r) + "," + std::to_string(c);
          const auto it = shown["saved-" + stem].find(place);
          const std::string expected =
              it != shown["saved-" + stem].end() ? it->second : LibreOffice::Cell(rows, r, c);
          EXPECT_EQ(LibreOffice::Cell(saved, r, c), expected) << place;
        }
      }
    }
  }
}

}  // namespace
}  // namespace orv::host::testing
