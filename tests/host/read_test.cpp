#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/object_model.h"
#include "host_test_util.h"

namespace orv::host::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::vector<std::string> Names(Workbook& book) {
  std::vector<std::string> names;
  for (Worksheet* sheet : book.Worksheets()) names.push_back(sheet->Name());
  return names;
}

std::string Box(Worksheet& sheet) {
  const Range used = sheet.UsedRange();
  return std::to_string(used.Row()) + "," + std::to_string(used.Column()) + ":" +
         std::to_string(used.Row() + used.RowCount() - 1) + "," +
         std::to_string(used.Column() + used.ColumnCount() - 1);
}

// Every fixture with a listing (workbooks from LibreOffice and openpyxl, and the odd packages)
// shows exactly the texts the spreadsheet application shows, in the same cells and order.
TEST(HostRead, FixturesShowTheApplicationsTexts) {
  int checked = 0;
  for (const char* folder : {"regular", "odd"}) {
    for (const auto& entry : fs::directory_iterator(Fixture(folder))) {
      const std::string name = entry.path().filename().string();
      const std::size_t suffix = name.rfind(".expected.tsv");
      if (suffix == std::string::npos) continue;
      const std::string stem = name.substr(0, suffix);
      std::string workbook;
      for (const char* ext : {".xlsx", ".xlsm", ".xltx", ".xltm"}) {
        if (fs::exists(entry.path().parent_path() / (stem + ext))) {
          workbook = (entry.path().parent_path() / (stem + ext)).string();
        }
      }
      ASSERT_FALSE(workbook.empty()) << name;
      SCOPED_TRACE(workbook);
      EXPECT_EQ(ListingOf(workbook), ReadLines(entry.path().string()));
      ++checked;
    }
  }
  EXPECT_GT(checked, 20);
}

// Worksheets come in tab order without chart sheets; the active tab is found; used ranges are
// the boxes of the cells present (A1 alone on an empty sheet, styled empty cells counted).
TEST(HostRead, SheetsActiveTabAndUsedRanges) {
  auto app = CreateBuiltinApplication();
  Workbook& sheets = app->Workbooks().Open(Fixture("regular/opx-sheets.xlsx"));
  EXPECT_THAT(Names(sheets), ElementsAre("First", "Hidden", "Active", "Empty", "UsedC5"));
  EXPECT_EQ(sheets.ActiveSheet().Name(), "Active");
  EXPECT_EQ(Box(*sheets.Worksheets()[3]), "1,1:1,1");
  EXPECT_EQ(Box(*sheets.Worksheets()[4]), "5,3:10,4");
  EXPECT_EQ(&sheets.Worksheets()[4]->Parent(), &sheets);
  EXPECT_EQ(app->Workbooks().Open(Fixture("regular/lo-sheets.xlsx")).ActiveSheet().Name(), "Alpha");
  Worksheet& columns =
      *app->Workbooks().Open(Fixture("odd/column-date-style.xlsx")).Worksheets()[0];
  EXPECT_EQ(Box(columns), "1,1:9,3");
  EXPECT_EQ(columns.CellText(2, 3), "");
  EXPECT_EQ(columns.CellText(5, 4), "");
  EXPECT_EQ(app->Workbooks().count(), 3);
  EXPECT_EQ(app->Workbooks()(3).FullName(), Fixture("odd/column-date-style.xlsx"));
  EXPECT_THROW(app->Workbooks()(4), HostError);
  EXPECT_THROW(columns.CellText(0, 1), HostError);
  EXPECT_THROW(columns.Cells(1, Worksheet::kMaxColumns + 1), HostError);
}

// A chart sheet as the active tab: ActiveSheet fails, naming it.
TEST(HostRead, ActiveChartSheetIsNoWorksheet) {
  TempDir dir;
  const std::string from = Fixture("regular/opx-sheets.xlsx");
  std::string workbook = EntryText(from, "xl/workbook.xml");
  workbook.replace(workbook.find("activeTab=\"3\""), 13, "activeTab=\"2\"");
  CopyZipReplacing(from, dir / "chart-active.xlsx", "xl/workbook.xml", workbook);
  auto app = CreateBuiltinApplication();
  Workbook& book = app->Workbooks().Open(dir / "chart-active.xlsx");
  try {
    book.ActiveSheet();
    FAIL() << "a chart sheet was taken for a worksheet";
  } catch (const HostError& e) {
    EXPECT_THAT(e.what(), HasSubstr("\"Chart\""));
    EXPECT_THAT(e.what(), HasSubstr("not a worksheet"));
  }
}

// Texts follow the host's locale: the short date of built-in format 14 is the locale's.
TEST(HostRead, TextsFollowTheLocale) {
  HostOptions british;
  british.locale = *numfmt::Locale::FromName("en_GB");
  auto app = CreateBuiltinApplication(british);
  Worksheet& dates = *app->Workbooks().Open(Fixture("regular/opx-formats.xlsx")).Worksheets()[0];
  EXPECT_EQ(dates.CellText(2, 1), "id 14");
  EXPECT_EQ(dates.CellText(2, 2), "15/03/2023");
  EXPECT_EQ(dates.CellText(13, 2), "15/03/2023");  // dd/mm/yyyy is the same everywhere
}

// After Quit the instance refuses further calls; Visible and InputBox without a window.
TEST(HostRead, ApplicationWithoutWindow) {
  auto app = CreateBuiltinApplication();
  EXPECT_FALSE(app->Visible());
  app->Visible(true);
  EXPECT_TRUE(app->Visible());
  EXPECT_TRUE(app->InputBox("Highlight a block of cells with mouse", 8).IsNothing());
  EXPECT_EQ(app->Value(), "Microsoft Excel");
  app->Workbooks().Open(Fixture("regular/opx-1904.xlsx"));
  app->Quit();
  EXPECT_THROW(app->Workbooks().Open(Fixture("regular/opx-1904.xlsx")), HostError);
}

// Visible and the range prompt go through the window's HostUi when there is one.
TEST(HostRead, VisibleAndInputBoxUseTheWindow) {
  struct FakeUi : HostUi {
    void SetVisible(Application&, bool visible) override { shown.push_back(visible); }
    Range PromptForRange(Application& app, std::string_view prompt) override {
      prompts.emplace_back(prompt);
      return app.Workbooks()(1).Worksheets()[0]->Cells(2, 2);
    }
    std::vector<bool> shown;
    std::vector<std::string> prompts;
  } ui;
  HostOptions options;
  options.ui = &ui;
  auto app = CreateBuiltinApplication(options);
  app->Workbooks().Open(Fixture("regular/opx-1904.xlsx"));
  app->Visible(true);
  const Range block = app->InputBox("Highlight a block of cells with mouse", 8);
  ASSERT_FALSE(block.IsNothing());
  EXPECT_EQ(block.Text(), "3/15/2023");
  EXPECT_THAT(ui.prompts, ElementsAre("Highlight a block of cells with mouse"));
  app->Quit();
  EXPECT_THAT(ui.shown, ElementsAre(true, false));
}

}  // namespace
}  // namespace orv::host::testing
