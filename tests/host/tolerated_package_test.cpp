#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <regex>

#include "host/package.h"
#include "host_test_util.h"

namespace orv::host::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Packages that bend the format's rules in ways other readers accept (see the fixtures' README).
const char* const kTolerated[] = {"odd/iso-date-forms.xlsx", "odd/sheets-without-ids.xlsm",
                                  "odd/bad-shared-indexes.xlsx", "odd/dangling-parts.xlsx",
                                  "odd/size-mismatch.xlsx"};

// Every entry inflated, by name, as the host reads it.
std::map<std::string, std::string> Parts(const std::string& path) {
  std::map<std::string, std::string> parts;
  auto package = Package::Open(path);
  for (const Package::Entry& entry : package->entries()) {
    parts[entry.name] = package->Read(entry.partName);
  }
  return parts;
}

std::string WithoutStyles(const std::string& xml) {
  return std::regex_replace(xml, std::regex(R"( s="\d+")"), "");
}

std::string ExpectedListing(const std::string& fixture) {
  const fs::path path = Fixture(fixture);
  return (path.parent_path() / (path.stem().string() + ".expected.tsv")).string();
}

// Each opens with the application's texts, and converting it changes number formats only:
// worksheets differ in their style attributes alone, every other entry is copied as stored
// (the styles part, and where one is added its relationship and content type, aside), and the
// package opens again showing what was shown before the save.
TEST(TolerantPackage, ConvertingChangesOnlyFormats) {
  for (const char* fixture : kTolerated) {
    SCOPED_TRACE(fixture);
    TempDir dir;
    const std::string path = CopyFixture(dir, fixture);
    const auto rawBefore = RawEntries(path);
    const auto partsBefore = Parts(path);
    const std::vector<std::string> expected = ReadLines(ExpectedListing(fixture));
    std::vector<std::string> shownBeforeSave;
    {
      auto app = CreateBuiltinApplication();
      Workbook& book = app->Workbooks().Open(path);
      EXPECT_EQ(Listing(book), expected);
      for (Worksheet* sheet : book.Worksheets()) {
        sheet->ForEachValueCell(2, 2, 9, 2, [&](int row, int column) {
          sheet->Cells(row, column).NumberFormat("yyyy-mm-dd");
        });
      }
      EXPECT_EQ(book.Worksheets()[0]->CellText(2, 2), "2023-03-15");
      EXPECT_EQ(book.Worksheets()[0]->CellText(4, 2), "2023-03-15");
      shownBeforeSave = Listing(book);
      book.Save();
    }
    EXPECT_EQ(ListingOf(path), shownBeforeSave);
    const auto rawAfter = RawEntries(path);
    const auto partsAfter = Parts(path);
    for (const auto& [name, raw] : rawBefore) {
      SCOPED_TRACE(name);
      ASSERT_TRUE(rawAfter.count(name));
      if (name.find("worksheets/") != std::string::npos) {
        EXPECT_EQ(WithoutStyles(partsAfter.at(name)), WithoutStyles(partsBefore.at(name)));
      } else if (name != "xl/styles.xml" && !(std::strcmp(fixture, "odd/dangling-parts.xlsx") == 0 &&
                                              (name == "[Content_Types].xml" ||
                                               name == "xl/_rels/workbook.xml.rels"))) {
        EXPECT_TRUE(rawAfter.at(name) == raw) << "not copied as it was";
      }
    }
  }
}

// Tabs without a part are no worksheets; shared-string cells with an index the table lacks
// show nothing but are cells; date cells read every form of ISO text.
TEST(TolerantPackage, WhatTheOddCellsAndTabsShow) {
  auto app = CreateBuiltinApplication();
  Workbook& tabs = app->Workbooks().Open(Fixture("odd/sheets-without-ids.xlsm"));
  std::vector<std::string> names;
  for (Worksheet* sheet : tabs.Worksheets()) names.push_back(sheet->Name());
  EXPECT_THAT(names, ElementsAre("Sheet1", "Second"));
  EXPECT_EQ(tabs.ActiveSheet().Name(), "Sheet1");

  Worksheet& strings = *app->Workbooks().Open(Fixture("odd/bad-shared-indexes.xlsx")).Worksheets()[0];
  for (const auto& [row, column] : {std::pair{2, 3}, {2, 4}, {3, 3}, {4, 3}}) {
    EXPECT_EQ(strings.CellText(row, column), "") << row << "," << column;
  }
  EXPECT_EQ(strings.UsedRange().ColumnCount(), 4);
  EXPECT_EQ(strings.CellText(6, 2), "15-Mar-2023");

  Workbook& iso = app->Workbooks().Open(Fixture("odd/iso-date-forms.xlsx"));
  Worksheet& dates = *iso.Worksheets()[0];
  dates.Cells(5, 2).NumberFormat("hh:mm:ss");
  EXPECT_EQ(dates.CellText(5, 2), "13:45:00");
  dates.Cells(7, 2).NumberFormat("[h]:mm");
  EXPECT_EQ(dates.CellText(7, 2), "29628:00");
}

