#pragma once

// The rule that keeps plain numbers out of date recognition: the platform reads "1.5" as the
// time 01:05 and "1,234" as January of the year 234, but a cell showing either is a number.

#include <string_view>

namespace orv::convert {

// The separators a locale writes numbers with.
struct NumberSyntax {
  std::string_view decimalSeparator = ".";
  std::string_view thousandsSeparator = ",";
};

// True when `text` reads as a number in `syntax`: blanks around it, a sign or parentheses, a
// currency symbol before or after, digits with well-placed thousands separators, one decimal
// separator, an exponent and a percent sign.
bool ReadsAsNumber(std::string_view text, const NumberSyntax& syntax);

}  // namespace orv::convert
