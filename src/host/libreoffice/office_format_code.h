#pragma once

// LibreOffice's en-US format codes use a few keywords of its own; the code the mainstream
// application reads for them is what LibreOffice itself writes when it saves a legacy
// workbook.

#include <string>
#include <string_view>

namespace orv::host {

// `code` with LibreOffice's day-of-week keywords in the other application's letters: NN is
// "ddd", NNN "dddd", NNNN "dddd" with the en-US separator ", " after it. Quoted text, escaped
// characters and bracketed parts are left alone.
std::string ExcelFormOfOfficeCode(std::string_view code);

// Whether `code` shows a day of the calendar: a day, a year or a month name (d, y, mmm) outside
// quoted text, escaped characters and bracketed parts. A time of day or an elapsed time
// ([h]:mm:ss) does not.
bool ShowsCalendarDay(std::string_view code);

}  // namespace orv::host
