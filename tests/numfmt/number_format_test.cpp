// Rules of the engine the displayed-text tables do not reach.

#include <gtest/gtest.h>

#include <random>

#include "numfmt/number_format.h"

namespace orv::numfmt {
namespace {

constexpr double kDec8th2026 = 46364;  // Tuesday 8 December 2026

std::string Show(std::string_view code, double v, const RenderContext& ctx = {}) {
  return NumberFormat::Compile(code)->Render(CellValue::Number(v), ctx);
}

RenderContext In(const Locale& locale, DateSystem system = DateSystem::Date1900) {
  RenderContext ctx;
  ctx.locale = &locale;
  ctx.dateSystem = system;
  return ctx;
}

TEST(NumberFormatDates, PickerCompositionsShowAsTheApplicationDoes) {
  EXPECT_EQ(Show("dd-mm-yyyy", kDec8th2026), "08-12-2026");
  EXPECT_EQ(Show("dddd d mmmm", kDec8th2026), "Tuesday 8 December");
  EXPECT_EQ(Show("mmmm d,yyyy", kDec8th2026), "December 8,2026");
  EXPECT_EQ(Show("dd|dd|dd", kDec8th2026), "08|08|08");
  EXPECT_EQ(Show("yyyy.mm.dd", kDec8th2026), "2026.12.08");
  EXPECT_EQ(Show("dd mm yyyy", kDec8th2026), "08 12 2026");
  EXPECT_EQ(Show("ddd/mmm/yy", kDec8th2026), "Tue/Dec/26");
  EXPECT_EQ(Show("m,d,yy", kDec8th2026), "12,8,26");
  // Text dates: the apostrophe the text mode writes is shown in front of the date.
  EXPECT_EQ(Show("'dd-mm-yyyy", kDec8th2026), "'08-12-2026");
  EXPECT_EQ(Show("'mmmm d,yyyy", kDec8th2026 + 0.75), "'December 8,2026");
}

TEST(NumberFormatDates, SerialsAroundTheFictitiousLeapDayAndTheEnds) {
  EXPECT_EQ(Show("yyyy-mm-dd ddd", 0), "1900-01-00 Sat");
  EXPECT_EQ(Show("yyyy-mm-dd ddd", 1), "1900-01-01 Sun");
  EXPECT_EQ(Show("yyyy-mm-dd ddd", 59), "1900-02-28 Tue");
  EXPECT_EQ(Show("yyyy-mm-dd ddd", 60), "1900-02-29 Wed");
  EXPECT_EQ(Show("yyyy-mm-dd ddd", 61), "1900-03-01 Thu");
  EXPECT_EQ(Show("yyyy-mm-dd", 2958465.9999), "9999-12-31");
  for (double v : {-1.0, -0.5, 2958466.0, 1e300}) {
    const std::string text = Show("dd-mm-yyyy", v);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find_first_not_of('#'), std::string::npos) << v << " -> " << text;
  }
  EXPECT_EQ(DateToSerial(1900, 1, 1), 1);
  EXPECT_EQ(DateToSerial(1900, 2, 28), 59);
  EXPECT_EQ(DateToSerial(1900, 2, 29), 60);
  EXPECT_EQ(DateToSerial(1900, 3, 1), 61);
  EXPECT_EQ(DateToSerial(2026, 12, 8), kDec8th2026);
  EXPECT_EQ(DateToSerial(9999, 12, 31), 2958465);
}

TEST(NumberFormatDates, Date1904SystemCountsFromTheSecondOfJanuary1904) {
  const RenderContext ctx = In(Locale::EnglishUS(), DateSystem::Date1904);
  EXPECT_EQ(Show("yyyy-mm-dd ddd", 0, ctx), "1904-01-01 Fri");
  EXPECT_EQ(Show("yyyy-mm-dd", 1, ctx), "1904-01-02");
  EXPECT_EQ(Show("dd-mm-yyyy", kDec8th2026 - 1462, ctx), "08-12-2026");
  EXPECT_EQ(DateToSerial(1904, 1, 1, DateSystem::Date1904), 0);
  EXPECT_EQ(DateToSerial(2026, 12, 8, DateSystem::Date1904), kDec8th2026 - 1462);
  EXPECT_EQ(Show("dd-mm-yyyy", 2957004, ctx).find_first_not_of('#'), std::string::npos);
}

TEST(NumberFormatDates, TimesRoundToTheShownPrecisionBeforeCarrying) {
  const double almostMidnight = kDec8th2026 + 0.999999;  // 23:59:59.91
  EXPECT_EQ(Show("dd-mm-yyyy hh:mm:ss", almostMidnight), "09-12-2026 00:00:00");
  EXPECT_EQ(Show("hh:mm:ss.00", almostMidnight), "23:59:59.91");
  EXPECT_EQ(Show("h:mm AM/PM", 0.5), "12:00 PM");
  EXPECT_EQ(Show("h:mm AM/PM", 0), "12:00 AM");
  EXPECT_EQ(Show("[h]:mm", 1.5), "36:00");
  EXPECT_EQ(Show("[mm]:ss", 1.0 / 24), "60:00");
}

TEST(NumberFormatLocale, ShortDateAndSeparatorsFollowTheLocale) {
  const Locale gb = *Locale::FromName("en_GB");
  const Locale de = *Locale::FromName("de_DE");
  EXPECT_EQ(BuiltinFormatCode(14), "m/d/yyyy");
  EXPECT_EQ(BuiltinFormatCode(14, gb), "dd/mm/yyyy");
  EXPECT_EQ(BuiltinFormatCode(14, de), "dd.mm.yyyy");
  EXPECT_EQ(BuiltinFormatCode(22, de), "dd.mm.yyyy hh:mm");
  EXPECT_EQ(Show(BuiltinFormatCode(14), kDec8th2026), "12/8/2026");
  EXPECT_EQ(Show(BuiltinFormatCode(14, gb), kDec8th2026, In(gb)), "08/12/2026");
  EXPECT_EQ(Show(BuiltinFormatCode(14, de), kDec8th2026, In(de)), "08.12.2026");
  // An unescaped '/' in a date is the locale's date separator; an escaped one is not.
  EXPECT_EQ(Show("dd/mm/yyyy", kDec8th2026, In(de)), "08.12.2026");
  EXPECT_EQ(Show("dd\\/mm\\/yyyy", kDec8th2026, In(de)), "08/12/2026");
  EXPECT_EQ(Show("dddd d mmmm", kDec8th2026, In(de)), "Dienstag 8 Dezember");
  EXPECT_EQ(Show("#,##0.00", 1234567.891, In(de)), "1.234.567,89");
  // The ribbon's long date and time codes show the locale's own.
  EXPECT_EQ(Show("[$-F800]dddd, mmmm dd, yyyy", kDec8th2026), "Tuesday, December 8, 2026");
  EXPECT_EQ(Show("[$-F800]dddd, mmmm dd, yyyy", kDec8th2026, In(de)), "Dienstag, 8. Dezember 2026");
  EXPECT_EQ(Show("[$-F400]h:mm:ss AM/PM", 0.75, In(de)), "18:00:00");
  EXPECT_EQ(Show("[$-F400]h:mm:ss AM/PM", 0.75), "6:00:00 PM");
  EXPECT_EQ(Show("[$-F800]dddd", -1).find_first_not_of('#'), std::string::npos);
  EXPECT_EQ(Show("General", -0.5, In(de)), "-0,5");
}

TEST(NumberFormatCodes, RefusedCodesThrowFormatError) {
  for (const char* code : {"\"abc", "0;0;0;0;0", "[Foo]0", "[0", "[]0", "0\\", "0_", "0*",
                           "[<abc]0", "[>=]0", "[Color57]0", "dd\"-mm"}) {
    EXPECT_THROW(NumberFormat::Compile(code), FormatError) << code;
  }
  try {
    NumberFormat::Compile("[Foo]0");
  } catch (const FormatError& e) {
    EXPECT_NE(std::string(e.what()).find("[Foo]0"), std::string::npos) << e.what();
  }
  for (const char* code : {"", "General", ";;;", "[Color56]0", "[>=100][Red]0;0", "0;-0;;@"}) {
    EXPECT_NO_THROW(NumberFormat::Compile(code)) << code;
  }
  EXPECT_EQ(Show("", 1.5), "1.5");
}

TEST(NumberFormatCodes, BrokenUtf8NeverHidesTheQuoteOrBracketAfterIt) {
  // A lead byte without its continuation bytes is one character: the quote after it still
  // opens or closes a text (a fuzzer finding: the lexer once swallowed it and looped forever).
  const std::string finding("\"Thitest\"es_En\x86\x1b\xff\xf9!\t\xc0\"Thitest\"es_ES000S000");
  EXPECT_NO_THROW((void)NumberFormat::Compile(finding)->Render(CellValue::Number(1)));
  EXPECT_EQ(Show("\xc0\"x\"0", 5), "\xc0x5");
  EXPECT_EQ(Show("\xe2[Red]0", 5), "\xe2" "5");
  for (const char* code : {"0_\xc3", "0\\\xe2", "0*\xf0"}) {
    EXPECT_NO_THROW((void)NumberFormat::Compile(code)->Render(CellValue::Number(1))) << code;
  }
}

TEST(NumberFormatCodes, FuzzerFindingsInFractionsShowSafely) {
  // A long fixed denominator after a long literal: the text pool grows while it is read.
  EXPECT_EQ(Show("\"abcdefghijklmnopqrstuvwxyz\" # ?/10000000000000000000000000000000", 1.5)
                .substr(0, 29),
            "abcdefghijklmnopqrstuvwxyz 1 ");
  // Percent signs scale past the range of a double.
  EXPECT_EQ(Show("# ?/?%%%%%%%%%%%%%%%%%%%%%%%%", 1e300), "###########");
}

TEST(NumberFormatCodes, AnyInputCompilesOrIsRefusedAndRendersWithoutCrashing) {
  // Pieces of the code language, shuffled: every result is a code or a FormatError.
  const std::vector<std::string> pieces = {
      "0", "#", "?", ".", ",", "%", "E+", "e-", "/", "@", ";", "\"", "\\", "_", "*", "[", "]",
      "[Red]", "[>=5]", "[<-1]", "[$\xe2\x82\xac-407]", "[h]", "[mm]", "d", "mm", "yyyy", "h",
      "ss", ".000", "AM/PM", "A/P", "General", "b2", "e", "g", "'", " ", "\xe2\x98\x83", "9", "/16",
      "[$-411]", "[$-ja-JP-x-gannen]", "[$-409]", "[$-de-DE,1]", "[$-F800]", "[$-x-systime]",
      "[DBNum1]", "ggg", "ee"};
  std::mt19937 rng(12345);
  int compiled = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string code;
    const int n = static_cast<int>(rng() % 12);
    for (int k = 0; k < n; ++k) code += pieces[rng() % pieces.size()];
    try {
      const auto f = NumberFormat::Compile(code);
      ++compiled;
      for (double v : {0.0, -1.5, 12345.678, 1e-300, -1e300, 2958466.0, 0.999999999}) {
        (void)f->Render(CellValue::Number(v));
      }
      (void)f->Render(CellValue::Text("x"));
    } catch (const FormatError&) {
    }
  }
  EXPECT_GT(compiled, 1000);
}

