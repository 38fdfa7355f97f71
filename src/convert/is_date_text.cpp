#include "convert/is_date_text.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "convert/date_text_chars.h"
#include "convert/date_text_names.h"
#include "convert/date_text_number.h"

namespace orv::convert {
namespace {

using numfmt::DateOrder;
using numfmt::Locale;
using Kind = DateTextNames::Kind;

// The platform reads at most six numbers and names: a date of three and a time of three.
constexpr int kMaxFields = 6;
// Larger than any day, month, year or time part; keeps long digit runs from overflowing.
constexpr int kValueCap = 1'000'000;
// Days from 1 January 1970 back to 30 December 1899, where date values count from.
constexpr int kEpochOffset = 25569;

// A number or a month name of the text.
struct Field {
  int value = 0;
  bool monthName = false;
  bool timeSeparatorAfter = false;
};

// What was read before the current token, for the rules on what may follow what.
enum class Token : uint8_t {
  Nothing,
  Number,
  MonthName,
  Weekday,
  AmPm,
  DateSeparator,
  TimeSeparator
};

struct Fields {
  std::array<Field, kMaxFields> items;
  int count = 0;
  int ampmField = -1;  // the field an AM/PM marks
  bool pm = false;
};

// The positions of year, month and day among the date fields; -1: the year is the current one.
struct Order {
  int8_t year, month, day;
};

constexpr Order kMDY{2, 0, 1}, kYMD{0, 1, 2}, kYDM{0, 2, 1}, kDMY{2, 1, 0};
constexpr Order kMD{-1, 0, 1}, kDM{-1, 1, 0};
// Two fields that make no day and month are a month and a year, on the first of the month.
constexpr std::array<Order, 2> kMonthYear = {{{0, 1, -1}, {1, 0, -1}}};

// The platform tries the locale's own order, then the orders it counts as compatible with it
// (month-first and year-first belong together), then the rest.
constexpr std::array<Order, 4> kThreeFieldOrders[] = {
    {kMDY, kYMD, kYDM, kDMY},  // MonthDayYear
    {kDMY, kYMD, kMDY, kYDM},  // DayMonthYear
    {kYMD, kMDY, kYDM, kDMY},  // YearMonthDay
};
constexpr std::array<Order, 2> kTwoFieldOrders[] = {{kMD, kDM}, {kDM, kMD}, {kMD, kDM}};

// Years below 50 are this century's, 50 to 99 the last one's, larger ones are as written.
int WindowYear(int value) {
  if (value < 50) return 2000 + value;
  if (value < 100) return 1900 + value;
  return value;
}

// Days since 30 December 1899 of a calendar date; nothing when the date does not exist or lies
// outside the years 100 to 9999 date values cover.
std::optional<int> DateValue(int year, int month, int day) {
  if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) return {};
  const std::chrono::year_month_day ymd{std::chrono::year(year),
                                        std::chrono::month(static_cast<unsigned>(month)),
                                        std::chrono::day(static_cast<unsigned>(day))};
  if (!ymd.ok()) return {};
  return std::chrono::sys_days(ymd).time_since_epoch().count() + kEpochOffset;
}

int YearFromClock() {
  const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
  return static_cast<int>(std::chrono::year_month_day(today).year());
}

bool IsAsciiLetter(uint8_t b) { return (b | 0x20) >= 'a' && (b | 0x20) <= 'z'; }

}  // namespace

struct DateTextReader::Impl {
  Impl(const Locale& locale, const Locale* formatNames, int year);

  DateTextNames names;
  DateOrder order = DateOrder::MonthDayYear;
  bool dotIsDateSeparator = false;
  // Reading with the names of a format's language: a dot after the day and before a month's
  // name ("15. M\u00e4rz 2023", "Mittwoch, 15. M\u00e4rz 2023") marks the day, as the languages
  // that write their long dates so do, and is no time separator.
  bool dayDotBeforeMonthName = false;
  char localeDateSeparator = '/';
  char localeTimeSeparator = ':';
  std::string decimal, thousands;
  NumberSyntax numbers;
  int currentYear = 0;

