#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/object_model.h"
#include "host_test_util.h"

namespace orv::host::testing {
namespace {

using ::testing::HasSubstr;

const char* kStyles =
    R"(<fonts count="1"><font/></fonts><fills count="1"><fill/></fills><borders count="1"><border/></borders>)"
    R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
    R"(<cellXfs count="2"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>)"
    R"(<xf numFmtId="14" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/></cellXfs>)";

// Gives A1:D1 and A3 the format dd-mm-yyyy (a new cell format 2), saves, and returns the
// sheet's sheet data as saved.
std::string SaveWithNewFormats(const std::string& path) {
  {
    auto app = CreateBuiltinApplication();
    Worksheet& sheet = *app->Workbooks().Open(path).Worksheets()[0];
    for (int column = 1; column <= 4; ++column) sheet.Cells(1, column).NumberFormat("dd-mm-yyyy");
    sheet.Cells(3, 1).NumberFormat("dd-mm-yyyy");
    app->Workbooks()(1).Save();
  }
  const std::string xml = EntryText(path, "xl/worksheets/sheet1.xml");
  const std::size_t begin = xml.find("<sheetData>");
  const std::size_t end = xml.find("</sheetData>");
  return begin == std::string::npos || end == std::string::npos
             ? xml
             : xml.substr(begin + 11, end - begin - 11);
}

// Only the changed cells' format attributes change: quotes, attribute order, blanks between
// elements, comments and character references elsewhere stay as they were written.
TEST(HostRewriteInPlace, ChangedCellsKeepTheirOwnWriting) {
  const std::string rows =
      "\n  <row r=\"1\"><c r=\"A1\" s=\"1\"><v>45000</v></c><c r='B1' s='0' t=\"n\"><v>7</v></c>"
      "<!-- B1 < C1 --><c r=\"C1\"><v>8</v></c><c t=\"n\"\n><v>9</v></c></row>\n"
      "  <row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>a&#13;b &amp; c</t></is></c></row>\n"
      "  <row r=\"3\" spans=\"1:1\"><c r=\"A3\" s=\"1\"/></row>\n";
  TempDir dir;
  const std::string path = dir / "book.xlsx";
  WriteZip(path, MinimalWorkbook(rows, kStyles));
  EXPECT_EQ(SaveWithNewFormats(path),
            "\n  <row r=\"1\"><c r=\"A1\" s=\"2\"><v>45000</v></c><c r='B1' s='2' t=\"n\"><v>7</v></c>"
            "<!-- B1 < C1 --><c r=\"C1\" s=\"2\"><v>8</v></c><c s=\"2\" t=\"n\"\n><v>9</v></c></row>\n"
            "  <row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>a&#13;b &amp; c</t></is></c></row>\n"
            "  <row r=\"3\" spans=\"1:1\"><c r=\"A3\" s=\"2\"/></row>\n");

  auto app = CreateBuiltinApplication();
  Worksheet& sheet = *app->Workbooks().Open(path).Worksheets()[0];
  EXPECT_EQ(sheet.CellText(1, 1), "15-03-2023");
  EXPECT_EQ(sheet.CellText(1, 2), "07-01-1900");
  EXPECT_EQ(sheet.CellText(1, 4), "09-01-1900");
  EXPECT_EQ(sheet.CellText(2, 1), "a\rb & c");
}

// Formats are written where reading found them, however the cell is written: the format first,
// blanks around "=", no reference, an empty element, rows out of their order (which reading
// sorts, so that the piece is parsed again to find its cells).
TEST(HostRewriteInPlace, EveryWritingOfACellTakesItsFormatInPlace) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"(<row r="1"><c s="1" r="A1"><v>45000</v></c><c r="B1" s = "0"><v>7</v></c>)"
       "<c\tr=\"C1\"><v>8</v></c><c/></row><row r=\"3\"><c r=\"A3\"\n/></row>",
       R"(<row r="1"><c s="2" r="A1"><v>45000</v></c><c r="B1" s = "2"><v>7</v></c>)"
       "<c\tr=\"C1\" s=\"2\"><v>8</v></c><c s=\"2\"/></row><row r=\"3\"><c r=\"A3\" s=\"2\"\n/></row>"},
      {R"(<row r="3"><c r="A3" s="1"><v>45001</v></c></row>)"
       R"(<row r="1"><c r="A1" s="1"><v>45000</v></c><c r="B1"/><c r="C1"/><c r="D1"/></row>)",
       R"(<row r="3"><c r="A3" s="2"><v>45001</v></c></row>)"
       R"(<row r="1"><c r="A1" s="2"><v>45000</v></c><c r="B1" s="2"/><c r="C1" s="2"/><c r="D1" s="2"/></row>)"},
  };
  for (const auto& [rows, expected] : cases) {
    SCOPED_TRACE(rows);
    TempDir dir;
    const std::string path = dir / "book.xlsx";
    WriteZip(path, MinimalWorkbook(rows, kStyles));
    EXPECT_EQ(SaveWithNewFormats(path), expected);
    auto app = CreateBuiltinApplication();
    Worksheet& sheet = *app->Workbooks().Open(path).Worksheets()[0];
    EXPECT_EQ(sheet.CellText(1, 1), "15-03-2023");
  }
}

