#include <algorithm>
#include <charconv>
#include <cstring>

#include "numfmt/section_renderer.h"
#include "numfmt/serial_date.h"

namespace orv::numfmt::detail {
namespace {

constexpr int64_t kPow10[] = {1, 10, 100, 1000};

// Collects the text in a small buffer and hands it to the string in one piece.
class Sink {
 public:
  explicit Sink(std::string& out) : out_(out) {}
  Sink(const Sink&) = delete;
  Sink& operator=(const Sink&) = delete;
  ~Sink() { out_.append(buf_, n_); }

  void Put(char c) {
    if (n_ == sizeof buf_) Flush();
    buf_[n_++] = c;
  }
  void Put(const char* s, size_t len) {
    if (len > sizeof buf_ - n_) {
      Flush();
      if (len > sizeof buf_) {
        out_.append(s, len);
        return;
      }
    }
    std::memcpy(buf_ + n_, s, len);
    n_ += len;
  }
  void Put(const std::string& s) { Put(s.data(), s.size()); }
  void Put2(int v) {
    Put(static_cast<char>('0' + v / 10 % 10));
    Put(static_cast<char>('0' + v % 10));
  }
  void Put1(int v) {
    if (v >= 10) Put(static_cast<char>('0' + v / 10 % 10));
    Put(static_cast<char>('0' + v % 10));
  }
  void PutUnsigned(uint64_t v, int minDigits) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    for (int pad = minDigits - static_cast<int>(end - digits); pad > 0; --pad) Put('0');
    Put(digits, static_cast<size_t>(end - digits));
  }
  void PutYear(int year) {
    if (year >= 1000 && year <= 9999) {
      Put2(year / 100);
      Put2(year % 100);
    } else {
      PutUnsigned(static_cast<uint64_t>(year < 0 ? 0 : year), 4);
    }
  }
  // The first character of a UTF-8 text, for the one-letter month.
  void PutFirstLetter(const std::string& s) {
    if (s.empty()) return;
    const auto c = static_cast<unsigned char>(s[0]);
    const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
    Put(s.data(), std::min(n, s.size()));
  }

 private:
  void Flush() {
    out_.append(buf_, n_);
    n_ = 0;
  }
  std::string& out_;
  char buf_[128];
  size_t n_ = 0;
};

// The Japanese eras since the first serial date, by their first day.
struct Era {
  int year, month, day;
  const char* letter;
  const char* first;  // the era name's first character
  const char* name;
};
constexpr Era kEras[] = {
    {2019, 5, 1, "R", "\u4ee4", "\u4ee4\u548c"},
    {1989, 1, 8, "H", "\u5e73", "\u5e73\u6210"},
    {1926, 12, 25, "S", "\u662d", "\u662d\u548c"},
    {1912, 7, 30, "T", "\u5927", "\u5927\u6b63"},
    {1868, 1, 1, "M", "\u660e", "\u660e\u6cbb"},
};

const Era& EraOf(const CivilDate& d) {
  for (const Era& e : kEras) {
    if (d.year > e.year ||
        (d.year == e.year && (d.month > e.month || (d.month == e.month && d.day >= e.day)))) {
      return e;
    }
  }
  return kEras[std::size(kEras) - 1];
}

// The ASCII digits of out[from, end) in the numeral system's own digits.
void ReplaceDigits(const DigitSet& set, size_t from, std::string& out) {
  std::string shown;
  shown.reserve((out.size() - from) * 3);
  for (size_t i = from; i < out.size(); ++i) {
    const char c = out[i];
    if (c >= '0' && c <= '9') shown += set.digits[static_cast<size_t>(c - '0')];
    else shown += c;
  }
  out.replace(from, std::string::npos, shown);
}

bool RenderAsciiDate(const Program& p, const Section& s, double v, const RenderContext& ctx,
                     std::string& out);

}  // namespace

bool RenderDate(const Program& p, const Section& s, double v, const RenderContext& ctx,
                std::string& out) {
  if (s.digits == nullptr) return RenderAsciiDate(p, s, v, ctx, out);
  const size_t from = out.size();
  if (!RenderAsciiDate(p, s, v, ctx, out)) return false;
  ReplaceDigits(*s.digits, from, out);
  return true;
}

