// LibreOffice's day-of-week keywords read as the codes the other application writes, and
// what a code keeps as it is.

#include <gtest/gtest.h>

#include "host/libreoffice/office_format_code.h"
#include "numfmt/number_format.h"

namespace orv::host {
namespace {

TEST(OfficeFormatCode, DayNameKeywords) {
  EXPECT_EQ(ExcelFormOfOfficeCode("NN"), "ddd");
  EXPECT_EQ(ExcelFormOfOfficeCode("NNN"), "dddd");
  EXPECT_EQ(ExcelFormOfOfficeCode("NNNNMMMM D, YYYY"), "dddd, MMMM D, YYYY");
  EXPECT_EQ(ExcelFormOfOfficeCode("nn dd/mm/yyyy"), "ddd dd/mm/yyyy");
  EXPECT_EQ(ExcelFormOfOfficeCode("NNNNNN"), "dddd, ");  // runs past four count as four
  EXPECT_EQ(ExcelFormOfOfficeCode("N"), "N");            // a single N is a literal
}

TEST(OfficeFormatCode, QuotedEscapedAndBracketedPartsUntouched) {
  EXPECT_EQ(ExcelFormOfOfficeCode(R"("NN "NN)"), R"("NN "ddd)");
  EXPECT_EQ(ExcelFormOfOfficeCode(R"(\NNNN)"), R"(\Ndddd)");  // \N is a literal N
  EXPECT_EQ(ExcelFormOfOfficeCode("[NatNum1]NN"), "[NatNum1]ddd");
  EXPECT_EQ(ExcelFormOfOfficeCode("[$-409]MM/DD/YYYY"), "[$-409]MM/DD/YYYY");
  EXPECT_EQ(ExcelFormOfOfficeCode(R"(#,##0.00 "Nm";[RED]-0)"), R"(#,##0.00 "Nm";[RED]-0)");
  // Unterminated parts run to the end.
  EXPECT_EQ(ExcelFormOfOfficeCode(R"(yyyy "NN)"), R"(yyyy "NN)");
  EXPECT_EQ(ExcelFormOfOfficeCode("[NN"), "[NN");
  EXPECT_EQ(ExcelFormOfOfficeCode("NN\\"), "ddd\\");
  EXPECT_EQ(ExcelFormOfOfficeCode(""), "");
}

TEST(OfficeFormatCode, WhichCodesShowADayOfTheCalendar) {
  for (const char* code : {"m/d/yyyy", "dd-mm-yy", "mmmm d, yyyy", "ddd", "yyyy", "MMM-YY",
                           "yyyy-mm-dd hh:mm", "[$-409]mmmm", "h:mm \"on\" d"}) {
    EXPECT_TRUE(ShowsCalendarDay(code)) << code;
  }
  for (const char* code : {"h:mm AM/PM", "[h]:mm:ss", "mm:ss", "hh:mm:ss.00", "General", "0.00",
                           "\"day\" 0", "\\d 0", "[$-F400]h:mm", "[d]", "0 \"yr"}) {
    EXPECT_FALSE(ShowsCalendarDay(code)) << code;
  }
}

// The translated codes render as the office shows them (en-US names).
TEST(OfficeFormatCode, TranslatedCodesRenderTheDayNames) {
  numfmt::FormatCache cache;
  const numfmt::Locale& locale = numfmt::Locale::EnglishUS();
  numfmt::RenderContext context;
  context.locale = &locale;
  const auto render = [&](const char* officeCode) {
    std::string text;
    cache.Get(ExcelFormOfOfficeCode(officeCode))
        .RenderTo(numfmt::CellValue::Number(45000), context, text);
    return text;
  };
  EXPECT_EQ(render("NNNNMMMM D, YYYY"), "Wednesday, March 15, 2023");
  EXPECT_EQ(render("NN DD.MM.YY"), "Wed 15.03.23");
  EXPECT_EQ(render("NNN"), "Wednesday");
}

}  // namespace
}  // namespace orv::host
