#pragma once

// The three scope routines that give the date cells of an open workbook the user's date format,
// and the per-cell step they share. They change number formats only, never a value, and do not
// save; the first host call that fails ends a routine and reaches the caller, with the cells
// changed before it keeping their new format.

#include "convert/conversion_options.h"
#include "convert/is_date_text.h"
#include "host/object_model.h"

#include <string_view>

namespace orv::convert {

// What every routine needs besides its target.
struct ConversionContext {
  // The user's choices, read at every date cell.
  const ConversionOptions& options;
  // Reads displayed texts as dates in the host's locale.
  const DateTextReader& dates;
  // Told of every date cell; none for the window.
  ConversionObserver* observer = nullptr;
};

// Converts the date cells of `block` on the sheet that holds it, row by row, left to right;
// with "Skip First Row" from its second row. A block with no object fails at once.
void ConvertBlock(const host::Range& block, const ConversionContext& context);

// Converts the date cells of the workbook's active sheet, from row 1 and column 1 to the last
// used row and column; with "Skip First Row" the used range's first row is left as it is.
void ConvertActiveSheet(host::Workbook& workbook, const ConversionContext& context);

// Converts every worksheet of the workbook in tab order, as ConvertActiveSheet does one; the
// active sheet stays what it was.
void ConvertWorkbook(host::Workbook& workbook, const ConversionContext& context);

// True when a cell showing `text` gets a date format: the text reads as a date (with the names of
// `formatNames` as well, see DateTextReader::IsDate) that names a day. A time of day alone, or
// a number shown as a mixed fraction ("1 1/2"), stays as it is: only day, month and year can be
// composed, so either would show a non-existent date ("00-01-1900", "01-01-1900").
bool TakesDateFormat(std::string_view text, const DateTextReader& dates,
                     const numfmt::Locale* formatNames = nullptr);

// Gives a one-cell range the composed format (or its text form) when its displayed text reads
// as a date (TakesDateFormat); leaves it as it is otherwise, or when no output mode is chosen.
void ConvertDateCell(const host::Range& cell, const ConversionContext& context);

// ConvertDateCell's second step, for a cell showing `text` that takes a date format: the cell
// gets the composed format (or its text form), unless no output mode is chosen or the observer
// declines.
void GiveDateFormat(const host::Range& cell, std::string_view text,
                    const ConversionContext& context);

}  // namespace orv::convert
