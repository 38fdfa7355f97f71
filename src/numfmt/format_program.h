#pragma once

// The compiled form of a number-format code: up to four sections of tokens over one text pool.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "numfmt/locale.h"
#include "numfmt/locale_tag.h"

namespace orv::numfmt::detail {

enum class Op : uint8_t {
  Literal,       // pool text [offset, offset + len)
  Blank,         // "_x": one blank
  Digit,         // integer placeholder; arg = '0', '#' or '?'
  DecimalPoint,  // the locale's decimal separator
  DecDigit,      // placeholder after the decimal point
  ExpMark,       // "E+" / "E-"; arg = 'E' or 'e', len = 1 when a plus sign is shown
  ExpDigit,      // exponent placeholder
  NumDigit,      // fraction numerator placeholder
  DenDigit,      // fraction denominator placeholder
  DenFixed,      // fixed denominator, pool text of its digits
  General,       // the General rendering (the text itself in a text section)
  Text,          // "@"
  Year2, Year4, BuddhistYear2, BuddhistYear4,
  Month, Month2, MonthAbbrev, MonthName, MonthLetter,
  Day, Day2, DayAbbrev, DayName,
  Hour, Hour2, Minute, Minute2, Second, Second2,
  SubSecond,     // arg = digits shown (1-3)
  AmPm,          // the locale's designators
  AmPmCustom,    // am text at offset (len bytes), pm text right after it (arg bytes)
  ElapsedHours, ElapsedMinutes, ElapsedSeconds,  // arg = minimum digits
  DateSeparator, // unescaped "/" in a date: the locale's date separator
  EraName,       // Japanese era: arg 1 "R", 2 "令", 3 "令和"
  EraYear,       // year of the Japanese era; arg = minimum digits
};

struct Token {
  Op op = Op::Literal;
  uint8_t arg = 0;
  uint16_t len = 0;
  uint32_t offset = 0;
  bool inFraction = false;  // literal between a fraction's integer part and its denominator
};

enum class SectionKind : uint8_t { Literal, Text, General, Number, Scientific, Fraction, Date };

struct Condition {
  enum class Cmp : uint8_t { None, Lt, Le, Gt, Ge, Eq, Ne };
  Cmp cmp = Cmp::None;
  double value = 0;
  bool Matches(double v) const;
};

struct Section {
  SectionKind kind = SectionKind::Literal;
  std::vector<Token> tokens;
  Condition condition;
  bool hasText = false;  // contains "@"
  // Number, Scientific, Fraction
  int intDigits = 0;
  int decDigits = 0;
  int expDigits = 0;
  int numDigits = 0;
  int denDigits = 0;
  int64_t fixedDenominator = 0;
  int powerOfTen = 0;       // +2 per percent sign, -3 per scaling comma
  bool grouping = false;
  bool engineering = false; // "##0.0E+0": the exponent is a multiple of intDigits
  bool fractionHasInteger = false;
  // Date
  int subSecondDigits = 0;
  bool hasAmPm = false;
  bool hijri = false;
  // "[$-F800]" and "[$-F400]": the section stands for the locale's long date or long time.
  enum class System : uint8_t { None, LongDate, LongTime } system = System::None;
  // The locale a "[$-409]" tag names: month and day names and AM/PM come from it, not the
  // user's locale. Null when the code has no tag or one that names no language.
  const Locale* names = nullptr;
  // The digits a numeral-system tag ("[$-D00041E]") asks for; null: ASCII digits.
  const DigitSet* digits = nullptr;
  // A Thai Buddhist calendar tag: years count from 543 BC.
  bool buddhistYears = false;
  // A Japanese tag ("[$-411]", "[$-ja-JP-x-gannen]"): "g" and "e" show the emperor's era and its
  // year; "gannen" writes the era's first year as "元".
  bool japaneseEra = false;
  bool gannen = false;
};

struct Program {
  std::string pool;
  std::vector<Section> sections;  // as written
  int numeric[3] = {-1, -1, -1};  // the sections that show numbers, in order
  int numericCount = 0;
  int textSection = -1;           // the section that shows texts, or -1
  bool anyCondition = false;
  bool isDate = false;
};

// Compiles `code`; throws FormatError naming the code for one the application refuses.
Program ParseFormat(std::string_view code);

}  // namespace orv::numfmt::detail
