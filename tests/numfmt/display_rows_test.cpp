// Rows of the application's display rules that the public tables hold few of: long fraction
// denominators, negative numbers under sections with conditions, a negative section of
// literals only, and dates of three blank-separated numbers with AM/PM.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "numfmt/number_format.h"

namespace orv::numfmt {
namespace {

// Written in two pieces: "??" before "/" would be a trigraph.
const char* const kNineDigits = "# ?" "?/?????????";
const char* const kFiveDigits = "# ????" "?/?????";

struct Row {
  const char* code;
  double value;
  const char* shown;
};

void ExpectRows(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    EXPECT_EQ(NumberFormat::Compile(row.code)->Render(CellValue::Number(row.value)), row.shown)
        << row.code << " with " << row.value;
  }
}

// Each "?" is a digit or a blank: the numerator is right-aligned in its places, the
// denominator left-aligned in its own; a whole number leaves the fraction's places blank.
TEST(DisplayRows, LongFractionDenominators) {
  ExpectRows({
      {kNineDigits, 0.5, "  1/2        "},
      {kNineDigits, -2.5, "-2  1/2        "},
      {kNineDigits, 0.333333333333, "  1/3        "},
      {kNineDigits, 0, "0             "},
      {kNineDigits, 7, "7             "},
      {"?/?????????", 0.1, "1/10       "},
      {kFiveDigits, 0.7071, "  7071/10000"},
  });
  // The application's own texts for a value whose closer fractions need eight or more
  // denominator digits (checked against the application in the public issue on the fraction
  // suite's padding): it stops at seven, and the unused places are blanks.
  ExpectRows({
      {"# ?" "?/?????????", 0.123251512342345, " 480894/3901729  "},
      {"# ?" "? / ?????????", 0.123251512342345, " 480894 / 3901729  "},
      {"\"s\"?" "?/?????????\"e\"", 0.123251512342345, "s480894/3901729  e"},
  });
  // Whatever the places, the fraction is the closest the denominators up to 9,999,999 give.
  for (double x : {3.14159265358979, 0.7071067811865, 1234567.891, -0.0001234}) {
    const std::string shown = NumberFormat::Compile(kNineDigits)->Render(CellValue::Number(x));
    const std::size_t slash = shown.find('/');
    ASSERT_NE(slash, std::string::npos) << shown;
    const std::size_t blank = shown.rfind(' ', slash);
    const double whole = std::atof(shown.substr(0, blank).c_str());
    const double numerator = std::atof(shown.substr(blank + 1, slash - blank - 1).c_str());
    const double denominator = std::atof(shown.substr(slash + 1).c_str());
    ASSERT_GT(denominator, 0) << shown;
    EXPECT_LT(denominator, 1e7) << shown;
    const double magnitude = std::fabs(whole) + numerator / denominator;
    EXPECT_NEAR(magnitude, std::fabs(x), 1e-12 * std::max(1.0, std::fabs(x))) << shown;
  }
}

// Text between the placeholders and the bar: the placeholders nearest to the bar still hold the
// numerator and the denominator (the application's texts, as reported with these codes in the
// public issues on the fraction suite).
TEST(DisplayRows, TextBesideTheFractionBar) {
  ExpectRows({
      {"# \"h\" ? \"a\" / \"b\" ?", 1.2, "1 h 1 a / b 5"},
      {"# \"h\" ? \"a\" / \"b\" ?", 1, "1            "},
  });
}

// A condition picks a section for any number it holds for, and the number keeps its sign
// there (-25 under "[<=-25]General" shows "-25" in the application's own table); a section
// without a condition that only negative numbers reach stands for negatives and drops it.
TEST(DisplayRows, NegativeNumbersUnderConditions) {
  ExpectRows({
      {"[<=-25]General;[>=25]General;General", -25, "-25"},
      {"[<-10]0.0;[<0]0.00;0", -5, "-5.00"},
      {"[<-10]0.0;[<0]0.00;0", -20, "-20.0"},
      {"[<-10]0.0;[<0]0.00;0", 3, "3"},
      {"[>100]0;0.0", -5, "-5.0"},
      {"[>100]0;[<-100]0;0.0", -500, "-500"},
      {"[>100]0;[<-100]0;0.0", -5, "-5.0"},
      {"[Red][<=100]0;[Blue][>100]0", -7, "-7"},
      {"[=50]General;000", 49, "049"},
      {"0;(0)", -5, "(5)"},
  });
  // The second section, without a condition, drops the sign when the first takes every number
  // from a bound of zero or below upwards, so that only negatives reach it (the application's
  // texts as its library authors reported them in the public issue on conditional formats).
  ExpectRows({
      {"[>=-1]0;0", -2, "2"},
      {"[>=1]0;0", -2, "-2"},
  });
}

// A negative section of literals alone shows them and no sign ("bar" for -1 under
// "foo";"bar";@ in the application's table).
TEST(DisplayRows, LiteralOnlyNegativeSections) {
  ExpectRows({
      {"\"foo\";\"bar\";@", -1, "bar"},
      {"\"foo\";\"bar\"", -1, "bar"},
      {"0;\"negative\"", -5, "negative"},
      {"0;\\N\\E\\G", -3, "NEG"},
      {"0;[Red]\"neg\";0", -4, "neg"},
      {"0;-", -4, "-"},
      {"0;;0", -4, ""},
      {"[<0]\"neg\";General", -5, "neg"},
  });
}

// Day, month and year as blank-separated numbers with a 12-hour time: "m" after "d" is the
// month, after "h" the minutes; AM/PM (in any case) makes the hours 1 to 12.
TEST(DisplayRows, BlankSeparatedDatesWithAmPm) {
  ExpectRows({
      {"d m yyyy h:mm AM/PM", 45000.75, "15 3 2023 6:00 PM"},
      {"dd mm yy hh:mm AM/PM", 45000.25, "15 03 23 06:00 AM"},
      {"m d yy h AM/PM", 45000.5, "3 15 23 12 PM"},
      {"m d yyyy h:mm AM/PM", 45000, "3 15 2023 12:00 AM"},
      {"yyyy mm dd h:mm:ss A/P", 45000.9999, "2023 03 15 11:59:51 P"},
      {"d m yyyy AM/PM", 45000.75, "15 3 2023 PM"},
      {"mm dd yyyy h:mm am/pm", 45000.625, "03 15 2023 3:00 PM"},  // any case shows capitals
  });
}

}  // namespace
}  // namespace orv::numfmt
