#include "numfmt/serial_date.h"

namespace orv::numfmt {
namespace {

// Days from 1970-01-01 to the proleptic Gregorian y-m-d (Howard Hinnant's civil algorithm).
int64_t DaysFromCivil(int64_t y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, CivilDate& out) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  out.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  out.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  out.year = static_cast<int>(yoe + era * 400 + (out.month <= 2));
}

// Serial 25569 is 1 January 1970 for every serial after the fictitious 29 February 1900.
constexpr int64_t kUnixEpochSerial = 25569;

}  // namespace

CivilDate CivilFromSerial(int64_t serial) {
  CivilDate out;
  // The application counts 1900 as a leap year: serial 1 is Sunday 1 January 1900, serial 60 the
  // fictitious 29 February, and weekdays before March 1900 follow that count.
  out.weekday = static_cast<int>((serial + 6) % 7);
  if (serial == 0) {
    out.year = 1900;
    out.month = 1;
    out.day = 0;
  } else if (serial == 60) {
    out.year = 1900;
    out.month = 2;
    out.day = 29;
  } else if (serial < 60) {
    out.year = 1900;
    out.month = serial <= 31 ? 1 : 2;
    out.day = static_cast<int>(serial <= 31 ? serial : serial - 31);
  } else {
    CivilFromDays(serial - kUnixEpochSerial, out);
  }
  return out;
}

CivilDate HijriFromSerial(int64_t serial) {
  CivilDate out = CivilFromSerial(serial);
  // The application's Hijri calendar is tabular: 30-year cycles of 10631 days with leap years
  // 2, 5, 8, 11, 13, 16, 19, 21, 24, 27 and 30, counted from Thursday 15 July 622 (Julian).
  constexpr uint32_t kLeapYears = (1u << 2) | (1u << 5) | (1u << 8) | (1u << 11) | (1u << 13) |
                                  (1u << 16) | (1u << 19) | (1u << 21) | (1u << 24) |
                                  (1u << 27) | (1u << 30);
  const int64_t julianDay = (serial > 60 ? serial : serial + 1) - kUnixEpochSerial + 2440588;
  const int64_t days = julianDay - 1948439;  // 0 = 1 Muharram 1 AH
  const int64_t cycle = days / 10631;
  int64_t rest = days - cycle * 10631;
  int64_t year = cycle * 30;
  for (int y = 1; y <= 30; ++y) {
    const int len = (kLeapYears >> y) & 1u ? 355 : 354;
    if (rest < len || y == 30) {
      year += y;
      break;
    }
    rest -= len;
  }
  int month = 1;
  for (; month < 12; ++month) {
    const int len = (month % 2 == 1) ? 30 : 29;
    if (rest < len) break;
    rest -= len;
  }
  out.year = static_cast<int>(year);
  out.month = month;
  out.day = static_cast<int>(rest + 1);
  return out;
}

double DateToSerial(int year, int month, int day, DateSystem system) {
  double serial;
  if (year == 1900 && month == 2 && day == 29) {
    serial = 60;
  } else {
    serial = static_cast<double>(DaysFromCivil(year, month, day) + kUnixEpochSerial);
    // Days before the fictitious 29 February 1900 sit one lower than a true count gives.
    if (serial <= 60) serial -= 1;
  }
  if (system == DateSystem::Date1904) serial -= kDays1904Offset;
  return serial;
}

}  // namespace orv::numfmt
