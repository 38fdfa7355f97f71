#include "convert/range_conversion.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "convert/fake_host.h"

namespace orv::convert {
namespace {

using testing::FakeWorkbook;
using testing::FakeWorkbookData;
using testing::FakeWorksheet;
using testing::Sheet;

class Choices : public ConversionOptions {
 public:
  OutputMode Output() const override { return mode; }
  PickerValues Pickers() const override {
    ++pickerReads;
    return pickers.empty() ? DefaultPickerValues() : pickers[(pickerReads - 1) % pickers.size()];
  }
  Scope ApplyTo() const override { return Scope::Workbook; }
  bool SkipFirstRow() const override { return skip; }

  OutputMode mode = OutputMode::Formatted;
  bool skip = false;
  std::vector<PickerValues> pickers;  // taken in turn, one per read; defaults when empty
  mutable size_t pickerReads = 0;
};

// Records every date cell as "Sheet!row,column=code" and can hold writes back.
class Recorder : public ConversionObserver {
 public:
  bool WillChange(const host::Range& cell, std::string_view, std::string_view code) override {
    seen.push_back(Name(cell, code));
    return write;
  }
  void Changed(const host::Range& cell, std::string_view, std::string_view code) override {
    changed.push_back(Name(cell, code));
  }
  static std::string Name(const host::Range& cell, std::string_view code) {
    return cell.Worksheet().Name() + "!" + std::to_string(cell.Row()) + "," +
           std::to_string(cell.Column()) + "=" + std::string(code);
  }
  bool write = true;
  std::vector<std::string> seen, changed;
};

class RangeConversion : public ::testing::Test {
 protected:
  FakeWorkbook Book(std::vector<testing::FakeSheetData> sheets, int active = 0) {
    return FakeWorkbook("C:\\book.xlsx", FakeWorkbookData{std::move(sheets), active, false});
  }
  ConversionContext Context() { return ConversionContext{choices, dates, &recorder}; }

