#include "app/cell_reference.h"

#include <gtest/gtest.h>

namespace orv::app {
namespace {

void ExpectBlock(const char* text, const char* sheet, int r1, int c1, int r2, int c2) {
  const auto ref = ParseCellReference(text);
  ASSERT_TRUE(ref.has_value()) << text;
  EXPECT_EQ(ref->sheet, sheet) << text;
  EXPECT_EQ(ref->firstRow, r1) << text;
  EXPECT_EQ(ref->firstColumn, c1) << text;
  EXPECT_EQ(ref->lastRow, r2) << text;
  EXPECT_EQ(ref->lastColumn, c2) << text;
}

TEST(ParseCellReference, ReadsTheShapesTheRangePromptTakes) {
  ExpectBlock("B2:D9", "", 2, 2, 9, 4);
  ExpectBlock("$b$2", "", 2, 2, 2, 2);
  ExpectBlock("D9:B2", "", 2, 2, 9, 4);  // ends in any order
  ExpectBlock("=Sheet2!A1:B4", "Sheet2", 1, 1, 4, 2);
  ExpectBlock("'My ''own'' sheet'!$A$1:$C$3", "My 'own' sheet", 1, 1, 3, 3);
  ExpectBlock("C:C", "", 1, 3, 1048576, 3);  // a whole column: more rows than 16 bits hold
  ExpectBlock("3:5", "", 3, 1, 5, 16384);
  ExpectBlock("XFD1048576", "", 1048576, 16384, 1048576, 16384);
}

TEST(ParseCellReference, RefusesWhatIsNotAReference) {
  for (const char* bad : {"", "A0", "A", "1", "XFE1", "A1048577", "A1:B", "A:1", "!A1", "A1B2",
                          "Sheet1!", "$$A1", "A1:"}) {
    EXPECT_FALSE(ParseCellReference(bad).has_value()) << bad;
  }
}

TEST(FormatCellReference, WritesAbsoluteReferencesThatReadBack) {
  CellReference ref{"Data 2024", 2, 27, 10, 28};
  EXPECT_EQ(FormatCellReference(ref), "'Data 2024'!$AA$2:$AB$10");
  EXPECT_EQ(FormatCellReference({"Sheet1", 5, 3, 5, 3}), "Sheet1!$C$5");
  const auto back = ParseCellReference(FormatCellReference(ref));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->sheet, "Data 2024");
  EXPECT_EQ(back->lastColumn, 28);
}

}  // namespace
}  // namespace orv::app
