#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/object_model.h"
#include "host_test_util.h"
#include "numfmt/number_format.h"

namespace orv::host::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

int CountOf(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A sheet with a date in A1 (xf 1, id 14), a number in B1 (xf 0), a date in A2 (xf 1), a text
// in D2, row 4 absent, and a cell C6 after a gap in row 6.
const char* kSheet =
    R"(<row r="1"><c r="A1" s="1"><v>45000</v></c><c r="B1"><v>7</v></c></row>)"
    R"(<row r="2"><c r="A2" s="1"><v>45001</v></c><c r="D2" t="inlineStr"><is><t>x</t></is></c></row>)"
    R"(<row r="6"><c r="A6"><v>1</v></c><c r="C6"><v>3</v></c>)"
    R"(<c r="D6" t="inlineStr"><is><t>a&#13;b</t></is></c></row>)";
const char* kStyles =
    R"(<numFmts count="1"><numFmt numFmtId="164" formatCode="yyyy-mm-dd"/></numFmts>)"
    R"(<fonts count="1"><font/></fonts><fills count="1"><fill/></fills><borders count="1"><border/></borders>)"
    R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
    R"(<cellXfs count="2"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>)"
    R"(<xf numFmtId="14" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/></cellXfs>)";

// Number formats are added once and shared; cell formats are copies shared between equal
// cells; a code the workbook already has keeps its id.
TEST(HostWrite, FormatsAndCellFormatsAreReusedAndShared) {
  TempDir dir;
  const std::string path = dir / "book.xlsx";
  WriteZip(path, MinimalWorkbook(kSheet, kStyles));
  {
    auto app = CreateBuiltinApplication();
    Worksheet& sheet = *app->Workbooks().Open(path).Worksheets()[0];
    sheet.Cells(1, 1).NumberFormat("dd-mm-yyyy");  // xf 1 -> new xf 2, numFmt 165
    sheet.Cells(2, 1).NumberFormat("dd-mm-yyyy");  // xf 1 again: shares xf 2
    sheet.Cells(1, 2).NumberFormat("dd-mm-yyyy");  // xf 0 -> a copy equal to xf 2: shared
    sheet.Cells(6, 1).NumberFormat("yyyy-mm-dd");  // the workbook's own 164, new xf 3
    app->Workbooks()(1).Save();
  }
  const std::string styles = EntryText(path, "xl/styles.xml");
  EXPECT_EQ(CountOf(styles, "formatCode=\"dd-mm-yyyy\""), 1);
  EXPECT_THAT(styles, HasSubstr(R"(<numFmt numFmtId="165" formatCode="dd-mm-yyyy")"));
  EXPECT_THAT(styles, HasSubstr(R"(<numFmts count="2">)"));
  EXPECT_THAT(styles, HasSubstr(R"(<cellXfs count="4">)"));
  EXPECT_THAT(
      styles,
      HasSubstr(
          R"(<xf numFmtId="165" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>)"));
  const std::string sheet = EntryText(path, "xl/worksheets/sheet1.xml");
  EXPECT_THAT(sheet, HasSubstr(R"(<c r="A1" s="2">)"));
  EXPECT_THAT(sheet, HasSubstr(R"(<c r="A2" s="2">)"));
  EXPECT_THAT(sheet, HasSubstr(R"(<c r="B1" s="2">)"));
  EXPECT_THAT(sheet, HasSubstr(R"(<c r="A6" s="3">)"));
  // A carriage return in a text of a rewritten row stays one.
  EXPECT_THAT(sheet, HasSubstr("<t>a&#13;b</t>"));
  EXPECT_THAT(
      styles,
      HasSubstr(
          R"(<xf numFmtId="164" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>)"));
}

// Cells without an element get one, in column order within their row; missing rows are created
// in row order; the sheet reads back with the same cells plus the new ones.
TEST(HostWrite, CellsWithoutElementsAreCreatedInOrder) {
  TempDir dir;
  const std::string path = dir / "book.xlsx";
  WriteZip(path, MinimalWorkbook(kSheet, kStyles));
  {
    auto app = CreateBuiltinApplication();
    Worksheet& sheet = *app->Workbooks().Open(path).Worksheets()[0];
    sheet.Cells(6, 2).NumberFormat("0.00");     // between A6 and C6
    sheet.Cells(2, 3).NumberFormat("0.00");     // before D2
    sheet.Cells(4, 5).NumberFormat("0.00");     // row 4 does not exist
    sheet.Cells(9, 1).NumberFormat("0.00");     // after the last row
    sheet.Cells(1, 9).NumberFormat("General");  // nothing to change: no element
    const Range used = sheet.UsedRange();
    EXPECT_EQ(used.Row() + used.RowCount() - 1, 9);
    EXPECT_EQ(used.Column() + used.ColumnCount() - 1, 5);
    app->Workbooks()(1).Save();
  }
  const std::string xml = EntryText(path, "xl/worksheets/sheet1.xml");
  EXPECT_THAT(xml, HasSubstr(R"(<c r="A6"><v>1</v></c><c r="B6" s="2"/><c r="C6"><v>3</v></c>)"));
  EXPECT_THAT(xml, HasSubstr(R"(<c r="C2" s="2"/><c r="D2" t="inlineStr">)"));
  EXPECT_THAT(xml, HasSubstr(R"(</row><row r="4"><c r="E4" s="2"/></row><row r="6">)"));
  EXPECT_THAT(xml, HasSubstr(R"(<row r="9"><c r="A9" s="2"/></row></sheetData>)"));
  EXPECT_THAT(xml, Not(HasSubstr("I1")));
  auto app = CreateBuiltinApplication();
  Worksheet& sheet = *app->Workbooks().Open(path).Worksheets()[0];
  EXPECT_EQ(sheet.CellText(2, 4), "x");
  EXPECT_EQ(sheet.CellText(4, 5), "");
  const Range used = sheet.UsedRange();
  EXPECT_EQ(used.RowCount(), 9);
  EXPECT_EQ(used.ColumnCount(), 5);
}

// A cell without an element takes its row's format, else its column's, as the base of the copy.
TEST(HostWrite, NewCellsStartFromRowAndColumnFormats) {
  const std::string styles =
      R"(<cellXfs count="2"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>)"
      R"(<xf numFmtId="14" fontId="0" fillId="0" borderId="0" xfId="0" applyAlignment="1">)"
      R"(<alignment horizontal="left"/></xf></cellXfs>)";
  TempDir dir;
  const std::string path = dir / "book.xlsx";
  auto parts = MinimalWorkbook(R"(<row r="1"><c r="A1"><v>1</v></c></row>)"
                               R"(<row r="8" customFormat="1" s="1"/>)",
                               styles);
  parts[4].second.replace(parts[4].second.find("<sheetData>"), 11,
                          R"(<cols><col min="3" max="3" style="1"/></cols><sheetData>)");
  WriteZip(path, parts);
  {
    auto app = CreateBuiltinApplication();
    Worksheet& sheet = *app->Workbooks().Open(path).Worksheets()[0];
    sheet.Cells(5, 3).NumberFormat("dd-mm-yyyy");  // column C's format
    sheet.Cells(8, 4).NumberFormat("dd-mm-yyyy");  // row 8's format
    sheet.Cells(5, 4).NumberFormat("dd-mm-yyyy");  // the default
    app->Workbooks()(1).Save();
  }
  const std::string xml = EntryText(path, "xl/worksheets/sheet1.xml");
  EXPECT_THAT(xml, HasSubstr(R"(<row r="5"><c r="C5" s="2"/><c r="D5" s="3"/></row>)"));
  EXPECT_THAT(xml, HasSubstr(R"(<c r="D8" s="2"/>)"));
  EXPECT_THAT(EntryText(path, "xl/styles.xml"),
              HasSubstr(R"(<xf numFmtId="164" fontId="0" fillId="0" borderId="0" xfId="0" )"
                        R"(applyAlignment="1" applyNumberFormat="1"><alignment)"));
}

// An empty <sheetData/> and cells without references (positions follow each other) keep their
// meaning when cells are added among them.
TEST(HostWrite, AddingCellsKeepsPositionalCellsInPlace) {
  TempDir dir;
  const std::string empty = dir / "empty.xlsx";
  WriteZip(empty, MinimalWorkbook("", kStyles));
  {
    auto app = CreateBuiltinApplication();
    app->Workbooks().Open(empty).Worksheets()[0]->Cells(3, 2).NumberFormat("0.0");
    app->Workbooks()(1).Save();
  }
  EXPECT_THAT(EntryText(empty, "xl/worksheets/sheet1.xml"),
              HasSubstr(R"(<sheetData><row r="3"><c r="B3" s="2"/></row></sheetData>)"));

  const std::string positional = dir / "positional.xlsx";
  WriteZip(positional, MinimalWorkbook(R"(<row><c><v>1</v></c><c><v>2</v></c><c><v>3</v></c></row>)"
                                       R"(<row><c><v>4</v></c></row>)",
                                       kStyles));
  {
    auto app = CreateBuiltinApplication();
    Worksheet& sheet = *app->Workbooks().Open(positional).Worksheets()[0];
    EXPECT_EQ(sheet.CellText(1, 3), "3");
    EXPECT_EQ(sheet.CellText(2, 1), "4");
    sheet.Cells(1, 3).NumberFormat("0.0");
    sheet.Cells(1, 5).NumberFormat("0.0");
    app->Workbooks()(1).Save();
  }
  auto app = CreateBuiltinApplication();
  Worksheet& sheet = *app->Workbooks().Open(positional).Worksheets()[0];
  EXPECT_EQ(Listing(app->Workbooks()(1)).size(), 4u);
  const std::string xml = EntryText(positional, "xl/worksheets/sheet1.xml");
  EXPECT_THAT(xml, HasSubstr(R"(<c r="C1" s="2"><v>3</v></c><c r="E1" s="2"/>)"));
  EXPECT_THAT(xml, HasSubstr(R"(<row r="2"><c><v>4</v></c></row>)"));
  EXPECT_EQ(sheet.UsedRange().ColumnCount(), 5);
}

// A code the engine refuses changes nothing: the error names the code, and a save afterwards
// leaves the file as it was.
TEST(HostWrite, RefusedCodeChangesNothing) {
  const std::string refused = "0;0;0;0;0";
  try {
    numfmt::NumberFormat::Compile(refused);
    GTEST_SKIP() << "the number-format engine accepts " << refused;
  } catch (const numfmt::FormatError&) {
  }
  TempDir dir;
  const std::string path = dir / "book.xlsx";
  WriteZip(path, MinimalWorkbook(kSheet, kStyles));
  const std::string before = ReadFile(path);
  auto app = CreateBuiltinApplication();
  Workbook& book = app->Workbooks().Open(path);
  try {
    book.Worksheets()[0]->Cells(1, 1).NumberFormat(refused);
    FAIL() << "the code was taken";
  } catch (const HostError& e) {
    EXPECT_THAT(e.what(), HasSubstr(refused));
  }
  book.Save();
  EXPECT_EQ(ReadFile(path), before);
}

// On a protected sheet, locked cells refuse a format (naming sheet and cell); unlocked cells
// and sheets whose protection allows formatting take it.
TEST(HostWrite, ProtectedSheetsRefuseLockedCells) {
  auto app = CreateBuiltinApplication();
  Workbook& book = app->Workbooks().Open(Fixture("regular/opx-protected.xlsx"));
  Worksheet& locked = *book.Worksheets()[1];
  ASSERT_EQ(locked.Name(), "Locked");
  try {
    locked.Cells(2, 2).NumberFormat("dd-mm-yyyy");
    FAIL() << "a locked cell took a format";
  } catch (const HostError& e) {
    EXPECT_THAT(e.what(), HasSubstr("protected sheet"));
    EXPECT_THAT(e.what(), HasSubstr("B2 of sheet \"Locked\""));
  }
  EXPECT_NO_THROW(locked.Cells(5, 2).NumberFormat("dd-mm-yyyy"));
  EXPECT_NO_THROW(book.Worksheets()[0]->Cells(2, 2).NumberFormat("dd-mm-yyyy"));

  TempDir dir;
  const std::string allowed = dir / "allowed.xlsx";
  WriteZip(allowed,
           MinimalWorkbook(kSheet, kStyles, R"(<sheetProtection sheet="1" formatCells="0"/>)"));
  Workbook& other = app->Workbooks().Open(allowed);
  EXPECT_NO_THROW(other.Worksheets()[0]->Cells(1, 1).NumberFormat("dd-mm-yyyy"));
}

// A package without a styles part gets one, with its relationship and content type, and
// keeps the package's namespace.
TEST(HostWrite, MissingStylesPartIsAdded) {
  TempDir dir;
  const std::string path = CopyFixture(dir, "odd/no-styles.xlsx");
  {
    auto app = CreateBuiltinApplication();
    Workbook& book = app->Workbooks().Open(path);
    book.Worksheets()[0]->Cells(2, 2).NumberFormat("dd-mm-yyyy");
    book.Save();
  }
  const auto entries = RawEntries(path);
  std::string stylesName;
  for (const auto& [name, entry] : entries) {
    if (name.find("styles") != std::string::npos) stylesName = name;
  }
  ASSERT_FALSE(stylesName.empty());
  EXPECT_THAT(EntryText(path, stylesName), HasSubstr("formatCode=\"dd-mm-yyyy\""));
  EXPECT_THAT(EntryText(path, "[Content_Types].xml"), HasSubstr("spreadsheetml.styles+xml"));
  EXPECT_THAT(EntryText(path, "xl/_rels/workbook.xml.rels"), HasSubstr("/styles\""));
  auto app = CreateBuiltinApplication();
  EXPECT_EQ(ListingOf(path).size(), ListingOf(Fixture("odd/no-styles.xlsx")).size());
}

}  // namespace
}  // namespace orv::host::testing
