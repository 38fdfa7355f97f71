// Codes found in workbooks in the wild, with the text the application displays for them.

#include <gtest/gtest.h>

#include <vector>

#include "numfmt/number_format.h"

namespace orv::numfmt {
namespace {

constexpr double kAfternoon = 46364.5625;  // Tuesday 8 December 2026, 13:30

struct Shown {
  CellValue value;
  const char* text;
};

struct Case {
  const char* code;
  std::vector<Shown> shown;
};

CellValue N(double v) { return CellValue::Number(v); }
CellValue T(const char* s) { return CellValue::Text(s); }

void ExpectAll(const std::vector<Case>& cases, const RenderContext& ctx = {}) {
  for (const Case& c : cases) {
    std::shared_ptr<const NumberFormat> f;
    ASSERT_NO_THROW(f = NumberFormat::Compile(c.code)) << c.code;
    for (const Shown& s : c.shown) {
      const std::string value = s.value.kind == CellValue::Kind::Text
                                    ? std::string(s.value.text)
                                    : std::to_string(s.value.number);
      EXPECT_EQ(f->Render(s.value, ctx), s.text) << c.code << " with " << value;
    }
  }
}

RenderContext In(const Locale& locale) {
  RenderContext ctx;
  ctx.locale = &locale;
  return ctx;
}

TEST(RealWorldCodes, AccountingFormatsPadWithBlanksAndIgnoreTheFill) {
  ExpectAll({
      {R"(_("$"* #,##0.00_);_("$"* \(#,##0.00\);_("$"* "-"??_);_(@_))",
       {{N(1234.5), " $1,234.50 "}, {N(-1234.5), " $(1,234.50)"}, {N(0), " $-   "},
        {N(0.001), " $0.00 "}, {T("n/a"), " n/a "}}},
      {R"(_-* #,##0.00\ _€_-;\-* #,##0.00\ _€_-;_-* "-"??\ _€_-;_-@_-)",
       {{N(1234.5), " 1,234.50   "}, {N(-1234.5), "-1,234.50   "}, {N(0), " -     "},
        {T("n/a"), " n/a "}}},
      {R"(_(* #,##0_);_(* \(#,##0\);_(* "-"_);_(@_))", {{N(-42), " (42)"}, {N(0), " - "}}},
      {"#,##0.00_ ;[Red]\\-#,##0.00\\ ", {{N(-1234.5), "-1,234.50 "}, {N(7), "7.00 "}}},
      {"[$$-409]#,##0.00", {{N(-1234.5), "-$1,234.50"}}},
      {"#,##0.00 [$\u20ac-1]", {{N(1234.5), "1,234.50 \u20ac"}, {N(-2), "-2.00 \u20ac"}}},
      {"[$\u00a3-809]#,##0.00;[Red]-[$\u00a3-809]#,##0.00", {{N(-12.345), "-\u00a312.35"}}},
      {"[$\u00a5-411]#,##0", {{N(1234.5), "\u00a51,235"}}},
      {"@*-", {{T("abc"), "abc"}}},
  });
}

TEST(RealWorldCodes, LocaleTaggedDatesShowTheTaggedLanguagesNames) {
  const std::vector<Case> english = {
      {"[$-409]mmmm d, yyyy;@", {{N(kAfternoon), "December 8, 2026"}, {T("tbd"), "tbd"}}},
      {"[$-en-US]d-mmm-yy;@", {{N(kAfternoon), "8-Dec-26"}}},
      {"[$-409]h:mm:ss AM/PM;@", {{N(kAfternoon), "1:30:00 PM"}}},
      {"[$-409]dddd, mmmm d, yyyy h:mm AM/PM",
       {{N(kAfternoon), "Tuesday, December 8, 2026 1:30 PM"}}},
  };
  ExpectAll(english);
  // The tag, not the user's locale, names months and days: a German user sees English names.
  const Locale de = *Locale::FromName("de_DE");
  ExpectAll(english, In(de));
  ExpectAll({{"[$-407]dddd, d. mmmm yyyy", {{N(kAfternoon), "Dienstag, 8. Dezember 2026"}}},
             {"[$-C07]mmmm", {{N(kAfternoon), "Dezember"}}},
             {"[$-fr-FR]mmmm", {{N(kAfternoon), "d\u00e9cembre"}}},
             {"[$-de-DE,1]mmmm", {{N(kAfternoon), "Dezember"}}},
             {"[$-41F]mmmm", {{N(kAfternoon), "Aral\u0131k"}}},
             // A tag naming no language (the user's default) keeps the user's names.
             {"[$-400]mmmm", {{N(kAfternoon), "December"}}}});
  // Separators still follow the user's locale.
  ExpectAll({{"m/d/yyyy;@", {{N(kAfternoon), "12.8.2026"}}},
             {"[$-809]dd/mm/yyyy;@", {{N(kAfternoon), "08.12.2026"}}}},
            In(de));
  ExpectAll({{"m/d/yyyy;@", {{N(kAfternoon), "12/8/2026"}}},
             {"[$-809]dd/mm/yyyy;@", {{N(kAfternoon), "08/12/2026"}}}});
}

TEST(RealWorldCodes, SystemLongDateAndTimeTagsShowTheUsersOwn) {
  const std::vector<Case> cases = {
      {"[$-F800]dddd\\,\\ mmmm\\ dd\\,\\ yyyy", {{N(kAfternoon), "Tuesday, December 8, 2026"}}},
      {"[$-x-sysdate]dddd, mmmm dd, yyyy", {{N(kAfternoon), "Tuesday, December 8, 2026"}}},
      {"[$-x-systime]h:mm:ss AM/PM", {{N(kAfternoon), "1:30:00 PM"}}},
  };
  ExpectAll(cases);
  const Locale gb = *Locale::FromName("en_GB");
  ExpectAll({{"[$-x-sysdate]dddd, mmmm dd, yyyy", {{N(kAfternoon), "08 December 2026"}}},
             {"[$-x-systime]h:mm:ss AM/PM", {{N(kAfternoon), "13:30:00"}}}},
            In(gb));
}

TEST(RealWorldCodes, EastAsianCodesNeverFailAndJapaneseErasAreCounted) {
  ExpectAll({
      {"yyyy\"\u5e74\"m\"\u6708\"d\"\u65e5\"", {{N(kAfternoon), "2026\u5e7412\u67088\u65e5"}}},
      // Native numerals are not drawn: [DBNumN] keeps Western digits.
      {"[DBNum1][$-804]yyyy\"\u5e74\"m\"\u6708\"d\"\u65e5\"",
       {{N(kAfternoon), "2026\u5e7412\u67088\u65e5"}}},
      {"[DBNum3][$-411]0", {{N(12), "12"}}},
      {"\u4e0a\u5348/\u4e0b\u5348h\"\u65f6\"mm\"\u5206\"",
       {{N(0.75), "\u4e0b\u53486\u65f600\u5206"}}},
      // Reiwa began on 1 May 2019; "gannen" names an era's first year.
      {"[$-ja-JP-x-gannen]ggge\"\u5e74\"m\"\u6708\"d\"\u65e5\"",
       {{N(kAfternoon), "\u4ee4\u548c8\u5e7412\u67088\u65e5"},
        {N(43586), "\u4ee4\u548c\u5143\u5e745\u67081\u65e5"},
        {N(43585), "\u5e73\u621031\u5e744\u670830\u65e5"}}},
      {"[$-411]gge", {{N(43586), "\u4ee41"}, {N(32515), "\u662d64"}}},
      {"[$-411]gee.mm.dd", {{N(32516), "H01.01.08"}, {N(1), "M33.01.01"}}},
      // Without a Japanese tag there is no era: "e" is the year and "g" shows nothing.
      {"ggge", {{N(kAfternoon), "2026"}}},
  });
}

TEST(RealWorldCodes, ElapsedTimesAndFractionsOfSeconds) {
  ExpectAll({
      {"[h]:mm:ss", {{N(1.5), "36:00:00"}, {N(0.0001), "0:00:09"}, {N(2.75), "66:00:00"}}},
      {"mm:ss.0", {{N(0.00123), "01:46.3"}, {N(0.5), "00:00.0"}}},
      {"[mm]:ss", {{N(0.05), "72:00"}}},
      {"[ss]", {{N(0.01), "864"}}},
      {"h:mm;@", {{N(0.75), "18:00"}, {T("late"), "late"}}},
  });
}

TEST(RealWorldCodes, NumbersScaledPercentScientificAndPadded) {
  ExpectAll({
      {"0.00E+00", {{N(12345), "1.23E+04"}, {N(0.00012), "1.20E-04"}, {N(0), "0.00E+00"}}},
      {"##0.0E+0", {{N(12345), "12.3E+3"}}},
      {"#,##0,,\"M\"", {{N(123456789), "123M"}, {N(500000), "1M"}, {N(0), "0M"}}},
      {"[>=1000000]0.0,,\"M\";[>=1000]0.0,\"K\";0",
       {{N(1234567), "1.2M"}, {N(12345), "12.3K"}, {N(12), "12"}}},
      {"0%", {{N(0.123), "12%"}, {N(-0.5), "-50%"}, {N(1), "100%"}}},
      {"[<=9999999]###-####;(###) ###-####",
       {{N(5551234), "555-1234"}, {N(2125551234), "(212) 555-1234"}}},
      {"00000", {{N(123), "00123"}, {N(1234567), "1234567"}, {N(-5), "-00005"}}},
      {"# ?/?", {{N(1.25), "1 1/4"}, {N(-2.5), "-2 1/2"}}},
      {"[=1]\"one\";[=2]\"two\";0", {{N(1), "one"}, {N(3), "3"}}},
  });
}

TEST(RealWorldCodes, TextAndEmptySections) {
  ExpectAll({
      {"@", {{N(12.5), "12.5"}, {T("abc"), "abc"}}},
      {";;;", {{N(1), ""}, {N(-1), ""}, {N(0), ""}, {T("abc"), ""}}},
      {"0;-0;0;\"text: \"@", {{N(1), "1"}, {T("abc"), "text: abc"}}},
      {"0.00;-0.00;0.00;\"text\"", {{T("abc"), "text"}}},
      {"General;-General;\"zero\"", {{N(1.5), "1.5"}, {N(-1.5), "-1.5"}, {N(0), "zero"}}},
      {"[Blue]General", {{N(-5), "-5"}, {T("x"), "x"}}},
  });
}

TEST(RealWorldCodes, LettersThatAreNotCodesShowAsWritten) {
  ExpectAll({
      // There is no week-number code: quoted or not, "w" is a literal.
      {"\"Week \"ww", {{N(kAfternoon), "Week ww"}}},
      {"\"Week \"ww yyyy", {{N(kAfternoon), "Week ww 2026"}}},
      {"dddd", {{N(kAfternoon), "Tuesday"}}},
      {"mmmmm", {{N(kAfternoon), "D"}}},
      {"yyyy-mm-ddThh:mm:ss", {{N(kAfternoon), "2026-12-08T13:30:00"}}},
      {"yyyy-mm-dd\"T\"hh:mm:ss", {{N(kAfternoon), "2026-12-08T13:30:00"}}},
  });
}

TEST(RealWorldCodes, IsDateFormatForTheCodesInTheWild) {
  for (const char* code :
       {"[$-409]mmmm d, yyyy;@", "[$-en-US]d-mmm-yy;@", "[$-F800]dddd\\,\\ mmmm\\ dd\\,\\ yyyy",
        "[$-x-sysdate]dddd, mmmm dd, yyyy", "[$-x-systime]h:mm:ss AM/PM", "m/d/yyyy;@",
        "[$-809]dd/mm/yyyy;@", "yyyy\"\u5e74\"m\"\u6708\"d\"\u65e5\"",
        "[DBNum1][$-804]yyyy\"\u5e74\"m\"\u6708\"d\"\u65e5\"", "[h]:mm:ss", "mm:ss.0", "dddd",
        "mmmmm", "yyyy-mm-ddThh:mm:ss", "[$-ja-JP-x-gannen]ggge\"\u5e74\"m\"\u6708\"d\"\u65e5\"",
        "h:mm;@", "\"Week \"ww yyyy"}) {
    EXPECT_TRUE(NumberFormat::Compile(code)->IsDateFormat()) << code;
  }
  for (const char* code :
       {R"(_("$"* #,##0.00_);_("$"* \(#,##0.00\);_("$"* "-"??_);_(@_))", "0.00E+00",
        "#,##0,,\"M\"", "0%", "#,##0.00 [$\u20ac-1]", "[<=9999999]###-####;(###) ###-####", "00000",
        "@", ";;;", "General;-General;\"zero\"", "\"Week \"ww", "[$-409]#,##0.00", "[Red]0.00",
        "\"d\"0"}) {
    EXPECT_FALSE(NumberFormat::Compile(code)->IsDateFormat()) << code;
  }
}

}  // namespace
}  // namespace orv::numfmt
