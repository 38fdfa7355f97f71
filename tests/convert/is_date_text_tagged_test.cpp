// Texts shown under a locale-tagged format read back as dates with the names of the language
// the tag named, whatever the user's own language is.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "convert/is_date_text.h"
#include "numfmt/number_format.h"

namespace orv::convert {
namespace {

using numfmt::CellValue;
using numfmt::Locale;
using numfmt::NumberFormat;

constexpr double kWednesday = 45000.5729166667;  // 15 March 2023, 13:45

// Every language tag of tests/data/numfmt/locale_tags.tsv that names a language, neutral ids
// (one or two digits) among them.
const char* const kTags[] = {
    "402", "2",   "403", "404", "C04", "405", "406", "407", "7",   "C07", "408", "40A", "C0A",
    "2C0A", "A",  "40B", "40C", "140C", "C",  "40D", "40E", "40F", "410", "411", "412", "413",
    "813", "414", "415", "416", "816", "418", "419", "19",  "FC19", "41A", "41B", "41C", "41D",
    "1D",  "41E", "1E",  "41F", "420", "421", "422", "FC22", "423", "FC23", "424", "425", "426",
    "427", "429", "42A", "42B", "42C", "42D", "42F", "437", "438", "439", "43F", "444", "449",
    "44E", "44F", "457", "81A", "82C", "843", "1",   "401", "804", "4",   "1004", "1409", "809"};

// The shapes the platform reads a named month in: day, month and year in the order of the
// user's dates or with the month first, the weekday in front.
const char* const kShapes[] = {"d mmmm yyyy", "mmmm d, yyyy", "d mmm yyyy", "dddd, d mmmm yyyy",
                               "dddd d mmmm yyyy h:mm"};

TEST(IsDateTextTagged, EveryShippedLanguageReadsBackForUsersOfOtherLanguages) {
  for (const char* user : {"en_US", "fr_FR", "de_DE"}) {
    const Locale locale = *Locale::FromName(user);
    const DateTextReader reader(locale, 2023);
    numfmt::RenderContext ctx;
    ctx.locale = &locale;
    for (const char* tag : kTags) {
      for (const char* shape : kShapes) {
        const std::string code = std::string("[$-") + tag + "]" + shape;
        const auto format = NumberFormat::Compile(code);
        const std::string text = format->Render(CellValue::Number(kWednesday), ctx);
        // A neutral id (a language without a region) names no locale: the user's names show.
        const bool neutral = std::string_view(tag).size() <= 2;
        ASSERT_EQ(format->TaggedNames() == nullptr, neutral) << code;
        EXPECT_TRUE(reader.IsDate(text, format->TaggedNames()))
            << user << " reading " << code << ": " << text;
      }
    }
  }
}

TEST(IsDateTextTagged, ATaggedTextReadsToTheDayItShows) {
  const Locale fr = *Locale::FromName("fr_FR");
  const DateTextReader reader(fr, 2023);
  const auto german = NumberFormat::Compile("[$-407]d mmmm yyyy");
  // Without the format's names a French user's platform does not know "M\u00e4rz".
  EXPECT_FALSE(reader.IsDate("15 M\u00e4rz 2023"));
  EXPECT_TRUE(reader.IsDate("15 M\u00e4rz 2023", german->TaggedNames()));
  const auto bulgarian = NumberFormat::Compile("[$-402]d mmmm yyyy");
  const std::string text = bulgarian->Render(CellValue::Number(kWednesday));
  EXPECT_FALSE(reader.IsDate(text));
  EXPECT_TRUE(reader.IsDate(text, bulgarian->TaggedNames()));
  // The names of one language do not leak into the reading of another's cells.
  EXPECT_FALSE(reader.IsDate(text, german->TaggedNames()));
  EXPECT_FALSE(reader.IsDate("15 Vendredi 2023", german->TaggedNames()));
}

// Languages that write the day with a dot before the month's name ("15. M\u00e4rz 2023") read so
// for users whose own dot separates hours from minutes; the dot stays a time separator elsewhere.
TEST(IsDateTextTagged, ADotAfterTheDayBeforeAMonthNameMarksTheDay) {
  const Locale us = *Locale::FromName("en_US");
  const DateTextReader reader(us, 2023);
  numfmt::RenderContext ctx;
  ctx.locale = &us;
  for (const char* code : {"[$-407]dddd, d. mmmm yyyy", "[$-407]d. mmm yyyy", "[$-407]ddd, d. mmmm yyyy",
                           "[$-C07]d. mmmm yyyy", "[$-406]d. mmmm yyyy", "[$-414]d. mmmm yyyy"}) {
    const auto format = NumberFormat::Compile(code);
    const std::string text = format->Render(CellValue::Number(kWednesday), ctx);
    EXPECT_TRUE(reader.IsDate(text, format->TaggedNames())) << code << ": " << text;
  }
  const auto german = NumberFormat::Compile("[$-407]d. mmmm yyyy");
  const auto* names = german->TaggedNames();
  EXPECT_FALSE(reader.IsDate("15. M\u00e4rz 2023"));  // without the format's names
  EXPECT_FALSE(reader.IsDate("15. 3 2023", names));     // a number after the dot: no day mark
  EXPECT_FALSE(reader.IsDate("M\u00e4rz. 15 2023", names));
  for (const char* time : {"1.5", "10.30 AM", "8.15.30"})  // the dot keeps its reading
    EXPECT_EQ(reader.IsDate(time, names), reader.IsDate(time)) << time;
}

}  // namespace
}  // namespace orv::convert