  // `dated` (when given) is set to whether the text has a date part.
  std::optional<double> Read(std::string_view text, bool* dated = nullptr) const;
  std::optional<double> Value(const Fields& f, bool* dated) const;
  std::optional<int> ResolveDate(const int* values, int count, int monthNameAt) const;
  bool MonthNameFollows(std::string_view text, size_t at) const {
    while (const size_t blank = WhitespaceLength(text, at)) at += blank;
    const DateTextNames::Match name = names.Find(text, at);
    return name.length != 0 && name.kind == Kind::Month;
  }
};

std::optional<double> DateTextReader::Impl::Read(std::string_view text, bool* dated) const {
  if (ReadsAsNumber(text, numbers)) return {};

  Fields f;
  Token last = Token::Nothing;
  bool commaLast = false;
  int dateSeparators = 0;
  size_t i = 0;
  while (i < text.size()) {
    if (const size_t blank = WhitespaceLength(text, i)) {
      i += blank;
      continue;
    }
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      if (f.count == kMaxFields) return {};
      int value = 0;
      for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = std::min(value * 10 + (text[i] - '0'), kValueCap);
      }
      f.items[f.count++] = {value, false, false};
      last = Token::Number;
      commaLast = false;
      continue;
    }
    commaLast = c == ',';
    if (commaLast) {
      ++i;
      continue;
    }
    const bool dayDot = dayDotBeforeMonthName && c == '.' && last == Token::Number &&
                        MonthNameFollows(text, i + 1);
    const bool timeSeparator = !dayDot && (c == ':' || c == localeTimeSeparator ||
                                           (c == '.' && !dotIsDateSeparator));
    const bool dateSeparator =
        !timeSeparator && (c == '-' || c == '/' || c == '.' || c == localeDateSeparator);
    if (timeSeparator) {
      if (last != Token::Number) return {};
      f.items[f.count - 1].timeSeparatorAfter = true;
      last = Token::TimeSeparator;
      ++i;
      continue;
    }
    if (dateSeparator) {
      if ((last != Token::Number && last != Token::MonthName) || ++dateSeparators > 2) return {};
      last = Token::DateSeparator;
      ++i;
      continue;
    }

    DateTextNames::Match name = names.Find(text, i);
    if (name.length == 0) {
      if (((c | 0x20) != 'a' && (c | 0x20) != 'p') ||
          (i + 1 < text.size() && (IsAsciiLetter(static_cast<uint8_t>(text[i + 1])) ||
                                   static_cast<uint8_t>(text[i + 1]) >= 0x80))) {
        return {};  // any other word or character: "True", "Q1", "st", "%", "#", "$"
      }
      // A lone "a" or "p" stands for AM or PM in every locale.
      name = {(c | 0x20) == 'a' ? Kind::Am : Kind::Pm, 0, 1};
    }
    switch (name.kind) {
      case Kind::Month:
        if (f.count == kMaxFields || last == Token::TimeSeparator) return {};
        f.items[f.count++] = {name.month, true, false};
        last = Token::MonthName;
        break;
      case Kind::Weekday:
        // Weekday names are passed over; the platform does not check them against the date.
        if (last == Token::DateSeparator || last == Token::TimeSeparator) return {};
        last = Token::Weekday;
        break;
      case Kind::Am:
      case Kind::Pm:
        if (last != Token::Number || f.ampmField >= 0) return {};
        f.ampmField = f.count - 1;
        f.pm = name.kind == Kind::Pm;
        last = Token::AmPm;
        break;
    }
    i += name.length;
  }
  if (commaLast || last == Token::DateSeparator || last == Token::TimeSeparator) return {};
  return Value(f, dated);
}

