#include "host/iso_date_text.h"

#include <charconv>

namespace orv::host {

namespace {

// Reads the text left to right; every step leaves the position where it stopped.
class IsoScanner {
 public:
  explicit IsoScanner(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

  bool AtEnd() const { return p_ == end_; }
  char Peek() const { return p_ < end_ ? *p_ : '\0'; }
  bool Take(char c) {
    if (p_ == end_ || (*p_ != c && *p_ != LowerOf(c))) return false;
    ++p_;
    return true;
  }
  // Exactly `digits` digits.
  bool Fixed(int digits, int& out) {
    if (end_ - p_ < digits) return false;
    const auto r = std::from_chars(p_, p_ + digits, out);
    if (r.ec != std::errc() || r.ptr != p_ + digits) return false;
    p_ = r.ptr;
    return true;
  }
  // One or more digits with an optional fraction ("12", "0.000", "5,5" as the standard allows).
  bool Decimal(double& out) {
    const char* start = p_;
    while (p_ < end_ && IsDigit(*p_)) ++p_;
    if (p_ == start) return false;
    std::string_view whole(start, static_cast<std::size_t>(p_ - start));
    double value = 0;
    std::from_chars(whole.data(), whole.data() + whole.size(), value);
    if (p_ < end_ && (*p_ == '.' || *p_ == ',')) {
      ++p_;
      double scale = 0.1;
      const char* digits = p_;
      for (; p_ < end_ && IsDigit(*p_); ++p_, scale /= 10) value += (*p_ - '0') * scale;
      if (p_ == digits) return false;
    }
    out = value;
    return true;
  }

 private:
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
  static char LowerOf(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
  const char* p_;
  const char* end_;
};

// "13:45", "13:45:00", "13:45:00.1234567", as a fraction of a day.
bool TimeOfDay(IsoScanner& in, double& fraction) {
  int hour = 0, minute = 0;
  double second = 0;
  if (!in.Fixed(2, hour) || !in.Take(':') || !in.Fixed(2, minute)) return false;
  if (in.Take(':') && !in.Decimal(second)) return false;
  if (minute > 59 || second >= 61 || hour > 24 || (hour == 24 && (minute > 0 || second > 0))) {
    return false;
  }
  fraction = (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
  return true;
}

// What may follow a time: nothing, "Z", or an offset "+01:00", "-0500", "+01".
bool ZoneThenEnd(IsoScanner& in) {
  if (in.Take('Z')) return in.AtEnd();
  if (in.Take('+') || in.Take('-')) {
    int hours = 0, minutes = 0;
    if (!in.Fixed(2, hours) || hours > 23) return false;
    if (in.AtEnd()) return true;
    in.Take(':');
    if (!in.Fixed(2, minutes) || minutes > 59) return false;
  }
  return in.AtEnd();
}

// "P2DT3H4M5.5S", "PT0H11M0.000S": weeks, days, hours, minutes and seconds; years and months
// have no fixed length and are not read.
std::optional<double> Duration(IsoScanner& in) {
  const bool negative = in.Take('-');
  if (!in.Take('P')) return std::nullopt;
  double days = 0;
  // Reads "<number><unit>" when it comes next.
  const auto part = [&](char unit, double perDay) {
    IsoScanner saved = in;
    double n = 0;
    if (!in.Decimal(n) || !in.Take(unit)) {
      in = saved;
      return false;
    }
    days += n / perDay;
    return true;
  };
  bool any = part('W', 1.0 / 7);
  any = part('D', 1) || any;
  if (in.Take('T')) {
    bool timed = part('H', 24);
    timed = part('M', 24 * 60) || timed;
    timed = part('S', 24 * 3600) || timed;
    if (!timed) return std::nullopt;  // "P1DT": nothing after the T
    any = true;
  }
  if (!any || !in.AtEnd()) return std::nullopt;
  return negative ? -days : days;
}

}  // namespace

std::optional<double> ParseIsoDateText(std::string_view text, numfmt::DateSystem system) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n'))
    text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  if (text.front() == 'P' || text.front() == 'p' || text.front() == '-') {
    IsoScanner in(text);
    return Duration(in);
  }
  IsoScanner in(text);
  double fraction = 0;
  // A time of day alone, with or without the "T".
  if (in.Take('T') || (text.size() > 2 && text[2] == ':')) {
    if (!TimeOfDay(in, fraction) || !ZoneThenEnd(in)) return std::nullopt;
    return fraction;
  }
  int year = 0, month = 0, day = 0;
  if (!in.Fixed(4, year) || !in.Take('-') || !in.Fixed(2, month) || !in.Take('-') ||
      !in.Fixed(2, day)) {
    return std::nullopt;
  }
  if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
  if (in.Take('T') || in.Take(' ')) {
    if (!TimeOfDay(in, fraction)) return std::nullopt;
  }
  if (!ZoneThenEnd(in)) return std::nullopt;
  return numfmt::DateToSerial(year, month, day, system) + fraction;
}

}  // namespace orv::host