TEST(NumberFormatNumbers, SectionsPickTheirValuesAndTheNegativeOneDropsTheSign) {
  const char* code = "0.0;(0.0);\"zero\";\"text:\"@";
  EXPECT_EQ(Show(code, 5), "5.0");
  EXPECT_EQ(Show(code, -5), "(5.0)");
  EXPECT_EQ(Show(code, 0), "zero");
  EXPECT_EQ(NumberFormat::Compile(code)->Render(CellValue::Text("a")), "text:a");
  EXPECT_EQ(Show("0;;0", -5), "");
  EXPECT_EQ(Show("0;@", -5), "-5");
  EXPECT_EQ(Show("[>=100]\"big\" 0;\"small\" 0", 250), "big 250");
  EXPECT_EQ(Show("[>=100]\"big\" 0;\"small\" 0", -3), "-small 3");  // the sign leads the section
}

TEST(NumberFormatNumbers, RoundingWorksOnTheFifteenDigitsTheApplicationKeeps) {
  EXPECT_EQ(Show("0", 0.5), "1");
  EXPECT_EQ(Show("0", 2.5), "3");
  EXPECT_EQ(Show("0", -2.5), "-3");
  EXPECT_EQ(Show("0", -0.4), "-0");
  EXPECT_EQ(Show("0.00", 2.675), "2.68");
  EXPECT_EQ(Show("0.00", 1.005), "1.01");
  EXPECT_EQ(Show("0", 1234567890123456789.0), "1234567890123460000");
  EXPECT_EQ(Show("0.00E+00", 9.999), "1.00E+01");
  EXPECT_EQ(Show("0.0%", 0.1234), "12.3%");
  EXPECT_EQ(Show("#,##0,\"K\"", 1234567), "1,235K");
  EXPECT_EQ(Show("General", 99999999999.5), "1E+11");
}

