#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/object_model.h"
#include "host_test_util.h"

namespace orv::host::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

const std::string kStyles =
    R"(<cellXfs count="2"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>)"
    R"(<xf numFmtId="2" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/></cellXfs>)";

HostOptions Threads(unsigned threads) {
  HostOptions options;
  options.readThreads = threads;
  options.saveThreads = 2;
  options.saveTime = 1700000000;
  return options;
}

// About 7 MB of sheet data holding every kind of cell. From row 30,000 on, rows carry no
// number for a stretch longer than a piece, so that some piece starts with a row numbered only
// by the rows before it; rows out of order and a repeated cell come last.
std::string MixedRows() {
  std::string rows;
  unsigned r = 1;
  for (; r < 30000; ++r) {
    const std::string n = std::to_string(r);
    rows += "<row r=\"" + n + "\"" + (r % 1000 == 0 ? R"( customFormat="1" s="1")" : "") +
            "><c r=\"A" + n + "\" s=\"1\"><v>" + std::to_string(r * 2654435761u % 100000) +
            "</v></c><c r=\"B" + n + "\" t=\"inlineStr\"><is><t>in " + n + "</t></is></c><c r=\"C" +
            n + "\" t=\"str\"><f>A1</f><v>str &amp; " + n + "</v></c><c r=\"D" + n +
            "\" t=\"e\"><v>#N/A</v></c><c r=\"E" + n + "\" t=\"b\"><v>" + (r % 2 ? "1" : "0") +
            "</v></c></row>";
    if (r % 777 == 0) rows += "<row r=\"" + std::to_string(r + 1) + "\"/>";  // no cells
  }
  for (; r < 60000; ++r) {
    rows += "<row><c><v>" + std::to_string(r) + "</v></c><c t=\"inlineStr\"><is><t>u " +
            std::to_string(r) + "</t></is></c></row>";
  }
  rows += R"(<row r="5"><c r="F5"><v>1</v></c><c r="F5"><v>2</v></c></row>)";
  return rows;
}

// Whatever the number of threads parsing the pieces, a sheet reads the same, cell for cell, and
// a change saved afterwards gives the same bytes.
TEST(ParallelRead, ManyThreadsReadAsOne) {
  TempDir dir;
  const std::string path = dir / "mixed.xlsx";
  WriteZip(path, MinimalWorkbook(MixedRows(), kStyles));
  const std::vector<std::string> one = ListingOf(path, Threads(1));
  ASSERT_EQ(one.size(), 29999u * 5 + 30000u * 2 + 1);
  EXPECT_EQ(one[1], "Data\tB1\tin 1");
  EXPECT_THAT(one, ::testing::Contains("Data\tA45678\t45678"));
  EXPECT_THAT(one, ::testing::Contains("Data\tB59999\tu 59999"));
  EXPECT_THAT(one, ::testing::Contains("Data\tF5\t2"));
  EXPECT_THAT(one, ::testing::Contains("Data\tC29999\tstr & 29999"));
  std::string saved;
  for (const unsigned threads : {1u, 2u, 5u}) {
    EXPECT_EQ(ListingOf(path, Threads(threads)), one) << threads << " threads";
    const std::string copy = dir / ("copy" + std::to_string(threads) + ".xlsx");
    fs::copy_file(path, copy);
    {
      auto app = CreateBuiltinApplication(Threads(threads));
      Worksheet& sheet = *app->Workbooks().Open(copy).Worksheets()[0];
      // New cells: one in a row formatted as a whole starts from the row's format.
      sheet.Cells(29000, 9).NumberFormat("0.000");
      sheet.Cells(29001, 9).NumberFormat("0.000");
      sheet.Cells(45000, 1).NumberFormat("0.000");
      sheet.Cells(45001, 3).NumberFormat("0.000");
      app->Workbooks()(1).Save();
    }
    if (saved.empty()) {
      saved = ReadFile(copy);
    } else {
      EXPECT_EQ(ReadFile(copy), saved) << threads << " threads";
    }
  }
  auto app = CreateBuiltinApplication(Threads(2));
  Worksheet& sheet = *app->Workbooks().Open(dir / "copy1.xlsx").Worksheets()[0];
  EXPECT_EQ(sheet.CellText(45000, 1), "45000.000");
  EXPECT_EQ(sheet.CellText(45001, 2), "u 45001");
}

// Of several broken cells in several pieces, the first in the file is the one reported, as
// when the pieces are read one after another; XML that cannot be read in pieces is read whole
// for its reason.
TEST(ParallelRead, TheFirstFaultInTheFileIsReported) {
  const auto rows = [](const std::string& first, const std::string& second) {
    std::string text;
    for (unsigned r = 1; r <= 100000; ++r) {
      const std::string value = r == 40000 ? first : r == 80000 ? second : std::to_string(r);
      text += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" +
              value + "</v></c></row>";
    }
    return text;
  };
  TempDir dir;
  const std::string cells = dir / "cells.xlsx";
  const std::string xml = dir / "xml.xlsx";
  WriteZip(cells, MinimalWorkbook(rows("first", "second")));
  WriteZip(xml, MinimalWorkbook(rows("1", "<c><v>2</v></c><c>")));
  for (const unsigned threads : {1u, 4u}) {
    try {
      ListingOf(cells, Threads(threads));
      ADD_FAILURE() << "opened";
    } catch (const HostError& e) {
      EXPECT_THAT(e.what(), HasSubstr("cell A40000 holds \"first\""));
      EXPECT_THAT(e.what(), Not(HasSubstr("second")));
    }
    try {
      ListingOf(xml, Threads(threads));
      ADD_FAILURE() << "opened";
    } catch (const HostError& e) {
      EXPECT_THAT(e.what(), HasSubstr(xml));
      EXPECT_THAT(e.what(), HasSubstr("/xl/worksheets/sheet1.xml"));
    }
  }
}

}  // namespace
}  // namespace orv::host::testing