// A row without its number, or a number or format written with a character reference or a
// line break, is written anew whole: still every cell gets its format and keeps its value.
TEST(HostRewriteInPlace, UnusualWritingIsWrittenAnew) {
  const std::string rowTwoAndThree = R"(<row><c r="A2"><v>1</v></c></row><row><c><v>45001</v></c></row>)";
  const std::string rowTwo = R"(<row r="2"><c r="A2"><v>1</v></c></row>)";
  const std::string rowThree = R"(<row r="3"><c><v>45001</v></c></row>)";
  const std::string cells = R"(<c r="B1"><v>7</v></c><c r="C1" s="1"><v>8</v></c><c r="D1"><v>9</v></c>)";
  const std::vector<std::string> sheets = {
      R"(<row r="1"><c r="A1" s="&#49;"><v>45000</v></c>)" + cells + "</row>" + rowTwo + rowThree,
      R"(<row r="1"><c r="&#65;1" s="1"><v>45000</v></c>)" + cells + "</row>" + rowTwo + rowThree,
      "<row r=\"1\"><c r=\"A1\" s=\"1\n\"><v>45000</v></c>" + cells + "</row>" + rowTwo + rowThree,
      R"(<row r="&#49;"><c r="A1" s="1"><v>45000</v></c>)" + cells + "</row>" + rowTwo + rowThree,
      R"(<row r="1"><c r="A1" s="1"><v>45000</v></c>)" + cells + "</row>" + rowTwoAndThree,
  };
  for (const std::string& rows : sheets) {
    SCOPED_TRACE(rows);
    TempDir dir;
    const std::string path = dir / "book.xlsx";
    WriteZip(path, MinimalWorkbook(rows, kStyles));
    const std::string saved = SaveWithNewFormats(path);
    EXPECT_THAT(saved, HasSubstr(R"(<c r="A1" s="2"><v>45000</v></c>)"));

    auto app = CreateBuiltinApplication();
    Worksheet& sheet = *app->Workbooks().Open(path).Worksheets()[0];
    EXPECT_EQ(sheet.CellText(1, 1), "15-03-2023");
    EXPECT_EQ(sheet.CellText(1, 2), "07-01-1900");
    EXPECT_EQ(sheet.CellText(1, 3), "08-01-1900");
    EXPECT_EQ(sheet.CellText(1, 4), "09-01-1900");
    EXPECT_EQ(sheet.CellText(2, 1), "1");
    EXPECT_EQ(sheet.CellText(3, 1), "16-03-2023");
  }
}

// A sheet of several pieces saves to the same bytes whether its text was kept from opening or
// is read again: pieces written in place, written anew (an added cell) and left alone.
TEST(HostRewriteInPlace, KeptTextAndTextReadAgainSaveAlike) {
  std::string rows;
  const int kRows = 30000;
  for (int r = 1; r <= kRows; ++r) {
    const std::string n = std::to_string(r);
    rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\" s=\"1\"><v>" + std::to_string(40000 + r) +
            "</v></c><c r=\"B" + n + "\"><v>" + n + "</v></c></row>";
  }
  TempDir dir;
  const std::string original = dir / "original.xlsx";
  WriteZip(original, MinimalWorkbook(rows, kStyles));
  std::vector<std::string> saved;
  for (const std::uint64_t limit : {std::uint64_t{256} << 20, std::uint64_t{0}}) {
    const std::string path = dir / ("book" + std::to_string(saved.size()) + ".xlsx");
    fs::copy_file(original, path);
    HostOptions options;
    options.keptSheetTextLimit = limit;
    auto app = CreateBuiltinApplication(options);
    Worksheet& sheet = *app->Workbooks().Open(path).Worksheets()[0];
    for (int r = 1; r <= 5000; ++r) sheet.Cells(r, 1).NumberFormat("dd-mm-yyyy");
    sheet.Cells(kRows - 1, 3).NumberFormat("dd-mm-yyyy");
    app->Workbooks()(1).Save();
    saved.push_back(EntryText(path, "xl/worksheets/sheet1.xml"));
  }
  EXPECT_TRUE(saved[0] == saved[1]);
  EXPECT_THAT(saved[0], HasSubstr(R"(<c r="A5000" s="2">)"));
  EXPECT_THAT(saved[0], HasSubstr(R"(<c r="A5001" s="1">)"));
  EXPECT_THAT(saved[0], HasSubstr(R"(<c r="C)" + std::to_string(kRows - 1) + R"(" s="2"/>)"));
}

}  // namespace
}  // namespace orv::host::testing
