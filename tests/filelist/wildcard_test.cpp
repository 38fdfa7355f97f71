#include "filelist/wildcard.h"

#include <gtest/gtest.h>

namespace orv::filelist {
namespace {

TEST(Wildcard, StarQuestionMarkAndCaseAsFileNamesAreMatched) {
  EXPECT_TRUE(MatchesWildcard("*.xl*", "Book.xlsx"));
  EXPECT_TRUE(MatchesWildcard("*.xl*", "OLD.XLS"));
  EXPECT_TRUE(MatchesWildcard("*.xl*", "a.b.xlsm"));
  EXPECT_TRUE(MatchesWildcard("*.XL*", "report.xltx"));
  EXPECT_FALSE(MatchesWildcard("*.xl*", "xlsx"));
  EXPECT_FALSE(MatchesWildcard("*.xl*", "notes.txt"));
  EXPECT_FALSE(MatchesWildcard("*.xl*", "bookxl.txt"));
  EXPECT_TRUE(MatchesWildcard("*.txt", "READ.ME.TXT"));
  EXPECT_FALSE(MatchesWildcard("*.txt", "a.txt2"));
  EXPECT_TRUE(MatchesWildcard("b?ok.x*", "BOOK.X"));
  EXPECT_FALSE(MatchesWildcard("b?ok.x*", "bok.x"));
  EXPECT_TRUE(MatchesWildcard("*a*b*c", "xxaxxbxbcc"));
  EXPECT_FALSE(MatchesWildcard("*a*b*c", "xxaxxbxbccd"));
  EXPECT_TRUE(MatchesWildcard("*", ""));
  EXPECT_FALSE(MatchesWildcard("?", ""));
}

TEST(Wildcard, DotStarAlsoMatchesNamesWithoutADot) {
  EXPECT_TRUE(MatchesWildcard("*.*", "Makefile"));
  EXPECT_TRUE(MatchesWildcard("*.*", ".hidden"));
  EXPECT_TRUE(MatchesWildcard("*.*", "a.b.c"));
  EXPECT_TRUE(MatchesWildcard("report.*", "report"));
  EXPECT_TRUE(MatchesWildcard("report.*", "Report.xlsx"));
  EXPECT_FALSE(MatchesWildcard("report.*", "reports"));
  EXPECT_FALSE(MatchesWildcard("*.x*", "Makefile")) << "only a pattern ending in .* does this";
}

TEST(Wildcard, QuestionMarkIsOneCharacterAndCaseFoldsBeyondAscii) {
  EXPECT_TRUE(MatchesWildcard("?.xlsx", "\xC3\xA9.xlsx"));            // é
  EXPECT_TRUE(MatchesWildcard("??.xlsx", "\xE6\x97\xA5\xE6\x9C\xAC.xlsx"));  // 日本
  EXPECT_FALSE(MatchesWildcard("?.xlsx", "\xE6\x97\xA5\xE6\x9C\xAC.xlsx"));
  EXPECT_TRUE(MatchesWildcard("\xC3\x89t\xC3\xA9.*", "\xC3\xA9T\xC3\x89.xlsx"));  // Été / éTÉ
  EXPECT_TRUE(MatchesWildcard("\xD0\x9E\xD1\x82\xD1\x87\xD1\x91\xD1\x82*",
                              "\xD0\xBE\xD0\xA2\xD0\xA7\xD0\x81\xD0\xA2.xlsx"));  // Отчёт / оТЧЁТ
  EXPECT_TRUE(MatchesWildcard("?.txt", "\xFF.txt")) << "a stray byte is one character";
  EXPECT_FALSE(MatchesWildcard("\xC3\xA9.txt", "e.txt"));
}

}  // namespace
}  // namespace orv::filelist
