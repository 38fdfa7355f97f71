#include "convert/date_format.h"

#include <gtest/gtest.h>

namespace orv::convert {
namespace {

PickerValues V(const char* a, const char* b, const char* c, const char* d, const char* e) {
  return {a, b, c, d, e};
}

TEST(ComposeDateFormat, JoinsThePickersLeftToRight) {
  EXPECT_EQ(ComposeDateFormat(DefaultPickerValues()), "dd-mm-yyyy");
  EXPECT_EQ(ComposeDateFormat(V("mm", "/", "dd", "/", "yy")), "mm/dd/yy");
  EXPECT_EQ(ComposeDateFormat(V("yyyy", ".", "mm", ".", "dd")), "yyyy.mm.dd");
  EXPECT_EQ(ComposeDateFormat(V("dddd", "Space", "d", "Space", "mmmm")), "dddd d mmmm");
  EXPECT_EQ(ComposeDateFormat(V("mmmm", "Space", "d", ",", "yyyy")), "mmmm d,yyyy");
  EXPECT_EQ(ComposeDateFormat(V("dd", "Space", "mm", "Space", "yyyy")), "dd mm yyyy");
  EXPECT_EQ(ComposeDateFormat(V("dd", "|", "dd", "|", "dd")), "dd|dd|dd");
}

TEST(ComposeDateFormat, EmptyValuesContributeNothing) {
  EXPECT_EQ(ComposeDateFormat(V("", "-", "mm", "", "yyyy")), "-mmyyyy");
  EXPECT_EQ(ComposeDateFormat(V("", "", "", "", "")), "");
}

TEST(ComposeDateFormat, OnlySeparatorPickersMapSpace) {
  // "Space" is a separator item; in a date-part position it is passed on unchanged.
  EXPECT_EQ(ComposeDateFormat(V("Space", "Space", "mm", "-", "yyyy")), "Space mm-yyyy");
}

TEST(PickerLists, HoldTheItemsInOrder) {
  EXPECT_EQ(kDatePartItems.front(), "d");
  EXPECT_EQ(kDatePartItems.back(), "yyyy");
  EXPECT_EQ(kSeparatorItems.front(), "Space");
  EXPECT_EQ(kSeparatorItems.back(), ",");
  EXPECT_EQ(kPickers[3].settingsKey, "Combo4");
  EXPECT_TRUE(kPickers[3].isSeparator);
  EXPECT_EQ(kPickers[4].items.size(), 10u);
}

TEST(RestorePickerValue, KeepsItemsAndFallsBackToTheDefault) {
  EXPECT_EQ(RestorePickerValue(kPickers[0], "mmmm"), "mmmm");
  EXPECT_EQ(RestorePickerValue(kPickers[1], "Space"), "Space");
  EXPECT_EQ(RestorePickerValue(kPickers[1], " "), "-") << "the blank itself is not an item";
  EXPECT_EQ(RestorePickerValue(kPickers[0], "DD"), "dd") << "items compare case-sensitively";
  EXPECT_EQ(RestorePickerValue(kPickers[2], "-"), "mm") << "a separator in a date-part picker";
  EXPECT_EQ(RestorePickerValue(kPickers[4], ""), "yyyy");
}

}  // namespace
}  // namespace orv::convert