TEST(NumberFormatNumbers, FractionsOfWholeNumbersShowBlanks) {
  EXPECT_EQ(Show("# ?/?", 0), "0    ");
  EXPECT_EQ(Show("# ?/?", 0.999), "1    ");
  EXPECT_EQ(Show("# ?/?", 0.5), " 1/2");
  EXPECT_EQ(Show("# ?/16", 2.03), "2     ");
  EXPECT_EQ(Show("?/?", 0.5), "1/2");
}

TEST(NumberFormatValues, NonNumbersShowAsTheApplicationShowsThem) {
  const auto f = NumberFormat::Compile("0.00;-0.00;0.00");
  EXPECT_EQ(f->Render(CellValue::Boolean(true)), "TRUE");
  EXPECT_EQ(f->Render(CellValue::Boolean(false)), "FALSE");
  EXPECT_EQ(f->Render(CellValue::Error("#DIV/0!")), "#DIV/0!");
  EXPECT_EQ(f->Render(CellValue::Empty()), "");
  EXPECT_EQ(f->Render(CellValue::Text("08-12-2026")), "08-12-2026");
  EXPECT_EQ(NumberFormat::Compile("\"<\"@\">\"")->Render(CellValue::Text("a")), "<a>");
  std::string out = "kept:";
  f->RenderTo(CellValue::Number(2), {}, out);
  EXPECT_EQ(out, "kept:2.00");
}

TEST(NumberFormatCache, CompilesEachCodeOnceAndRemembersRefusals) {
  FormatCache cache;
  const NumberFormat& a = cache.Get("dd-mm-yyyy");
  cache.Get("General");
  EXPECT_EQ(&cache.Get("dd-mm-yyyy"), &a);
  EXPECT_TRUE(a.IsDateFormat());
  EXPECT_FALSE(cache.Get("General").IsDateFormat());
  EXPECT_THROW(cache.Get("[Foo]"), FormatError);
  EXPECT_THROW(cache.Get("[Foo]"), FormatError);
  EXPECT_EQ(a.Code(), "dd-mm-yyyy");
}

}  // namespace
}  // namespace orv::numfmt
