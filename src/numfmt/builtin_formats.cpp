#include <array>
#include <iterator>

#include "numfmt/number_format.h"

namespace orv::numfmt {
namespace {

// The application's built-in codes for English (United States). Ids 5-8 are its currency
// formats; 27-31 are locale short dates outside East Asia; ids without a code stay empty.
constexpr std::array<const char*, 50> kBuiltin = {
    "General",                                              // 0
    "0",                                                    // 1
    "0.00",                                                 // 2
    "#,##0",                                                // 3
    "#,##0.00",                                             // 4
    "\"$\"#,##0_);\\(\"$\"#,##0\\)",                        // 5
    "\"$\"#,##0_);[Red]\\(\"$\"#,##0\\)",                   // 6
    "\"$\"#,##0.00_);\\(\"$\"#,##0.00\\)",                  // 7
    "\"$\"#,##0.00_);[Red]\\(\"$\"#,##0.00\\)",             // 8
    "0%",                                                   // 9
    "0.00%",                                                // 10
    "0.00E+00",                                             // 11
    "# ?/?",                                                // 12
    "# ?\?/?\?",                                            // 13
    nullptr,                                                // 14: locale short date
    "d-mmm-yy",                                             // 15
    "d-mmm",                                                // 16
    "mmm-yy",                                               // 17
    "h:mm AM/PM",                                           // 18
    "h:mm:ss AM/PM",                                        // 19
    "h:mm",                                                 // 20
    "h:mm:ss",                                              // 21
    nullptr,                                                // 22: locale short date and time
    "General", "General", "General", "General",             // 23-26
    nullptr, nullptr, nullptr, nullptr, nullptr,            // 27-31: locale short date
    "General", "General", "General", "General", "General",  // 32-36
    "#,##0 ;(#,##0)",                                       // 37
    "#,##0 ;[Red](#,##0)",                                  // 38
    "#,##0.00;(#,##0.00)",                                  // 39
    "#,##0.00;[Red](#,##0.00)",                             // 40
    "_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)",        // 41
    "_(\"$\"* #,##0_);_(\"$\"* \\(#,##0\\);_(\"$\"* \"-\"_);_(@_)",              // 42
    "_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"?\?_);_(@_)",                     // 43
    "_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"?\?_);_(@_)",      // 44
    "mm:ss",                                                // 45
    "[h]:mm:ss",                                            // 46
    "mmss.0",                                               // 47
    "##0.0E+0",                                             // 48
    "@",                                                    // 49
};

// Ids 50-81 are defined only for East Asian and Thai locales (ECMA-376 Part 1, 18.8.30):
// elsewhere the application shows them as the id they stand in for. 50-58 are dates and times
// of those locales (the short date elsewhere), 59-62 and 67-70 their number and fraction
// formats, 63-66 their currency (the locale's currency elsewhere), 71-81 the Thai dates and
// times.
constexpr int kEastAsian[] = {
    14, 14, 14, 14, 14, 14, 14, 14, 14,  // 50-58
    1,  2,  3,  4,                       // 59-62
    5,  6,  7,  8,                       // 63-66
    9,  10, 12, 13,                      // 67-70
    14, 14, 15, 16, 17, 20, 21, 22, 45, 46, 47,  // 71-81
};
constexpr int kFirstEastAsian = 50;

}  // namespace

std::string BuiltinFormatCode(int id, const Locale& locale) {
  if (id >= kFirstEastAsian && id < kFirstEastAsian + static_cast<int>(std::size(kEastAsian))) {
    const int standIn = kEastAsian[id - kFirstEastAsian];
    return BuiltinFormatCode(standIn, locale);
  }
  if (id < 0 || id >= static_cast<int>(kBuiltin.size())) return {};
  if (id == 22) return locale.shortDateTimeCode;
  if (kBuiltin[id] == nullptr) return locale.shortDateCode;
  return kBuiltin[id];
}

}  // namespace orv::numfmt
