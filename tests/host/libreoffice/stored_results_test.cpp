// The formula results a file stores, read from the file without the office: the FORMULA
// records of a .xls (through its compound document's tables), content.xml of an .ods; and
// damaged copies read without a crash, a hang or a runaway allocation.

#include <gtest/gtest.h>

#include "host/libreoffice/stored_results.h"
#include "host_test_util.h"

namespace orv::host::testing {
namespace {

const StoredResult* At(const std::vector<StoredSheet>& sheets, const std::string& sheet, int row,
                       int column) {
  for (const StoredSheet& s : sheets) {
    if (s.name != sheet) continue;
    for (const StoredResult& r : s.results) {
      if (r.row == row && r.column == column) return &r;
    }
  }
  return nullptr;
}

TEST(StoredResults, FormulaRecordsOfALegacyWorkbook) {
  const auto sheets = ReadStoredResults(Fixture("legacy/lo-formats.xls"));
  ASSERT_EQ(sheets.size(), 3u);
  EXPECT_EQ(sheets[0].name, "Dates");
  EXPECT_EQ(sheets[2].name, "Other");
  const StoredResult* sum = At(sheets, "Numbers", 12, 2);
  ASSERT_NE(sum, nullptr);
  EXPECT_EQ(sum->kind, StoredResult::Kind::Number);
  EXPECT_EQ(sum->number, 45.14159);
  const StoredResult* third = At(sheets, "Numbers", 5, 2);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->number, 1.0 / 3);
  // Other!B4 is 1>2 (a boolean), B5 1/0 (#DIV/0!), B6 NA() (#N/A), B7 a string result.
  ASSERT_NE(At(sheets, "Other", 4, 2), nullptr);
  EXPECT_EQ(At(sheets, "Other", 4, 2)->kind, StoredResult::Kind::Number);
  ASSERT_NE(At(sheets, "Other", 5, 2), nullptr);
  EXPECT_EQ(At(sheets, "Other", 5, 2)->kind, StoredResult::Kind::Error);
  EXPECT_EQ(At(sheets, "Other", 5, 2)->error, 532);
  EXPECT_EQ(At(sheets, "Other", 6, 2)->error, 32767);
  EXPECT_EQ(At(sheets, "Other", 7, 2)->kind, StoredResult::Kind::Text);
  EXPECT_EQ(At(ReadStoredResults(Fixture("legacy/stale-result.xls")), "Numbers", 12, 2)->number,
            99.5);
  // A stream under the mini-stream cutoff lies in the root entry's mini sectors.
  const auto small = ReadStoredResults(Fixture("legacy/undefined-name.xls"));
  ASSERT_NE(At(small, "Sheet1", 2, 2), nullptr);
  EXPECT_EQ(At(small, "Sheet1", 2, 2)->error, 525);
  // The stream found without regard to the case of its name.
  EXPECT_EQ(At(ReadStoredResults(Fixture("legacy/caps-stream.xls")), "Numbers", 12, 2)->number,
            45.14159);
}

TEST(StoredResults, OpenDocumentContent) {
  const auto sheets = ReadStoredResults(Fixture("legacy/unknown-function.ods"));
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_EQ(sheets[0].name, "Sheet1");
  ASSERT_EQ(sheets[0].results.size(), 2u);
  EXPECT_EQ(sheets[0].results[0].row, 2);
  EXPECT_EQ(sheets[0].results[0].column, 2);
  EXPECT_EQ(sheets[0].results[0].number, 42);
  EXPECT_EQ(sheets[0].results[1].number, 43);
  // LibreOffice's own: an error result is marked as one.
  const auto office = ReadStoredResults(Fixture("legacy/lo-formats.ods"));
  bool error = false;
  for (const StoredSheet& s : office) {
    for (const StoredResult& r : s.results) error = error || r.kind == StoredResult::Kind::Error;
  }
  EXPECT_TRUE(error);
  EXPECT_TRUE(ReadStoredResults(Fixture("legacy/biff4.xls")).empty());
  EXPECT_TRUE(ReadStoredResults(Fixture("regular/lo-formats.xlsx")).empty());
}

TEST(StoredResults, DamagedCompoundDocumentsAreReadSafely) {
  TempDir dir;
  const std::string bytes = ReadFile(Fixture("legacy/lo-formats.xls"));
  for (std::size_t size = 0; size < bytes.size(); size += 61) {
    WriteFile(dir / "cut.xls", bytes.substr(0, size));
    for (const StoredSheet& sheet : ReadStoredResults(dir / "cut.xls")) {
      EXPECT_LE(sheet.results.size(), 64u) << size;
    }
  }
  // Allocation tables that chain every sector to itself or to the first: circles.
  for (const char* fill : {"\x00\x00\x00\x00", "\x01\x00\x00\x00"}) {
    std::string circle = bytes;
    const std::size_t fat = (static_cast<unsigned char>(bytes[76]) + 1) * 512;
    for (std::size_t at = fat; at + 4 <= fat + 512; at += 4) circle.replace(at, 4, fill, 4);
    WriteFile(dir / "circle.xls", circle);
    ReadStoredResults(dir / "circle.xls");
  }
  // Every header field after the signature scribbled.
  std::string scribbled = bytes;
  for (std::size_t at = 8; at < 512; ++at) scribbled[at] = '\xFF';
  WriteFile(dir / "scribbled.xls", scribbled);
  EXPECT_TRUE(ReadStoredResults(dir / "scribbled.xls").empty());
  // A stream that claims more than the file holds.
  EXPECT_TRUE(ReadStoredResults(Fixture("legacy/truncated.xls")).empty());
}

}  // namespace
}  // namespace orv::host::testing
