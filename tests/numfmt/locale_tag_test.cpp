// Locale tags: the names, digits and calendars a "[$-...]" tag asks for, over the table of
// tests/data/numfmt/locale_tags.tsv (every row's source column says where its text comes from).

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "numfmt/locale_tag.h"
#include "numfmt/number_format.h"

namespace orv::numfmt {
namespace {

constexpr double kWednesday = 45000.5729166667;  // 15 March 2023, 13:45

struct Row {
  int line;
  double value;
  std::string code, expected;
};

std::vector<Row> ReadLocaleTable() {
  std::ifstream in(std::string(ORV_TEST_DATA_DIR) + "/numfmt/locale_tags.tsv");
  EXPECT_TRUE(in) << "missing locale_tags.tsv";
  std::vector<Row> rows;
  std::string line;
  std::getline(in, line);  // header
  for (int n = 2; std::getline(in, line); ++n) {
    std::vector<std::string> cols;
    size_t start = 0;
    for (size_t i = 0; i <= line.size(); ++i) {
      if (i == line.size() || line[i] == '\t') {
        cols.push_back(line.substr(start, i - start));
        start = i + 1;
      }
    }
    if (cols.size() < 3) continue;
    rows.push_back({n, std::stod(cols[0]), cols[1], cols[2]});
  }
  return rows;
}

std::string Show(std::string_view code, double v, const Locale& user = Locale::EnglishUS()) {
  RenderContext ctx;
  ctx.locale = &user;
  return NumberFormat::Compile(code)->Render(CellValue::Number(v), ctx);
}

TEST(LocaleTags, EveryRowOfTheTableShowsTheTaggedLanguage) {
  const std::vector<Row> rows = ReadLocaleTable();
  std::set<std::string> languages;
  for (const Row& r : rows) {
    EXPECT_EQ(Show(r.code, r.value), r.expected) << "locale_tags.tsv:" << r.line << " " << r.code;
    const auto f = NumberFormat::Compile(r.code);
    if (f->TaggedNames() != nullptr) languages.insert(f->TaggedNames()->name);
  }
  EXPECT_GE(rows.size(), 100u);
  EXPECT_GE(languages.size(), 60u);  // distinct languages and regions the table reaches
}

TEST(LocaleTags, TheTagNotTheUserChoosesTheNames) {
  const Locale fr = *Locale::FromName("fr_FR");
  EXPECT_EQ(Show("[$-407]mmmm", kWednesday, fr), "M\u00e4rz");
  EXPECT_EQ(Show("[$-402]mmmm", kWednesday, fr), "\u041c\u0430\u0440\u0442");
  // Ids naming no locale (the user's or the system's default, a language without a region)
  // keep the user's names, and so does an id no language answers to.
  for (const char* code : {"[$-0]mmmm", "[$-400]mmmm", "[$-800]mmmm", "[$-FFFF]mmmm",
                           "[$-2]mmmm", "[$-7]mmmm", "[$-C]mmmm", "[$-7F]mmmm"}) {
    EXPECT_EQ(Show(code, kWednesday, fr), "mars") << code;
    EXPECT_EQ(NumberFormat::Compile(code)->TaggedNames(), nullptr) << code;
  }
  // The calendar byte 2 is the Gregorian calendar with English names, whatever the language.
  EXPECT_EQ(Show("[$-1020419]mmmm dddd", kWednesday, fr), "March Wednesday");
}

TEST(LocaleTags, OwnDigitsOnlyWhereANumeralSystemIsNamed) {
  // Arabic and Thai tags alone keep Western digits; the long form's numeral byte changes them.
  EXPECT_EQ(Show("[$-401]d/m/yyyy", kWednesday), "15/3/2023");
  EXPECT_EQ(Show("[$-41E]d/m/yyyy", kWednesday), "15/3/2023");
  EXPECT_EQ(Show("[$-1010401]d/m/yyyy", kWednesday), "15/3/2023");
  EXPECT_EQ(Show("[$-2010401]d/m/yyyy", kWednesday), "\u0661\u0665/\u0663/\u0662\u0660\u0662\u0663");
  EXPECT_EQ(Show("[$-3000429]yyyy", kWednesday), "\u06f2\u06f0\u06f2\u06f3");
  // The top bit of the numeral byte marks input handling only.
  EXPECT_EQ(Show("[$-8D00041E]yyyy", kWednesday), "\u0e52\u0e50\u0e52\u0e53");
  // Digits change in dates only; a number under the same tag keeps its own.
  EXPECT_EQ(Show("[$-2010401]0.00", 1.5), "1.50");
}

TEST(LocaleTags, MonthLetterIsTheFirstCharacterOfTheLocalisedName) {
  EXPECT_EQ(Show("[$-419]mmmmm", kWednesday), "\u041c");
  EXPECT_EQ(Show("[$-408]mmmmm", kWednesday), "\u039c");
  EXPECT_EQ(Show("[$-804]mmmmm", kWednesday), "\u4e09");
  EXPECT_EQ(Show("[$-409]mmmmm", kWednesday), "M");
}

TEST(LocaleTags, ALanguageIsLookedUpOnceAndSharedByEveryCodeNamingIt) {
  const auto a = NumberFormat::Compile("[$-407]mmmm");
  const auto b = NumberFormat::Compile("[$-407]dddd");
  ASSERT_NE(a->TaggedNames(), nullptr);
  EXPECT_EQ(a->TaggedNames(), b->TaggedNames());
  EXPECT_EQ(ReadLocaleTag("FC19").names, ReadLocaleTag("ru-RU-x-genlower").names);
  EXPECT_NE(ReadLocaleTag("FC19").names, ReadLocaleTag("419").names);
  EXPECT_EQ(ReadLocaleTag("D00001E").digits, ReadLocaleTag("th-TH,D00").digits);
  EXPECT_EQ(ReadLocaleTag("41E").digits, nullptr);
}

// The platform's regional data decides case, points and length, and its designators: the
// texts below are the platform table's entries (dlls/kernel32/nls/<file>.nls of the platform's
// open-source reimplementation), read off by hand, not produced by the engine.
TEST(LocaleTags, NamesFollowThePlatformTableNotCldr) {
  struct Case {
    const char* code;
    const char* expected;
    const char* why;
  };
  const Case cases[] = {
      {"[$-407]mmm", "Mrz", "deu.nls: LOCALE_SABBREVMONTHNAME3 (CLDR \"M\u00e4r\")"},
      {"[$-C07]mmmm mmm", "M\u00e4rz M\u00e4r", "dea.nls: de-AT has its own, where de-DE has Mrz"},
      {"[$-405]mmm", "III", "csy.nls: Roman numerals as month abbreviations"},
      {"[$-402]mmm ddd", "\u041c\u0430\u0440\u0442 \u0441\u0440\u044f\u0434\u0430",
       "bgr.nls: the abbreviations are the full names"},
      {"[$-406]ddd mmm", "on mar", "dan.nls: no points (CLDR \"ons.\", \"mar.\")"},
      {"[$-80A]dddd mmm h AM/PM", "Mi\u00e9rcoles Mar 1 p.m.",
       "esm.nls: capitalised names and designators of its own"},
      {"[$-408]h AM/PM", "1 \u03bc\u03bc", "ell.nls: LOCALE_S2359 (CLDR \"\u03bc.\u03bc.\")"},
      {"[$-40D]ddd", "\u05d3", "heb.nls: one letter (CLDR \"\u05d9\u05d5\u05dd \u05d3\u05f3\")"},
      {"[$-40E]h AM/PM", "1 du.", "hun.nls: designators of its own"},
      {"[$-C04]mmmm ddd", "March Wed", "zhh.nls: zh-HK's regional data has English names"},
      {"[$-436]h AM/PM", "1 nm", "afk.nls: a PM designator of its own, no AM one"},
      {"[$-41B]mmm", "III", "sky.nls: Roman numerals, as Czech"},
  };
  for (const Case& c : cases) EXPECT_EQ(Show(c.code, kWednesday), c.expected) << c.code << ": " << c.why;
}

TEST(LocaleTags, LocalesWithoutDesignatorsShowEnglishOnes) {
  // An empty LOCALE_S1159/LOCALE_S2359 in the platform table: AM/PM shows "AM"/"PM", in the
  // morning as in the afternoon, where CLDR has designators of the language.
  constexpr double kMorning = 45000.25;  // 06:00
  for (const char* tag : {"402", "405", "406", "407", "40B", "413", "414", "415", "416", "419",
                          "41D", "41F", "422"}) {
    const std::string pm = Show(std::string("[$-") + tag + "]h AM/PM", kWednesday);
    const std::string am = Show(std::string("[$-") + tag + "]h AM/PM", kMorning);
    if (std::string(tag) == "405") {
      EXPECT_EQ(pm, "1 odp.");  // csy.nls has its own
      EXPECT_EQ(am, "6 dop.");
      continue;
    }
    EXPECT_EQ(pm, "1 PM") << tag;
    EXPECT_EQ(am, "6 AM") << tag;
  }
}

TEST(LocaleTags, IdsSharingALocaleShareItsNames) {
  // A language tag names the same locale as its id; "C0A" and "40A" differ in sort order only
  // and carry the same names (esn.nls, esp.nls).
  EXPECT_EQ(ReadLocaleTag("ru-RU").names, ReadLocaleTag("419").names);
  EXPECT_EQ(Show("[$-C0A]mmm ddd", kWednesday), Show("[$-40A]mmm ddd", kWednesday));
  EXPECT_EQ(Show("[$-C0A]mmm ddd", kWednesday), "mar mi\u00e9");
  EXPECT_EQ(Show("[$-da-DK]ddd", kWednesday), "on");
  EXPECT_EQ(Show("[$-de-DE]mmm", kWednesday), "Mrz");
  // The genitive sublanguage takes the second half of LOCALE_SMONTHNAMEn (ukr.nls), and keeps
  // the platform's abbreviations.
  EXPECT_EQ(Show("[$-FC22]d mmmm mmm", kWednesday),
            "15 \u0431\u0435\u0440\u0435\u0437\u043d\u044f \u0411\u0435\u0440");
  // A Hijri tag keeps ICU's Hijri months: the platform table's names are Gregorian ones.
  EXPECT_NE(Show("[$-1060401]mmmm", kWednesday), Show("[$-401]mmmm", kWednesday));
}

}  // namespace
}  // namespace orv::numfmt