// Splits the fields into one time of day and two or three date fields, in the layouts the
// platform takes: a time alone, a date alone, or a time before or after a date.
std::optional<double> DateTextReader::Impl::Value(const Fields& f, bool* dated) const {
  if (f.count == 0) return {};
  // Groups of fields joined by time separators; a lone hour is a group of its own.
  std::array<int, kMaxFields> start{}, length{};
  int groups = 0;
  for (int k = 0; k < f.count; ++k) {
    if (k == 0 || !f.items[k - 1].timeSeparatorAfter) {
      start[groups] = k;
      length[groups++] = 1;
    } else {
      ++length[groups - 1];
    }
  }
  int timeGroup = -1;
  for (int g = 0; g < groups; ++g) {
    const int end = start[g] + length[g];
    const bool marked = f.ampmField >= start[g] && f.ampmField < end;
    if (length[g] == 1 && !marked) continue;
    // A second time, fractional seconds, or an AM/PM inside the time.
    if (timeGroup >= 0 || length[g] > 3 || (marked && f.ampmField != end - 1)) return {};
    timeGroup = g;
  }
  const int timeFields = timeGroup >= 0 ? length[timeGroup] : 0;
  const int dateFields = f.count - timeFields;
  if (dateFields == 1 || dateFields > 3) return {};
  if (timeGroup >= 0 && dateFields > 0) {
    if (timeGroup != 0 && timeGroup != groups - 1) return {};
    // An hour with AM/PM but no minutes after a date: the platform takes it after a day and a
    // month ("1 2 3 am", as "3 am 1 2" before them) and refuses it after a full date ("1999
    // January 3, 9AM").
    if (timeGroup == groups - 1 && timeFields == 1 && dateFields == 3) return {};
  }

  double fraction = 0;
  if (timeGroup >= 0) {
    const Field* t = &f.items[start[timeGroup]];
    int hour = t[0].value;
    const int minute = timeFields > 1 ? t[1].value : 0;
    const int second = timeFields > 2 ? t[2].value : 0;
    if (hour > 23 || minute > 59 || second > 59) return {};
    if (f.ampmField >= 0) {
      if (f.pm && hour >= 1 && hour <= 11) hour += 12;
      if (!f.pm && hour == 12) hour = 0;
    }
    fraction = (hour * 3600 + minute * 60 + second) / 86400.0;
  }
  if (dated != nullptr) *dated = dateFields > 0;
  if (dateFields == 0) return fraction;

  std::array<int, 3> values{};
  int monthNameAt = -1;
  const int first = timeGroup == 0 ? timeFields : 0;
  for (int k = 0; k < dateFields; ++k) {
    const Field& d = f.items[first + k];
    values[k] = d.value;
    if (d.monthName) {
      // Two month names ("Jan-Mar") name a span of months, not a day.
      if (monthNameAt >= 0) return {};
      monthNameAt = k;
    }
  }
  const std::optional<int> days = ResolveDate(values.data(), dateFields, monthNameAt);
  if (!days) return {};
  // Before 30 December 1899 the time counts away from zero, as date values do there.
  return *days >= 0 ? *days + fraction : *days - fraction;
}

// The first reading of the date fields, in the platform's order of trial, that gives a real date.
// A month name fixes where the month is.
std::optional<int> DateTextReader::Impl::ResolveDate(const int* values, int count,
                                                     int monthNameAt) const {
  const auto locale = static_cast<size_t>(order);
  const auto tryOrders = [&](auto orders) -> std::optional<int> {
    for (const Order& o : orders) {
      if (monthNameAt >= 0 && o.month != monthNameAt) continue;
      const int year = o.year < 0 ? currentYear : WindowYear(values[o.year]);
      if (auto days = DateValue(year, values[o.month], o.day < 0 ? 1 : values[o.day])) return days;
    }
    return std::nullopt;
  };
  if (count == 3) return tryOrders(kThreeFieldOrders[locale]);
  if (auto days = tryOrders(kTwoFieldOrders[locale])) return days;
  return tryOrders(kMonthYear);
}

DateTextReader::Impl::Impl(const Locale& locale, const Locale* formatNames, int year)
    : names(locale, formatNames) {
  order = locale.dateOrder;
  dayDotBeforeMonthName = formatNames != nullptr;
  // A locale that writes dates with dots ("15.03.2023") reads a dot as a date separator;
  // elsewhere a dot separates hours from minutes.
  dotIsDateSeparator = !locale.dateSeparator.empty() && locale.dateSeparator[0] == '.';
  if (locale.dateSeparator.size() == 1) localeDateSeparator = locale.dateSeparator[0];
  if (locale.timeSeparator.size() == 1) localeTimeSeparator = locale.timeSeparator[0];
  decimal = locale.decimalSeparator;
  thousands = locale.thousandsSeparator;
  numbers = {decimal, thousands};
  currentYear = year;
}

