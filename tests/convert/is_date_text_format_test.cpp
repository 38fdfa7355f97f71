#include <gtest/gtest.h>

#include <array>
#include <string>

#include "convert/date_format.h"
#include "convert/is_date_text.h"
#include "numfmt/number_format.h"

namespace orv::convert {
namespace {

using numfmt::CellValue;
using numfmt::Locale;
using numfmt::NumberFormat;

enum class Part { Day, Weekday, Month, Year };

Part KindOf(std::string_view item) {
  if (item == "d" || item == "dd") return Part::Day;
  if (item == "ddd" || item == "dddd") return Part::Weekday;
  return item[0] == 'm' ? Part::Month : Part::Year;
}

struct Shown {
  int year, month, day;
};
// Days above 12 and below, a leap day, both centuries of two-digit years.
constexpr std::array<Shown, 4> kDates = {
    {{2023, 3, 15}, {2024, 2, 29}, {1999, 12, 31}, {2007, 11, 2}}};

std::string Render(const std::string& code, const Shown& d, const Locale& locale) {
  const double serial = numfmt::DateToSerial(d.year, d.month, d.day);
  return NumberFormat::Compile(code)->Render(CellValue::Number(serial), {&locale});
}

// Every composition of a day, a month and a year part, in an order the platform tries in every
// locale (month-day-year, day-month-year, year-month-day, year-day-month), is read back as a date
// in each locale, and as the same date where the order is the locale's own and the year is whole.
// Not read, and so left out here: compositions with "|" (a character the platform refuses), with
// "." where the locale's dates use no dots (en-US takes "15.03.2023" for a time with 2023
// seconds), and the orders day-year-month and month-year-day.
TEST(IsDateTextWithFormats, ReadsEveryComposedDateInAnOrderTheLocaleReads) {
  for (const char* name : {"en_US", "en_GB", "de_DE", "sv_SE"}) {
    const Locale locale = *Locale::FromName(name);
    const DateTextReader reader(locale, 2025);
    const bool dotDates = locale.dateSeparator == ".";
    int checked = 0;
    for (std::string_view a : kDatePartItems) {
      for (std::string_view b : kDatePartItems) {
        for (std::string_view c : kDatePartItems) {
          const std::array<Part, 3> parts = {KindOf(a), KindOf(b), KindOf(c)};
          std::string order;
          for (Part p : parts)
            order += p == Part::Day ? 'D' : p == Part::Month ? 'M' : p == Part::Year ? 'Y' : 'W';
          if (order != "MDY" && order != "DMY" && order != "YMD" && order != "YDM") continue;
          for (std::string_view s1 : kSeparatorItems) {
            for (std::string_view s2 : kSeparatorItems) {
              if (s1 == "|" || s2 == "|" || (!dotDates && (s1 == "." || s2 == "."))) continue;
              const std::string code =
                  ComposeDateFormat({std::string(a), std::string(s1), std::string(b),
                                     std::string(s2), std::string(c)});
              const bool ownOrder =
                  order == (locale.dateOrder == numfmt::DateOrder::MonthDayYear   ? "MDY"
                            : locale.dateOrder == numfmt::DateOrder::DayMonthYear ? "DMY"
                                                                                  : "YMD");
              for (const Shown& d : kDates) {
                const std::string text = Render(code, d, locale);
                const std::optional<double> value = reader.Parse(text);
                ASSERT_TRUE(value) << name << " " << code << " shows \"" << text << "\"";
                if (ownOrder && code.find("yyyy") != std::string::npos) {
                  EXPECT_EQ(*value, numfmt::DateToSerial(d.year, d.month, d.day))
                      << name << " " << text;
                }
                ++checked;
              }
            }
          }
        }
      }
    }
    // 64 part choices in four orders, each separator pair, four dates.
    EXPECT_EQ(checked, 64 * (dotDates ? 25 : 16) * 4) << name;
  }
}

// What the platform makes of the compositions outside that set, shown for 15 March 2023 in en-US.
TEST(IsDateTextWithFormats, OtherCompositionsFollowThePlatform) {
  const Locale& us = Locale::EnglishUS();
  const DateTextReader reader(us, 2025);
  const struct {
    const char* code;
    bool read;
    const char* why;
  } cases[] = {
      {"dddd dddd dddd", false, "weekday names alone hold no field"},
      {"dddd-mm-yyyy", false, "a separator right after a weekday name has no field before it"},
      {"dddd mm yyyy", true, "the weekday is passed over; month and year read as 1 March 2023"},
      {"mmmm yyyy dddd", true, "a month and a year without a day is the first of the month"},
      {"mm|dd|yyyy", false, "'|' is no separator the platform knows"},
      {"dd.mm.yyyy", false, "'.' separates hours and minutes in en-US: 2023 seconds"},
      {"dd.mm.yy", true, "read as the time 15:03:23"},
      {"dd-yyyy-mm", false, "day-year-month is no order the platform tries"},
      {"mmm yyyy dd", false, "neither is month-year-day"},
      {"dd dd dd", false, "no order makes 15 15 15 a date"},
      {"yyyy yyyy yyyy", false, "three years"},
      {"mmm-mmm-yyyy", false, "two month names are a span of months, not a day"},
  };
  for (const auto& c : cases) {
    const std::string text = Render(c.code, {2023, 3, 15}, us);
    EXPECT_EQ(reader.IsDate(text), c.read) << c.code << " shows \"" << text << "\": " << c.why;
  }
}

}  // namespace
}  // namespace orv::convert
