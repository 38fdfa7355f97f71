#include <cmath>

#include "numfmt/decimal_digits.h"
#include "numfmt/section_renderer.h"
#include "numfmt/serial_date.h"

namespace orv::numfmt::detail {
namespace {

constexpr int64_t kPow10[] = {1, 10, 100, 1000};

void Append2(int v, std::string& out) {
  out.push_back(static_cast<char>('0' + v / 10 % 10));
  out.push_back(static_cast<char>('0' + v % 10));
}

void Append1(int v, std::string& out) {
  if (v >= 10) out.push_back(static_cast<char>('0' + v / 10 % 10));
  out.push_back(static_cast<char>('0' + v % 10));
}

void AppendYear(int year, std::string& out) {
  if (year >= 1000 && year <= 9999) {
    Append2(year / 100, out);
    Append2(year % 100, out);
  } else {
    AppendUnsigned(static_cast<uint64_t>(year < 0 ? 0 : year), 4, out);
  }
}

// The first character of a UTF-8 text, for the one-letter month.
void AppendFirstLetter(const std::string& s, std::string& out) {
  if (s.empty()) return;
  const auto c = static_cast<unsigned char>(s[0]);
  const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
  out.append(s, 0, n);
}

}  // namespace

bool RenderDate(const Program& p, const Section& s, double v, const RenderContext& ctx,
                std::string& out) {
  if (!(v >= 0) || v >= static_cast<double>(kMaxSerial1900 + 1)) return false;
  const bool date1904 = ctx.dateSystem == DateSystem::Date1904;
  // The time is rounded to the precision shown (whole seconds, or the fraction's digits)
  // before any part is taken, so 23:59:59.6 shows as the next day's 00:00:00.
  const int64_t perSecond = kPow10[s.subSecondDigits];
  const int64_t perDay = 86400 * perSecond;
  const auto ticks = static_cast<int64_t>(std::llround(v * static_cast<double>(perDay)));
  const int64_t day = ticks / perDay;
  const int64_t inDay = ticks % perDay;
  const int64_t serial = day + (date1904 ? kDays1904Offset : 0);
  if (serial > kMaxSerial1900) return false;
  const CivilDate date = s.hijri ? HijriFromSerial(serial) : CivilFromSerial(serial);
  const int64_t seconds = inDay / perSecond;
  const int hour = static_cast<int>(seconds / 3600);
  const int minute = static_cast<int>(seconds / 60 % 60);
  const int second = static_cast<int>(seconds % 60);
  const bool pm = hour >= 12;
  const int shownHour = s.hasAmPm ? (hour % 12 == 0 ? 12 : hour % 12) : hour;
  const Locale& loc = *ctx.locale;
  const int64_t totalSeconds = ticks / perSecond;

  for (const Token& t : s.tokens) {
    switch (t.op) {
      case Op::Literal: out.append(p.pool, t.offset, t.len); break;
      case Op::Blank: out.push_back(' '); break;
      case Op::DateSeparator: out.append(loc.dateSeparator); break;
      case Op::Year2: Append2(date.year % 100, out); break;
      case Op::Year4: AppendYear(date.year, out); break;
      case Op::BuddhistYear2: Append2((date.year + 543) % 100, out); break;
      case Op::BuddhistYear4: AppendYear(date.year + 543, out); break;
      case Op::Month: Append1(date.month, out); break;
      case Op::Month2: Append2(date.month, out); break;
      case Op::MonthAbbrev: out.append(loc.monthAbbrevs[static_cast<size_t>(date.month - 1)]); break;
      case Op::MonthName: out.append(loc.monthNames[static_cast<size_t>(date.month - 1)]); break;
      case Op::MonthLetter:
        AppendFirstLetter(loc.monthNames[static_cast<size_t>(date.month - 1)], out);
        break;
      case Op::Day: Append1(date.day, out); break;
      case Op::Day2: Append2(date.day, out); break;
      case Op::DayAbbrev: out.append(loc.dayAbbrevs[static_cast<size_t>(date.weekday)]); break;
      case Op::DayName: out.append(loc.dayNames[static_cast<size_t>(date.weekday)]); break;
      case Op::Hour: Append1(shownHour, out); break;
      case Op::Hour2: Append2(shownHour, out); break;
      case Op::Minute: Append1(minute, out); break;
      case Op::Minute2: Append2(minute, out); break;
      case Op::Second: Append1(second, out); break;
      case Op::Second2: Append2(second, out); break;
      case Op::SubSecond: {
        out.append(loc.decimalSeparator);
        const int64_t fraction = inDay % perSecond;
        for (int k = 1; k <= t.arg; ++k) {
          const int64_t digit = k <= s.subSecondDigits
                                    ? fraction / kPow10[s.subSecondDigits - k] % 10
                                    : 0;
          out.push_back(static_cast<char>('0' + digit));
        }
        break;
      }
      case Op::AmPm: out.append(pm ? loc.pm : loc.am); break;
      case Op::AmPmCustom:
        if (pm) out.append(p.pool, t.offset + t.len, t.arg);
        else out.append(p.pool, t.offset, t.len);
        break;
      case Op::ElapsedHours: AppendUnsigned(static_cast<uint64_t>(totalSeconds / 3600), t.arg, out); break;
      case Op::ElapsedMinutes: AppendUnsigned(static_cast<uint64_t>(totalSeconds / 60), t.arg, out); break;
      case Op::ElapsedSeconds: AppendUnsigned(static_cast<uint64_t>(totalSeconds), t.arg, out); break;
      default: break;
    }
  }
  return true;
}

}  // namespace orv::numfmt::detail