// Readers that also know the names of a format's language, one per language met. Languages
// come from the number-format engine's registry, so a pointer names one for the whole run.
struct DateTextReader::FormatReaders {
  std::mutex mutex;
  std::vector<std::pair<const Locale*, std::unique_ptr<Impl>>> readers;
};

DateTextReader::DateTextReader(const Locale& locale, int currentYear)
    : locale_(locale),
      year_(currentYear != 0 ? currentYear : YearFromClock()),
      impl_(new Impl(locale, nullptr, year_)),
      formatReaders_(std::make_unique<FormatReaders>()) {}

DateTextReader::~DateTextReader() { delete impl_; }

bool DateTextReader::IsDate(std::string_view text) const { return impl_->Read(text).has_value(); }

namespace {

// Whether two locales read names alike: a format's language whose names are the user's own
// reads as the user's dates (a tag for the user's own locale may still carry the platform's
// names, not the host's, so the locale's name does not tell).
bool SameNames(const Locale& a, const Locale& b) {
  return a.monthNames == b.monthNames && a.monthAbbrevs == b.monthAbbrevs &&
         a.dayNames == b.dayNames && a.dayAbbrevs == b.dayAbbrevs;
}

}  // namespace

const DateTextReader::Impl& DateTextReader::ReaderFor(const Locale* formatNames) const {
  if (formatNames == nullptr || formatNames == &locale_) return *impl_;
  const std::lock_guard<std::mutex> lock(formatReaders_->mutex);
  for (const auto& [names, impl] : formatReaders_->readers) {
    if (names == formatNames) return impl ? *impl : *impl_;
  }
  // A language whose names are the user's own reads as the user's dates (an empty entry).
  std::unique_ptr<Impl> impl;
  if (!SameNames(*formatNames, locale_) || formatNames->am != locale_.am ||
      formatNames->pm != locale_.pm) {
    impl = std::make_unique<Impl>(locale_, formatNames, year_);
  }
  formatReaders_->readers.emplace_back(formatNames, std::move(impl));
  const auto& made = formatReaders_->readers.back().second;
  return made ? *made : *impl_;
}

bool DateTextReader::IsDate(std::string_view text, const Locale* formatNames) const {
  return ReaderFor(formatNames).Read(text).has_value();
}

bool DateTextReader::HasDatePart(std::string_view text, const Locale* formatNames) const {
  bool dated = false;
  return ReaderFor(formatNames).Read(text, &dated).has_value() && dated;
}

std::optional<double> DateTextReader::Parse(std::string_view text) const {
  return impl_->Read(text);
}

namespace {

bool SameSettings(const Locale& a, const Locale& b) {
  return a.name == b.name && a.dateOrder == b.dateOrder && a.dateSeparator == b.dateSeparator &&
         a.timeSeparator == b.timeSeparator && a.decimalSeparator == b.decimalSeparator &&
         a.thousandsSeparator == b.thousandsSeparator && a.am == b.am && a.pm == b.pm;
}

}  // namespace

bool IsDateText(std::string_view text, const Locale& locale) {
  // One reader per locale and thread, built on first use. A record passed again from the same
  // address is taken to keep its names, so the per-cell check compares only its settings.
  struct Entry {
    Locale locale;
    const Locale* seenAt;
    std::unique_ptr<DateTextReader> reader;
  };
  constexpr size_t kCacheSize = 4;
  thread_local std::vector<Entry> cache;
  thread_local size_t nextVictim = 0;
  for (Entry& e : cache) {
    if (SameSettings(e.locale, locale) && (e.seenAt == &locale || SameNames(e.locale, locale))) {
      e.seenAt = &locale;
      return e.reader->IsDate(text);
    }
  }
  Entry entry{locale, &locale, std::make_unique<DateTextReader>(locale)};
  const bool result = entry.reader->IsDate(text);
  if (cache.size() < kCacheSize) {
    cache.push_back(std::move(entry));
  } else {
    cache[nextVictim] = std::move(entry);
    nextVictim = (nextVictim + 1) % kCacheSize;
  }
  return result;
}

}  // namespace orv::convert