  Choices choices;
  DateTextReader dates{numfmt::Locale::EnglishUS(), 2024};
  Recorder recorder;
};

TEST_F(RangeConversion, TimesOfDayAloneAndMixedFractionsKeepTheirFormat) {
  // Each reads as a date to the platform, but a day-month-year format would show the
  // non-existent date of serial 0 or of 1 January 1900 in place of the time or the number.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"8:00 AM", false},    {"16:45", false},          {"4:45:10 PM", false},
      {"1 1/2", false},      {"12 3/8", false},         {"  3  1/4 ", false},
      {"-2 1/3", false},     {"3/14/2024 8:00", true},  {"8:00 AM 3/14/2024", true},
      {"1/2/2023", true},    {"Jan 5, 2023", true},     {"12/3/8", true},
      {"1 Jan 2024", true}};
  for (const auto& [text, converts] : cases) {
    FakeWorkbook book = Book({Sheet("Data", {{1, 1, text}})});
    const bool readAsDate = dates.IsDate(text);
    ConvertActiveSheet(book, Context());
    EXPECT_EQ(book.Sheet(0).FormatAt(1, 1), converts ? "dd-mm-yyyy" : "General") << text;
    // The platform's own verdict stays what it was.
    EXPECT_EQ(dates.IsDate(text), readAsDate) << text;
    if (text != "-2 1/3") {
      EXPECT_TRUE(readAsDate) << text;
    }
  }
}

TEST_F(RangeConversion, SheetScopeGivesDateCellsTheFormatRowByRowFromA1) {
  // The used range starts at C5; the visit still begins at A1 and runs row by row.
  FakeWorkbook book = Book({Sheet("Data", {{5, 3, "3/14/2024"},
                                           {5, 4, "Total"},
                                           {6, 3, "42"},
                                           {6, 4, "12:30 PM"},
                                           {8, 4, "########"},
                                           {10, 3, "Jan 5, 2023"},
                                           {10, 4, "1/2/2023 8:15"}})});
  ConvertActiveSheet(book, Context());
  FakeWorksheet& sheet = book.Sheet(0);
  EXPECT_EQ(sheet.writes, (std::vector<std::pair<int, int>>{{5, 3}, {10, 3}, {10, 4}}));
  EXPECT_EQ(sheet.FormatAt(5, 3), "dd-mm-yyyy");
  EXPECT_EQ(sheet.FormatAt(6, 4), "General");  // a time of day alone has no day to show
  EXPECT_EQ(sheet.FormatAt(5, 4), "General");
  EXPECT_EQ(sheet.FormatAt(6, 3), "General");  // a plain number is never a date
  EXPECT_EQ(sheet.FormatAt(8, 4), "General");  // a too-narrow column shows no date
  // Only number formats change: the displayed texts stay the host's business.
  EXPECT_EQ(sheet.data().cells.at({5, 3}).text, "3/14/2024");
}

TEST_F(RangeConversion, OutputModesAndPickersAreReadAtEveryDateCell) {
  FakeWorkbook book =
      Book({Sheet("S", {{1, 1, "1/1/2020"}, {1, 2, "2/2/2020"}, {2, 1, "3/3/2020"}})});
  choices.pickers = {DefaultPickerValues(), PickerValues{"yyyy", "/", "mm", "/", "dd"}};
  ConvertActiveSheet(book, Context());
  EXPECT_EQ(book.Sheet(0).FormatAt(1, 1), "dd-mm-yyyy");
  EXPECT_EQ(book.Sheet(0).FormatAt(1, 2), "yyyy/mm/dd");
  EXPECT_EQ(book.Sheet(0).FormatAt(2, 1), "dd-mm-yyyy");

  choices.pickers.clear();
  choices.mode = OutputMode::Text;
  ConvertActiveSheet(book, Context());
  EXPECT_EQ(book.Sheet(0).FormatAt(2, 1), "'dd-mm-yyyy");

  FakeWorkbook untouched = Book({Sheet("S", {{1, 1, "1/1/2020"}})});
  choices.mode = OutputMode::None;
  ConvertWorkbook(untouched, Context());
  EXPECT_TRUE(untouched.Sheet(0).writes.empty());
  EXPECT_EQ(recorder.seen.size(), 6u);  // no date cell reaches the observer without a mode
}

TEST_F(RangeConversion, EmptySheetChangesNothing) {
  FakeWorkbook book = Book({Sheet("Empty", {})});
  ConvertWorkbook(book, Context());
  EXPECT_TRUE(book.Sheet(0).writes.empty());
  EXPECT_TRUE(recorder.seen.empty());
}

TEST_F(RangeConversion, WorkbookScopeVisitsWorksheetsInTabOrder) {
  FakeWorkbook book = Book({Sheet("B", {{2, 2, "5/6/2021"}}), Sheet("A", {{1, 1, "5/7/2021"}}),
                            Sheet("C", {{3, 1, "May 8"}, {1, 3, "x"}})},
                           /*active=*/1);
  ConvertWorkbook(book, Context());
  EXPECT_EQ(recorder.changed,
            (std::vector<std::string>{"B!2,2=dd-mm-yyyy", "A!1,1=dd-mm-yyyy", "C!3,1=dd-mm-yyyy"}));
  EXPECT_EQ(&book.ActiveSheet(), &book.Sheet(1));
}

TEST_F(RangeConversion, ProtectedSheetStopsTheWorkbookAtItsFirstDateCell) {
  FakeWorkbook book = Book({Sheet("Before", {{1, 1, "1/1/2020"}, {2, 1, "1/2/2020"}}),
                            Sheet("Locked", {{1, 1, "note"}, {1, 2, "1/3/2020"}}, /*locked=*/true),
                            Sheet("After", {{1, 1, "1/4/2020"}})});
  EXPECT_THROW(ConvertWorkbook(book, Context()), host::HostError);
  EXPECT_EQ(book.Sheet(0).FormatAt(1, 1), "dd-mm-yyyy");
  EXPECT_EQ(book.Sheet(0).FormatAt(2, 1), "dd-mm-yyyy");
  EXPECT_EQ(book.Sheet(1).FormatAt(1, 2), "General");
  EXPECT_EQ(book.Sheet(2).FormatAt(1, 1), "General");
  EXPECT_EQ(book.Sheet(2).cellTextCalls, 0);
  EXPECT_EQ(recorder.changed.size(), 2u);
}

TEST_F(RangeConversion, ActiveSheetScopeTouchesOnlyTheActiveSheet) {
  FakeWorkbook book =
      Book({Sheet("One", {{1, 1, "1/1/2020"}}), Sheet("Two", {{1, 1, "1/1/2020"}})}, 1);
  ConvertActiveSheet(book, Context());
  EXPECT_EQ(book.Sheet(0).FormatAt(1, 1), "General");
  EXPECT_EQ(book.Sheet(1).FormatAt(1, 1), "dd-mm-yyyy");

  FakeWorkbook chartActive = Book({Sheet("One", {{1, 1, "1/1/2020"}})}, -1);
  EXPECT_THROW(ConvertActiveSheet(chartActive, Context()), host::HostError);
}

TEST_F(RangeConversion, BlockIsConvertedOnItsOwnSheetWithinItsBounds) {
  FakeWorkbook book = Book(
      {Sheet("Active", {{3, 3, "1/1/2020"}}),
       Sheet("Other",
             {{2, 2, "1/1/2020"}, {3, 3, "2/1/2020"}, {4, 4, "3/1/2020"}, {3, 5, "4/1/2020"}})});
  FakeWorksheet& other = book.Sheet(1);
  ConvertBlock(host::Range(&other, 3, 2, 2, 3), Context());  // B3:D4
  EXPECT_EQ(other.writes, (std::vector<std::pair<int, int>>{{3, 3}, {4, 4}}));
  EXPECT_TRUE(book.Sheet(0).writes.empty());
}

TEST_F(RangeConversion, SkipFirstRowLeavesTheFirstRowOfEachVisitedAreaAlone) {
  choices.skip = true;
  // Sheet scopes: the used range's first row, wherever the data starts; a one-row sheet keeps
  // everything.
  FakeWorkbook book = Book({Sheet("Low", {{4, 2, "1/1/2020"}, {4, 3, "Date"}, {5, 2, "2/1/2020"},
                                          {7, 3, "3/1/2020"}}),
                            Sheet("Top", {{1, 1, "1/1/2020"}, {2, 1, "2/1/2020"}}),
                            Sheet("One", {{1, 1, "1/1/2020"}, {1, 2, "2/1/2020"}}),
                            Sheet("Empty", {})});
  ConvertWorkbook(book, Context());
  EXPECT_EQ(book.Sheet(0).writes, (std::vector<std::pair<int, int>>{{5, 2}, {7, 3}}));
  EXPECT_EQ(book.Sheet(1).writes, (std::vector<std::pair<int, int>>{{2, 1}}));
  EXPECT_TRUE(book.Sheet(2).writes.empty());
  EXPECT_TRUE(book.Sheet(3).writes.empty());

  // Block scope: the block's own first row, not the sheet's.
  FakeWorkbook blocks = Book({Sheet("S", {{2, 1, "1/1/2020"}, {3, 1, "2/1/2020"},
                                          {4, 1, "3/1/2020"}, {4, 2, "4/1/2020"}})});
  ConvertBlock(host::Range(&blocks.Sheet(0), 3, 1, 2, 2), Context());  // A3:B4
  EXPECT_EQ(blocks.Sheet(0).writes, (std::vector<std::pair<int, int>>{{4, 1}, {4, 2}}));

  // Cleared, every row counts again.
  choices.skip = false;
  FakeWorkbook again = Book({Sheet("Top", {{1, 1, "1/1/2020"}, {2, 1, "2/1/2020"}})});
  ConvertActiveSheet(again, Context());
  EXPECT_EQ(again.Sheet(0).writes, (std::vector<std::pair<int, int>>{{1, 1}, {2, 1}}));
}

TEST_F(RangeConversion, BlockOfFortyThousandRowsConvertsLikeAnyOther) {
  // A whole-column choice in the range prompt: more rows than a 16-bit offset holds.
  FakeWorkbook book = Book({Sheet("S", {{1, 1, "1/1/2020"},
                                        {32769, 1, "1/2/2020"},
                                        {40000, 1, "1/3/2020"},
                                        {40001, 1, "1/4/2020"}})});
  FakeWorksheet& sheet = book.Sheet(0);
  ConvertBlock(host::Range(&sheet, 1, 1, 40000, 1), Context());
  EXPECT_EQ(sheet.writes, (std::vector<std::pair<int, int>>{{1, 1}, {32769, 1}, {40000, 1}}));

  ConvertBlock(host::Range(&sheet, 1, 1, host::Worksheet::kMaxRows, 1), Context());
  EXPECT_EQ(sheet.FormatAt(40001, 1), "dd-mm-yyyy");
}

TEST_F(RangeConversion, BlockWithNoObjectFailsBeforeAnyCell) {
  EXPECT_THROW(ConvertBlock(host::Range(), Context()), host::HostError);
  EXPECT_TRUE(recorder.seen.empty());
}

TEST_F(RangeConversion, CostFollowsTheCellsThatExistNotTheUsedRectangle) {
  // The used range reaches the last row and column; the rectangle has 17 billion cells.
  FakeWorkbook book = Book(
      {Sheet("Wide", {{1, 1, "1/1/2020"},
                      {500, 70, "text"},
                      {host::Worksheet::kMaxRows, host::Worksheet::kMaxColumns, "12/31/2020"}})});
  ConvertWorkbook(book, Context());
  EXPECT_EQ(book.Sheet(0).cellTextCalls, 3);
  EXPECT_EQ(book.Sheet(0).FormatAt(host::Worksheet::kMaxRows, host::Worksheet::kMaxColumns),
            "dd-mm-yyyy");
}

TEST_F(RangeConversion, DryRunObserverSeesDateCellsAndNothingIsWritten) {
  FakeWorkbook book = Book({Sheet("S", {{1, 1, "1/1/2020"}, {1, 2, "no"}, {2, 1, "2/29/2020"}})});
  recorder.write = false;
  ConvertWorkbook(book, Context());
  EXPECT_EQ(recorder.seen, (std::vector<std::string>{"S!1,1=dd-mm-yyyy", "S!2,1=dd-mm-yyyy"}));
  EXPECT_TRUE(recorder.changed.empty());
  EXPECT_TRUE(book.Sheet(0).writes.empty());
}

}  // namespace
}  // namespace orv::convert
