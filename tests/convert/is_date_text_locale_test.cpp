#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>

#include "convert/is_date_text.h"

namespace orv::convert {
namespace {

using numfmt::DateOrder;
using numfmt::Locale;

constexpr int kYear = 2025;  // not a leap year
const double kNo = std::numeric_limits<double>::quiet_NaN();

double D(int y, int m, int d, int hh = 0, int mm = 0) {
  using namespace std::chrono;
  const double day = sys_days{year(y) / month(static_cast<unsigned>(m)) /
                              std::chrono::day(static_cast<unsigned>(d))}
                         .time_since_epoch()
                         .count() +
                     25569.0;
  const double t = (hh * 60 + mm) / 1440.0;
  return day < 0 ? day - t : day + t;
}
double T(int hh, int mm, int ss = 0) { return (hh * 3600 + mm * 60 + ss) / 86400.0; }

struct Case {
  const char* locale;
  const char* text;
  double value;  // kNo: not a date
};

void Check(const Case& c) {
  const DateTextReader reader(*Locale::FromName(c.locale), kYear);
  const std::optional<double> got = reader.Parse(c.text);
  if (std::isnan(c.value)) {
    EXPECT_FALSE(got) << c.locale << " \"" << c.text << "\" read as " << got.value_or(0);
  } else {
    ASSERT_TRUE(got) << c.locale << " \"" << c.text << "\"";
    EXPECT_NEAR(*got, c.value, 1e-9) << c.locale << " \"" << c.text << "\"";
  }
}

TEST(DateTextReader, ReadsEachLocalesOrderFirst) {
  // clang-format off
  for (const Case& c : {
           // One text, three orders.
           Case{"en_US", "04-03-23", D(2023, 4, 3)}, Case{"en_GB", "04-03-23", D(2023, 3, 4)},
           Case{"sv_SE", "04-03-23", D(2004, 3, 23)}, Case{"en_CA", "04-03-23", D(2004, 3, 23)},
           Case{"en_US", "3/4", D(kYear, 3, 4)}, Case{"en_GB", "3/4", D(kYear, 4, 3)},
           Case{"sv_SE", "2023-03-04", D(2023, 3, 4)}, Case{"de_DE", "04.03.2023", D(2023, 3, 4)},
           // Out of range in the locale's order: the next order the platform tries.
           Case{"en_US", "13/4/2023", D(2023, 4, 13)}, Case{"en_GB", "4/13/2023", D(2023, 4, 13)},
           Case{"en_US", "2023/3/4", D(2023, 3, 4)}, Case{"en_GB", "2023-3-4", D(2023, 3, 4)},
           Case{"en_US", "14 2 3", D(2014, 2, 3)}, Case{"en_GB", "14 2 3", D(2003, 2, 14)},
           // Validity counts in every order.
           Case{"en_US", "2/29/2024", D(2024, 2, 29)}, Case{"en_US", "2/29/2023", kNo},
           Case{"en_GB", "31/4/2023", kNo}, Case{"sv_SE", "2023-02-30", kNo},
       }) {
    // clang-format on
    Check(c);
  }
}

TEST(DateTextReader, ReadsMonthNamesOfTheLocaleAndEnglish) {
  // clang-format off
  for (const Case& c : {
           Case{"en_US", "March 15, 2023", D(2023, 3, 15)}, Case{"en_US", "MAR 15", D(kYear, 3, 15)},
           Case{"en_US", "15-Mar-23", D(2015, 3, 23)}, Case{"en_GB", "15-Mar-23", D(2023, 3, 15)},
           Case{"en_US", "Mar-2023", D(2023, 3, 1)}, Case{"en_US", "2023 15 March", D(2023, 3, 15)},
           Case{"en_US", "Wed 3/15/2023", D(2023, 3, 15)}, Case{"en_US", "Wednesday", kNo},
           Case{"de_DE", "15. M\u00e4rz 2023", D(2023, 3, 15)},
           Case{"de_DE", "Mittwoch, 15. M\u00c4RZ 2023", D(2023, 3, 15)},
           Case{"de_DE", "15-M\u00e4r-2023", D(2023, 3, 15)}, Case{"de_DE", "15 Mar 2023", D(2023, 3, 15)},
           Case{"de_DE", "Okt 2023", D(2023, 10, 1)}, Case{"en_US", "Okt 2023", kNo},
           Case{"fr_FR", "15 janv. 2023", D(2023, 1, 15)}, Case{"es_ES", "martes 3 marzo 2026", D(2026, 3, 3)},
           Case{"es_ES", "15/mar/2023", D(2023, 3, 15)}, Case{"sv_SE", "15 maj 2023", D(2023, 5, 15)},
       }) {
    // clang-format on
    Check(c);
  }
}

TEST(DateTextReader, ReadsTimesAloneAndWithDates) {
  // clang-format off
  for (const Case& c : {
           Case{"en_US", "10 PM", T(22, 0)}, Case{"en_US", "12 PM", T(12, 0)},
           Case{"en_US", "12:00 AM", T(0, 0)}, Case{"en_US", "9am", T(9, 0)},
           Case{"en_US", "10:30:15 pm", T(22, 30, 15)}, Case{"en_US", "13:00 AM", T(13, 0)},
           Case{"es_ES", "10:30 p. m.", T(22, 30)}, Case{"de_DE", "10:30", T(10, 30)},
           Case{"en_US", "3/15/2023 10:30 PM", D(2023, 3, 15, 22, 30)},
           Case{"en_US", "10 PM 3/15/2023", D(2023, 3, 15, 22, 0)},
           Case{"de_DE", "15.03.2023 10:30", D(2023, 3, 15, 10, 30)},
           // Before 30 December 1899 the time counts away from zero.
           Case{"en_US", "7/4/1776 6:00", D(1776, 7, 4, 6, 0)},
           Case{"en_US", "24:00", kNo}, Case{"en_US", "10:60", kNo}, Case{"en_US", "10", kNo},
           Case{"en_US", "3/15/2023 10 PM", kNo}, Case{"en_US", "10:30 3/15/2023 PM", kNo},
           Case{"en_US", "10:30:15.5", kNo}, Case{"en_US", "10:30 10:30", kNo},
       }) {
    // clang-format on
    Check(c);
  }
}

TEST(DateTextReader, NumbersAreNeverDates) {
  // clang-format off
  for (const Case& c : {
           Case{"en_US", "45000", kNo}, Case{"en_US", "1.5", kNo}, Case{"en_US", " -0.25 ", kNo},
           Case{"en_US", "1,234", kNo}, Case{"en_US", "1,234,567.5", kNo}, Case{"en_US", ".5", kNo},
           Case{"en_US", "12%", kNo}, Case{"en_US", "$1,234.00", kNo}, Case{"en_US", "(1,200)", kNo},
           Case{"en_US", "1.23E+04", kNo}, Case{"en_US", "#", kNo}, Case{"en_US", "#######", kNo},
           Case{"de_DE", "1.234", kNo}, Case{"de_DE", "1,5", kNo}, Case{"de_DE", "1.234,5", kNo},
           Case{"fr_FR", "1\u202f234", kNo}, Case{"sv_SE", "1 234", kNo},
           // Not numbers in the locale, so the platform's reading stands.
           Case{"en_US", "1,5", D(kYear, 1, 5)}, Case{"en_US", "1.2.3", T(1, 2, 3)},
           Case{"de_DE", "1.5", D(kYear, 5, 1)}, Case{"en_US", "12,34", D(2034, 12, 1)},
       }) {
    // clang-format on
    Check(c);
  }
}

TEST(DateTextReader, RefusesMalformedTexts) {
  for (const char* text :
       {"", "   ", "/", "3//15/2023", "3/15/2023/", "3/15/2023,", "-3/15/2023", "3-15-2023-1",
        "1 2 3 4 5 6 7", "99999999999999999999/1/1", "3/15/2023T10:30", "2023-03-15 10:30:00.123",
        "3/15\x01/2023", "Jan-Mar", "3/15/2023 ;"}) {
    EXPECT_FALSE(DateTextReader(Locale::EnglishUS(), kYear).IsDate(text)) << "\"" << text << "\"";
  }
  EXPECT_FALSE(
      DateTextReader(Locale::EnglishUS(), kYear).IsDate(std::string_view("3/15\0/2023", 10)));
}

TEST(DateTextReader, TakesThisYearFromTheClockByDefault) {
  const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
  const int year = static_cast<int>(std::chrono::year_month_day(today).year());
  EXPECT_EQ(DateTextReader(Locale::EnglishUS()).Parse("1/2"), D(year, 1, 2));
}

TEST(IsDateText, KeepsOneReaderPerLocaleSettings) {
  Locale dotted = Locale::EnglishUS();
  dotted.dateSeparator = ".";
  dotted.dateOrder = DateOrder::DayMonthYear;
  EXPECT_FALSE(IsDateText("15.03.2023"));
  EXPECT_TRUE(IsDateText("15.03.2023", dotted));  // same name, other settings
  EXPECT_FALSE(IsDateText("15.03.2023", Locale::EnglishUS()));
  EXPECT_TRUE(IsDateText("15. M\u00e4rz 2023", *Locale::FromName("de_DE")));
  EXPECT_FALSE(IsDateText("15. M\u00e4rz 2023"));
  Locale renamed = Locale::EnglishUS();  // same name and settings, one other name
  renamed.monthAbbrevs[2] = "Mrz";
  EXPECT_TRUE(IsDateText("15 Mrz 2023", renamed));
  EXPECT_FALSE(IsDateText("15 Mrz 2023", Locale::EnglishUS()));
}

}  // namespace
}  // namespace orv::convert