// A styles part named by a relationship but absent: a save that must write styles adds the
// part under a free name, the one relationship and the one content-type override name it.
TEST(TolerantPackage, AStylesPartAddedForALostOneIsNamedOnce) {
  TempDir dir;
  const std::string lostAtItsName = CopyFixture(dir, "odd/dangling-parts.xlsx");
  const std::string lostElsewhere = dir / "elsewhere.xlsx";
  const std::string rels = EntryText(lostAtItsName, "xl/_rels/workbook.xml.rels");
  ASSERT_THAT(rels, HasSubstr(R"(Target="styles.xml")"));
  CopyZipReplacing(lostAtItsName, lostElsewhere, "xl/_rels/workbook.xml.rels",
                   std::regex_replace(rels, std::regex(R"(Target="styles.xml")"),
                                      R"(Target="look/gone.xml")"));
  for (const std::string& path : {lostAtItsName, lostElsewhere}) {
    SCOPED_TRACE(path);
    {
      auto app = CreateBuiltinApplication();
      Workbook& book = app->Workbooks().Open(path);
      book.Worksheets()[0]->Cells(2, 2).NumberFormat("dd-mm-yyyy");
      book.Save();
    }
    const std::string savedRels = EntryText(path, "xl/_rels/workbook.xml.rels");
    const std::string types = EntryText(path, "[Content_Types].xml");
    const auto count = [](const std::string& text, const std::string& what) {
      std::size_t n = 0;
      for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
      return n;
    };
    EXPECT_EQ(count(savedRels, "/styles\""), 1u) << savedRels;
    EXPECT_THAT(savedRels, HasSubstr(R"(Target="styles.xml")"));
    EXPECT_EQ(count(types, R"(PartName="/xl/styles.xml")"), 1u) << types;
    EXPECT_THAT(EntryText(path, "xl/styles.xml"), HasSubstr("dd-mm-yyyy"));
    auto app = CreateBuiltinApplication();
    EXPECT_EQ(app->Workbooks().Open(path).Worksheets()[0]->CellText(2, 2), "15-03-2023");
  }
}

// Sets the uncompressed size that the local header and the central directory record for
// entry `name` of the zip at `path`.
void RecordSize(const std::string& path, const std::string& name, std::uint32_t size) {
  std::string bytes = ReadFile(path);
  const std::size_t end = bytes.rfind("PK\x05\x06");
  ASSERT_NE(end, std::string::npos);
  const auto u16 = [&](std::size_t at) {
    return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at]) |
                                    static_cast<unsigned char>(bytes[at + 1]) << 8);
  };
  const auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
  const auto put32 = [&](std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
  };
  std::size_t at = u32(end + 16);
  for (std::size_t i = 0, count = u16(end + 10); i < count; ++i) {
    const std::size_t nameLength = u16(at + 28);
    if (bytes.compare(at + 46, nameLength, name) == 0) {
      put32(at + 24, size);
      put32(u32(at + 42) + 22, size);
    }
    at += 46 + nameLength + u16(at + 30) + u16(at + 32);
  }
  WriteFile(path, bytes);
}

// Recorded sizes are not believed either way: a part inflates to the end of its data, which
// is what it holds, and the zip-bomb limits apply to what it inflates to.
TEST(TolerantPackage, RecordedSizesAreNotBelieved) {
  TempDir dir;
  const std::string base = Fixture("regular/opx-base.xlsx");
  const std::string lying = CopyFixture(dir, "odd/size-mismatch.xlsx");
  auto package = Package::Open(lying);
  for (const char* part : {"xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml",
                           "docProps/app.xml", "xl/styles.xml"}) {
    EXPECT_EQ(package->Read(part), EntryText(base, part)) << part;
  }
  // Read a stretch at a time, the sheet goes on past where its size says it ends.
  auto reader = package->OpenReader("/xl/worksheets/sheet1.xml");
  std::string pieces;
  for (std::size_t end = 100; end < 4000; end += 100) pieces += reader->Take(end);
  EXPECT_EQ(pieces, EntryText(base, "xl/worksheets/sheet1.xml"));
  EXPECT_LT(reader->size(), pieces.size());

  // 40 MB of blanks deflate about a thousand to one, which no real sheet does, and saying it
  // holds a kilobyte does not let it through.
  const std::string bomb = dir / "bomb.xlsx";
  WriteZip(bomb, MinimalWorkbook("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>" +
                                 std::string(40u << 20, ' ')));
  RecordSize(bomb, "xl/worksheets/sheet1.xml", 1000);
  auto app = CreateBuiltinApplication();
  try {
    app->Workbooks().Open(bomb);
    ADD_FAILURE() << "opened";
  } catch (const HostError& e) {
    EXPECT_THAT(e.what(), HasSubstr("zip bomb"));
    EXPECT_THAT(e.what(), HasSubstr("/xl/worksheets/sheet1.xml"));
  }
}

}  // namespace
}  // namespace orv::host::testing
