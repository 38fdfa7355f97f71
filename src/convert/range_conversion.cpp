#include "convert/range_conversion.h"

#include <string>
#include <string_view>

namespace orv::convert {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A number shown as a whole and a fraction ("1 1/2", "12 3/8", as "# ?/?" shows it): the
// platform reads it as a day, a month and a year, but it is a number.
bool IsMixedFraction(std::string_view text) {
  std::size_t i = 0;
  const auto blanks = [&] {
    const std::size_t from = i;
    while (i < text.size() && text[i] == ' ') ++i;
    return i - from;
  };
  const auto digits = [&] {
    const std::size_t from = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    return i - from;
  };
  blanks();
  if (i < text.size() && text[i] == '-') ++i;
  if (digits() == 0 || blanks() == 0 || digits() == 0) return false;
  if (i >= text.size() || text[i++] != '/') return false;
  if (digits() == 0) return false;
  blanks();
  return i == text.size();
}

// Visits rows firstRow..lastRow and columns firstColumn..lastColumn of the sheet in row-major
// order. Only cells holding a value are reached: every other cell displays nothing and would be
// skipped at its first step, so the result and order are those of a visit of every cell, at a
// cost that grows with the cells that exist rather than with the rectangle.
void ConvertRectangle(host::Worksheet& sheet, int firstRow, int firstColumn, int lastRow,
                      int lastColumn, const ConversionContext& context) {
  if (lastRow < firstRow || lastColumn < firstColumn) return;
  // Texts are read and judged (on several threads where the host can), formats given in order.
  sheet.ForEachValueCellJudged(
      firstRow, firstColumn, lastRow, lastColumn,
      [&](int row, int column, std::string& text) {
        const host::Range cell = sheet.Cells(row, column);
        text = cell.Text();
        return TakesDateFormat(text, context.dates, cell.TextNames());
      },
      [&](int row, int column, const std::string& text) {
        GiveDateFormat(sheet.Cells(row, column), text, context);
      });
}

// The last row and column of a range, through its Rows and Columns collections.
int LastRow(const host::Range& range) {
  const host::RangeCollection rows = range.Rows();
  return rows(rows.count()).Row();
}

int LastColumn(const host::Range& range) {
  const host::RangeCollection columns = range.Columns();
  return columns(columns.count()).Column();
}

void ConvertSheet(host::Worksheet& sheet, const ConversionContext& context) {
  const host::Range used = sheet.UsedRange();
  const int lastRow = LastRow(used);
  const int lastColumn = LastColumn(used);
  // Rows above the used range hold no value, so leaving out its first row leaves out the
  // heading however far down the data starts.
  const int firstRow = context.options.SkipFirstRow() ? used.Row() + 1 : 1;
  ConvertRectangle(sheet, firstRow, 1, lastRow, lastColumn, context);
}

}  // namespace

void ConvertBlock(const host::Range& block, const ConversionContext& context) {
  // Offsets and spans are full-width integers: a block of a whole column (1,048,576 rows) is a
  // block like any other.
  const int lastRow = LastRow(block);
  const int lastColumn = LastColumn(block);
  const int firstRow = block.Row() + (context.options.SkipFirstRow() ? 1 : 0);
  ConvertRectangle(block.Worksheet(), firstRow, block.Column(), lastRow, lastColumn, context);
}

void ConvertActiveSheet(host::Workbook& workbook, const ConversionContext& context) {
  ConvertSheet(workbook.ActiveSheet(), context);
}

void ConvertWorkbook(host::Workbook& workbook, const ConversionContext& context) {
  // Each sheet's extent is taken when its turn comes.
  for (host::Worksheet* sheet : workbook.Worksheets()) ConvertSheet(*sheet, context);
}

bool TakesDateFormat(std::string_view text, const DateTextReader& dates,
                     const numfmt::Locale* formatNames) {
  // HasDatePart reads the text as IsDate does and is true only for a date: one reading does.
  return !text.empty() && dates.HasDatePart(text, formatNames) && !IsMixedFraction(text);
}

void ConvertDateCell(const host::Range& cell, const ConversionContext& context) {
  const std::string text = cell.Text();
  // The text reads with the names of the language its format named as well as the user's.
  if (!TakesDateFormat(text, context.dates, cell.TextNames())) return;
  GiveDateFormat(cell, text, context);
}

namespace {

// The composed code of `pickers`: the pickers are read at every date cell, but change seldom,
// so the code is composed again only when they do. One per thread (files convert at once).
const std::string& ComposedFor(const PickerValues& pickers) {
  thread_local PickerValues last;
  thread_local std::string code;
  thread_local bool composed = false;
  if (!composed || pickers != last) {
    code = ComposeDateFormat(pickers);
    last = pickers;
    composed = true;
  }
  return code;
}

}  // namespace

void GiveDateFormat(const host::Range& cell, std::string_view text,
                    const ConversionContext& context) {
  std::string code;
  switch (context.options.Output()) {
    case OutputMode::Formatted:
      code = ComposedFor(context.options.Pickers());
      break;
    case OutputMode::Text:
      code = std::string(kTextDatePrefix) + ComposedFor(context.options.Pickers());
      break;
    case OutputMode::None:
      return;
  }
  if (context.observer != nullptr && !context.observer->WillChange(cell, text, code)) return;
  cell.NumberFormat(code);
  if (context.observer != nullptr) context.observer->Changed(cell, text, code);
}

}  // namespace orv::convert
