#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace orv::numfmt {

// The order of day, month and year in the locale's short date.
enum class DateOrder { MonthDayYear, DayMonthYear, YearMonthDay };

// What the host needs of the user's regional settings to display values and read dates back.
// Texts are UTF-8.
struct Locale {
  std::string name;                           // "en_US"
  std::array<std::string, 12> monthNames;     // "January" ...
  std::array<std::string, 12> monthAbbrevs;   // "Jan" ...
  std::array<std::string, 7> dayNames;        // "Sunday" ... (Sunday first)
  std::array<std::string, 7> dayAbbrevs;      // "Sun" ...
  std::string am = "AM";
  std::string pm = "PM";
  std::string decimalSeparator = ".";
  std::string thousandsSeparator = ",";
  std::string dateSeparator = "/";
  std::string timeSeparator = ":";
  DateOrder dateOrder = DateOrder::MonthDayYear;
  // The number-format code of the locale's short date: what built-in format 14 shows.
  std::string shortDateCode = "m/d/yyyy";
  // The code of built-in format 22 (short date and time).
  std::string shortDateTimeCode = "m/d/yyyy h:mm";
  // The code of the locale's long date: what codes marked "[$-F800]" show.
  std::string longDateCode = "dddd, mmmm d, yyyy";
  // The code of the locale's long time: what codes marked "[$-F400]" show.
  std::string longTimeCode = "h:mm:ss AM/PM";

  // English (United States): what the host uses when the system says nothing.
  static const Locale& EnglishUS();
  // A locale by name: "en_US", "en-GB", "de_DE.UTF-8", "de" ... Nothing for an unknown name.
  static std::optional<Locale> FromName(std::string_view name);
  // The user's locale from LC_ALL, LC_TIME or LANG; English (United States) when none is known.
  static Locale FromSystem();
  // The names FromName knows, for messages.
  static std::string KnownNames();
};

}  // namespace orv::numfmt