namespace {

bool RenderAsciiDate(const Program& p, const Section& s, double v, const RenderContext& ctx,
                     std::string& out) {
  if (!(v >= 0) || v >= static_cast<double>(kMaxSerial1900 + 1)) return false;
  const bool date1904 = ctx.dateSystem == DateSystem::Date1904;
  // The time is rounded to the precision shown (whole seconds, or the fraction's digits)
  // before any part is taken, so 23:59:59.6 shows as the next day's 00:00:00.
  const int64_t perSecond = kPow10[s.subSecondDigits];
  const int64_t perDay = 86400 * perSecond;
  const auto ticks = static_cast<int64_t>(v * static_cast<double>(perDay) + 0.5);
  // Whole seconds, by far the most common, divide by a constant.
  const int64_t day = perSecond == 1 ? ticks / 86400 : ticks / perDay;
  const int64_t inDay = perSecond == 1 ? ticks % 86400 : ticks % perDay;
  const int64_t serial = day + (date1904 ? kDays1904Offset : 0);
  if (serial > kMaxSerial1900) return false;
  const CivilDate date = s.hijri ? HijriFromSerial(serial) : CivilFromSerial(serial);
  const int64_t seconds = perSecond == 1 ? inDay : inDay / perSecond;
  const int hour = static_cast<int>(seconds / 3600);
  const int minute = static_cast<int>(seconds / 60 % 60);
  const int second = static_cast<int>(seconds % 60);
  const bool pm = hour >= 12;
  const int shownHour = s.hasAmPm ? (hour % 12 == 0 ? 12 : hour % 12) : hour;
  const Locale& loc = *ctx.locale;
  const Locale& names = s.names != nullptr ? *s.names : loc;
  const auto monthIndex = static_cast<size_t>(date.month - 1);
  const int64_t totalSeconds = perSecond == 1 ? ticks : ticks / perSecond;
  Sink sink(out);

  for (const Token& t : s.tokens) {
    switch (t.op) {
      case Op::Literal: sink.Put(p.pool.data() + t.offset, t.len); break;
      case Op::Blank: sink.Put(' '); break;
      case Op::DateSeparator: sink.Put(loc.dateSeparator); break;
      case Op::Year2: sink.Put2(date.year % 100); break;
      case Op::Year4: sink.PutYear(date.year); break;
      case Op::BuddhistYear2: sink.Put2((date.year + 543) % 100); break;
      case Op::BuddhistYear4: sink.PutYear(date.year + 543); break;
      case Op::Month: sink.Put1(date.month); break;
      case Op::Month2: sink.Put2(date.month); break;
      case Op::MonthAbbrev: sink.Put(names.monthAbbrevs[monthIndex]); break;
      case Op::MonthName: sink.Put(names.monthNames[monthIndex]); break;
      case Op::MonthLetter: sink.PutFirstLetter(names.monthNames[monthIndex]); break;
      case Op::Day: sink.Put1(date.day); break;
      case Op::Day2: sink.Put2(date.day); break;
      case Op::DayAbbrev: sink.Put(names.dayAbbrevs[static_cast<size_t>(date.weekday)]); break;
      case Op::DayName: sink.Put(names.dayNames[static_cast<size_t>(date.weekday)]); break;
      case Op::Hour: sink.Put1(shownHour); break;
      case Op::Hour2: sink.Put2(shownHour); break;
      case Op::Minute: sink.Put1(minute); break;
      case Op::Minute2: sink.Put2(minute); break;
      case Op::Second: sink.Put1(second); break;
      case Op::Second2: sink.Put2(second); break;
      case Op::SubSecond: {
        sink.Put(loc.decimalSeparator);
        const int64_t fraction = inDay % perSecond;
        for (int k = 1; k <= t.arg; ++k) {
          const int64_t digit = k <= s.subSecondDigits
                                    ? fraction / kPow10[s.subSecondDigits - k] % 10
                                    : 0;
          sink.Put(static_cast<char>('0' + digit));
        }
        break;
      }
      case Op::AmPm: sink.Put(pm ? names.pm : names.am); break;
      case Op::AmPmCustom:
        if (pm) sink.Put(p.pool.data() + t.offset + t.len, t.arg);
        else sink.Put(p.pool.data() + t.offset, t.len);
        break;
      case Op::EraName: {
        const Era& era = EraOf(date);
        const char* text = t.arg == 1 ? era.letter : t.arg == 2 ? era.first : era.name;
        sink.Put(text, std::strlen(text));
        break;
      }
      case Op::EraYear: {
        const int year = date.year - EraOf(date).year + 1;
        if (year == 1 && s.gannen) sink.Put("\u5143", std::strlen("\u5143"));
        else sink.PutUnsigned(static_cast<uint64_t>(year), t.arg);
        break;
      }
      case Op::ElapsedHours: sink.PutUnsigned(static_cast<uint64_t>(totalSeconds / 3600), t.arg); break;
      case Op::ElapsedMinutes: sink.PutUnsigned(static_cast<uint64_t>(totalSeconds / 60), t.arg); break;
      case Op::ElapsedSeconds: sink.PutUnsigned(static_cast<uint64_t>(totalSeconds), t.arg); break;
      default: break;
    }
  }
  return true;
}

}  // namespace

}  // namespace orv::numfmt::detail
