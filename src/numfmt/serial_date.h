#pragma once

// Calendar arithmetic for cell serial numbers.

#include <cstdint>

#include "numfmt/number_format.h"

namespace orv::numfmt {

// A calendar day as the application shows it (day 0 is "0 January 1900").
struct CivilDate {
  int year = 1900;
  int month = 1;    // 1-12
  int day = 0;      // 0-31
  int weekday = 6;  // 0 = Sunday
};

// Largest whole serial (1900 system) the application shows as a date: 31 December 9999.
inline constexpr int64_t kMaxSerial1900 = 2958465;
// Days between the 1900 and the 1904 system's serial 0.
inline constexpr int64_t kDays1904Offset = 1462;

// The day of `serial1900`, a whole serial in the 1900 system (0 <= serial1900 <= kMaxSerial1900).
CivilDate CivilFromSerial(int64_t serial1900);

// The Hijri (tabular, Kuwaiti) day of `serial1900`; weekday is left as given by the civil day.
CivilDate HijriFromSerial(int64_t serial1900);

}  // namespace orv::numfmt
