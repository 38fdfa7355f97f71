#include <gtest/gtest.h>

#include "host/object_model.h"
#include "host_test_util.h"

namespace orv::host::testing {
namespace {

// "SHEET<TAB>ADDRESS" of each listing line.
std::vector<std::string> Places(const std::vector<std::string>& lines) {
  std::vector<std::string> places;
  for (const std::string& line : lines) places.push_back(line.substr(0, line.rfind('\t')));
  return places;
}

// Every fixture with a listing shows a text in exactly the cells, sheets and order the
// spreadsheet application does.
TEST(HostRead, FixturesShowTheApplicationsCells) {
  int checked = 0;
  for (const char* folder : {"regular", "odd"}) {
    for (const auto& entry : fs::directory_iterator(Fixture(folder))) {
      const std::string name = entry.path().filename().string();
      const std::size_t suffix = name.rfind(".expected.tsv");
      if (suffix == std::string::npos) continue;
      const std::string stem = name.substr(0, suffix);
      std::string workbook;
      for (const char* ext : {".xlsx", ".xlsm", ".xltx", ".xltm"}) {
        if (fs::exists(entry.path().parent_path() / (stem + ext))) {
          workbook = (entry.path().parent_path() / (stem + ext)).string();
        }
      }
      ASSERT_FALSE(workbook.empty()) << name;
      SCOPED_TRACE(workbook);
      EXPECT_EQ(Places(ListingOf(workbook)), Places(ReadLines(entry.path().string())));
      ++checked;
    }
  }
  EXPECT_GT(checked, 10);
}

}  // namespace
}  // namespace orv::host::testing
