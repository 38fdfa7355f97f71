#include "filelist/file_list.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace orv::filelist {
namespace {

TEST(FileList, KeepsPathsInOrderWithDuplicatesAndClosesGaps) {
  FileList list;
  EXPECT_EQ(list.Count(), 0);
  list.Append("C:\\a.xlsx");
  list.Append("\\\\server\\share\\b.xls");
  list.Append("C:\\a.xlsx");
  list.Append("not even a path");
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(list.EntryAt(1), "C:\\a.xlsx");
  EXPECT_EQ(list.EntryAt(3), "C:\\a.xlsx");

  list.RemoveAt(1);
  EXPECT_EQ(list.EntryAt(1), "\\\\server\\share\\b.xls");
  EXPECT_EQ(list.EntryAt(2), "C:\\a.xlsx");
  list.RemoveAt(0);
  list.RemoveAt(9);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_THROW(list.EntryAt(4), std::out_of_range);

  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_THROW(list.EntryAt(1), std::out_of_range);
}

}  // namespace
}  // namespace orv::filelist
