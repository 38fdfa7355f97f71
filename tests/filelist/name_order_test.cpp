#include "filelist/name_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace orv::filelist {
namespace {

std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end(), NameBefore);
  return names;
}

TEST(NameOrder, LettersOfEveryCaseTogetherCharacterByCharacter) {
  EXPECT_EQ(Sorted({"b", "A", "a", "B", "ab", "Aa", "a1", "1"}),
            (std::vector<std::string>{"1", "A", "a", "a1", "Aa", "ab", "B", "b"}));
  // Capitals of the accented Latin, Greek and Cyrillic letters: "Ölmaß" and "ölmaß" together,
  // "Жук" with "жук" and before "Ящик", "Ωμέγα" with "ωμέγα".
  EXPECT_EQ(Sorted({"\xC3\xB6lma\xC3\x9F", "\xD1\x8F", "\xD0\x96", "\xC3\x96lma\xC3\x9F",
                    "\xD0\xB6", "\xCF\x89", "\xCE\xA9", "\xC5\x82", "\xC5\x81"}),
            (std::vector<std::string>{"\xC3\x96lma\xC3\x9F", "\xC3\xB6lma\xC3\x9F", "\xC5\x81",
                                      "\xC5\x82", "\xCE\xA9", "\xCF\x89", "\xD0\x96",
                                      "\xD0\xB6", "\xD1\x8F"}));
}

TEST(NameOrder, BytesThatAreNoUtf8AreCharactersOfTheirOwnAndTheOrderIsTotal) {
  const std::string broken = "a\xC3";  // a sequence cut short
  EXPECT_TRUE(NameBefore("a", broken));
  EXPECT_FALSE(NameBefore(broken, broken));
  EXPECT_TRUE(NameBefore(broken, "a\xC3\xA4"));  // 0xC3 before U+00E4
  EXPECT_FALSE(NameBefore("same", "same"));
  EXPECT_NE(NameBefore("Same", "same"), NameBefore("same", "Same"));
}

}  // namespace
}  // namespace orv::filelist
