// The locale record: lookup by the names the system gives, and data every locale must have.

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "numfmt/number_format.h"

namespace orv::numfmt {
namespace {

TEST(Locale, FromNameAcceptsTheSpellingsTheSystemUses) {
  EXPECT_EQ(Locale::FromName("en_US")->name, "en_US");
  EXPECT_EQ(Locale::FromName("en-GB")->name, "en_GB");
  EXPECT_EQ(Locale::FromName("de_DE.UTF-8")->name, "de_DE");
  EXPECT_EQ(Locale::FromName("de_DE@euro")->name, "de_DE");
  EXPECT_EQ(Locale::FromName("DE_de")->name, "de_DE");
  // A language alone, or an unknown region, takes the language's first locale.
  EXPECT_EQ(Locale::FromName("fr")->shortDateCode, "dd/mm/yyyy");
  EXPECT_EQ(Locale::FromName("en_ZA")->shortDateCode, "m/d/yyyy");
  for (const char* name : {"", "C", "POSIX", "C.UTF-8", "xx_YY", "x"}) {
    EXPECT_FALSE(Locale::FromName(name).has_value()) << name;
  }
}

TEST(Locale, FromSystemReadsTheVariableInForce) {
  const char* saved[3] = {std::getenv("LC_ALL"), std::getenv("LC_TIME"), std::getenv("LANG")};
  const std::string keep[3] = {saved[0] ? saved[0] : "", saved[1] ? saved[1] : "",
                               saved[2] ? saved[2] : ""};
  unsetenv("LC_ALL");
  unsetenv("LC_TIME");
  setenv("LANG", "de_DE.UTF-8", 1);
  EXPECT_EQ(Locale::FromSystem().name, "de_DE");
  setenv("LC_TIME", "en_GB.UTF-8", 1);
  EXPECT_EQ(Locale::FromSystem().name, "en_GB");
  setenv("LC_ALL", "tlh_QO", 1);  // in force but unknown: English (United States)
  EXPECT_EQ(Locale::FromSystem().name, "en_US");
  const char* names[3] = {"LC_ALL", "LC_TIME", "LANG"};
  for (int i = 0; i < 3; ++i) {
    if (saved[i]) setenv(names[i], keep[i].c_str(), 1);
    else unsetenv(names[i]);
  }
}

TEST(Locale, EveryKnownLocaleHasCompleteDataAndDateCodes) {
  std::stringstream names(Locale::KnownNames());
  int count = 0;
  for (std::string name; std::getline(names, name, ',');) {
    if (name[0] == ' ') name.erase(0, 1);
    const auto l = Locale::FromName(name);
    ASSERT_TRUE(l.has_value()) << name;
    ++count;
    for (const auto& m : l->monthNames) EXPECT_FALSE(m.empty()) << name;
    for (const auto& m : l->monthAbbrevs) EXPECT_FALSE(m.empty()) << name;
    for (const auto& d : l->dayNames) EXPECT_FALSE(d.empty()) << name;
    EXPECT_FALSE(l->am.empty() || l->pm.empty() || l->decimalSeparator.empty()) << name;
    for (const std::string& code :
         {l->shortDateCode, l->shortDateTimeCode, l->longDateCode, l->longTimeCode}) {
      EXPECT_TRUE(NumberFormat::Compile(code)->IsDateFormat()) << name << ": " << code;
    }
    // 8 December 2026 shows its year under every short and long date.
    for (const std::string& code : {l->shortDateCode, l->longDateCode}) {
      RenderContext ctx;
      ctx.locale = &*l;
      const std::string text = NumberFormat::Compile(code)->Render(CellValue::Number(46364), ctx);
      EXPECT_NE(text.find("2026"), std::string::npos) << name << ": " << text;
    }
  }
  EXPECT_GE(count, 14);
}

}  // namespace
}  // namespace orv::numfmt
