#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/object_model.h"
#include "host/worksheet_part.h"
#include "host_test_util.h"

namespace orv::host::testing {
namespace {

using ::testing::HasSubstr;

// Parts larger than one parsing piece: a comment holding "</row>" where a piece would be cut,
// rows out of order and a repeated cell at the end, and a shared-string table of many pieces.
// Every cell reads as written, and a save keeps them all.
TEST(HostLargeParts, PiecesCutAnywhereReadAndSaveWhole) {
  const int kRows = 40000;
  std::string rows;
  std::string strings;
  bool commented = false;
  for (int r = 1; r <= kRows; ++r) {
    if (rows.size() > WorksheetPart::kPieceSize - 200 && !commented) {
      // Pieces are cut at the first "</row>" past a piece of sheet data: here, in the comment.
      rows.append(WorksheetPart::kPieceSize - 10 - rows.size(), ' ');
      rows += "<!-- a comment with </row> in it, then more </row> -->";
      commented = true;
    }
    rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" +
            std::to_string(r) + "</v></c><c r=\"B" + std::to_string(r) + "\" t=\"s\"><v>" +
            std::to_string(r - 1) + "</v></c></row>";
    strings += "<si><t>text " + std::to_string(r) + "</t></si>";
  }
  // Out of order, and C1 twice: the last one counts.
  rows += R"(<row r="1"><c r="C1"><v>1</v></c><c r="C1"><v>2</v></c></row>)";
  auto parts = MinimalWorkbook(rows);
  parts.emplace_back(
      "xl/sharedStrings.xml",
      R"(<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)" +
          strings + "</sst>");
  parts[3].second.insert(
      parts[3].second.find("</Relationships>"),
      R"(<Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)");
  TempDir dir;
  const std::string path = dir / "large.xlsx";
  WriteZip(path, parts);

  const auto check = [&](Worksheet& sheet) {
    EXPECT_EQ(sheet.CellText(1, 3), "2");
    EXPECT_EQ(sheet.CellText(kRows, 2), "text " + std::to_string(kRows));
    int cells = 0;
    std::string wrong;
    sheet.ForEachValueCell(1, 1, kRows, 3, [&](int r, int c) {
      ++cells;
      const std::string text = sheet.CellText(r, c);
      if ((c == 1 && text != std::to_string(r) && text != std::to_string(r) + ".00") ||
          (c == 2 && text != "text " + std::to_string(r))) {
        if (wrong.empty()) wrong = std::to_string(r) + "," + std::to_string(c) + ": " + text;
      }
    });
    EXPECT_EQ(cells, 2 * kRows + 1);
    EXPECT_EQ(wrong, "");
  };
  {
    auto app = CreateBuiltinApplication();
    Worksheet& sheet = *app->Workbooks().Open(path).Worksheets()[0];
    check(sheet);
    sheet.Cells(kRows - 5, 1).NumberFormat("0.00");
    sheet.Cells(kRows + 3, 1).NumberFormat("0.00");
    app->Workbooks()(1).Save();
  }
  auto app = CreateBuiltinApplication();
  Worksheet& sheet = *app->Workbooks().Open(path).Worksheets()[0];
  check(sheet);
  EXPECT_EQ(sheet.CellText(kRows - 5, 1), std::to_string(kRows - 5) + ".00");
  EXPECT_EQ(sheet.UsedRange().RowCount(), kRows + 3);
  EXPECT_THAT(EntryText(path, "xl/worksheets/sheet1.xml"),
              HasSubstr("a comment with </row> in it"));
}

// A sheet of several pieces is inflated ahead of its parsing: damage far into it still fails the
// open with the file, the part and the reason, and nothing is left running.
TEST(HostLargeParts, DamageFarIntoALargeSheetIsReported) {
  std::string rows;
  for (unsigned r = 1; rows.size() < (std::size_t{5} << 20); ++r) {
    rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" +
            std::to_string(r * 2654435761u) + "</v></c></row>";
  }
  TempDir dir;
  const std::string path = dir / "damaged.xlsx";
  WriteZip(path, MinimalWorkbook(rows));
  std::string bytes = ReadFile(path);
  const std::string packed = RawEntries(path).at("xl/worksheets/sheet1.xml").compressed;
  const std::size_t at = bytes.find(packed);
  ASSERT_NE(at, std::string::npos);
  for (std::size_t i = packed.size() * 3 / 4; i < packed.size() * 3 / 4 + 64; ++i) {
    bytes[at + i] = static_cast<char>(~bytes[at + i]);
  }
  WriteFile(path, bytes);
  auto app = CreateBuiltinApplication();
  try {
    app->Workbooks().Open(path);
    FAIL() << "opened";
  } catch (const HostError& e) {
    EXPECT_THAT(e.what(), HasSubstr(path));
    EXPECT_THAT(e.what(), HasSubstr("/xl/worksheets/sheet1.xml"));
    EXPECT_THAT(e.what(), HasSubstr("damaged"));
  }
}

}  // namespace
}  // namespace orv::host::testing
