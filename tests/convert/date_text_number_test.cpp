#include "convert/date_text_number.h"

#include <gtest/gtest.h>

namespace orv::convert {
namespace {

TEST(ReadsAsNumber, TakesTheLocaleSeparatorsWhateverTheyAre) {
  EXPECT_TRUE(ReadsAsNumber("1'234.5", {".", "'"}));
  EXPECT_FALSE(ReadsAsNumber("1'234.5", {".", ","}));
  EXPECT_TRUE(ReadsAsNumber("1.234,5", {",", "."}));
  EXPECT_TRUE(ReadsAsNumber("1\u00a0234,5", {",", "\u00a0"}));
  EXPECT_TRUE(ReadsAsNumber("1;5", {";", ""}));
  EXPECT_FALSE(ReadsAsNumber("1;5", {".", ","}));
}

TEST(ReadsAsNumber, CurrencyPercentExponentAndSignsButNoOtherLetters) {
  EXPECT_TRUE(ReadsAsNumber("12 kr", {".", ","}));
  EXPECT_TRUE(ReadsAsNumber("(\u20ac 1,234.50)", {".", ","}));
  EXPECT_TRUE(ReadsAsNumber(" -1.5E+3 % ", {".", ","}));
  EXPECT_TRUE(ReadsAsNumber("\t+7\r\n", {".", ","}));
  EXPECT_FALSE(ReadsAsNumber("12 kg", {".", ","}));
  EXPECT_FALSE(ReadsAsNumber("1.5x", {".", ","}));
  EXPECT_FALSE(ReadsAsNumber("1/5", {".", ","}));
  EXPECT_FALSE(ReadsAsNumber("1:05", {".", ","}));
  EXPECT_FALSE(ReadsAsNumber("2024-01-15", {".", ","}));
}

}  // namespace
}  // namespace orv::convert
