#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <thread>
#include <tuple>

#include "host/object_model.h"
#include "host_test_util.h"

namespace orv::host::testing {
namespace {

using Call = std::tuple<int, int, std::string>;

const std::string kStyles =
    R"(<cellXfs count="3"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>)"
    R"(<xf numFmtId="14" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>)"
    R"(<xf numFmtId="2" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/></cellXfs>)";

// 40,000 rows of a date, a number and a text, a few rows and cells missing: several bands of
// cells, each cut between threads.
std::string Rows() {
  std::string rows;
  for (unsigned r = 1; r <= 40000; ++r) {
    if (r % 97 == 0) continue;
    const std::string n = std::to_string(r);
    rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\" s=\"1\"><v>" + std::to_string(40000 + r % 3000) +
            "</v></c>";
    if (r % 5 != 0) rows += "<c r=\"B" + n + "\" s=\"2\"><v>" + n + ".5</v></c>";
    rows += "<c r=\"D" + n + "\" t=\"inlineStr\"><is><t>t" + n + "</t></is></c></row>";
  }
  return rows;
}

HostOptions Threads(unsigned threads) {
  HostOptions options;
  options.visitThreads = threads;
  options.saveTime = 1700000000;
  return options;
}

// The visit the judged one must equal: ForEachValueCell, texts read and judged on the spot.
std::vector<Call> SerialCalls(Worksheet& sheet, const Worksheet::CellJudge& judge) {
  std::vector<Call> calls;
  sheet.ForEachValueCell(1, 1, 40000, 4, [&](int row, int column) {
    std::string text;
    if (judge(row, column, text)) calls.emplace_back(row, column, text);
  });
  return calls;
}

bool IsDate(Worksheet& sheet, int row, int column, std::string& text) {
  text = sheet.CellText(row, column);
  return text.find('/') != std::string::npos;
}

// Whatever the number of threads judging, the cells are applied in the visit's order with the
// texts their judgement left, and the saved workbook is the same bytes.
TEST(JudgedVisit, ManyThreadsVisitAsOne) {
  TempDir dir;
  const std::string path = dir / "dates.xlsx";
  WriteZip(path, MinimalWorkbook(Rows(), kStyles));
  std::vector<Call> expected;
  {
    auto app = CreateBuiltinApplication(Threads(1));
    Worksheet& sheet = *app->Workbooks().Open(path).Worksheets()[0];
    expected = SerialCalls(sheet, [&](int r, int c, std::string& t) { return IsDate(sheet, r, c, t); });
  }
  ASSERT_EQ(expected.size(), 40000u - 40000u / 97);
  EXPECT_EQ(expected[0], Call(1, 1, "7/7/2009"));

  std::string saved;
  for (const unsigned threads : {1u, 2u, 5u}) {
    const std::string copy = dir / ("copy" + std::to_string(threads) + ".xlsx");
    fs::copy_file(path, copy);
    auto app = CreateBuiltinApplication(Threads(threads));
    Workbook& book = app->Workbooks().Open(copy);
    Worksheet& sheet = *book.Worksheets()[0];
    std::vector<Call> calls;
    std::mutex mutex;
    std::set<std::thread::id> judges;
    const std::thread::id caller = std::this_thread::get_id();
    sheet.ForEachValueCellJudged(
        1, 1, 40000, 4,
        [&](int row, int column, std::string& text) {
          {
            const std::lock_guard<std::mutex> lock(mutex);
            judges.insert(std::this_thread::get_id());
          }
          return IsDate(sheet, row, column, text);
        },
        [&](int row, int column, const std::string& text) {
          EXPECT_EQ(std::this_thread::get_id(), caller);
          calls.emplace_back(row, column, text);
          sheet.SetCellNumberFormat(row, column, "dd-mm-yyyy");
        });
    EXPECT_EQ(calls, expected) << threads << " threads";
    // With threads to spare, some cells were judged off the caller's thread.
    EXPECT_EQ(judges.size() > 1, threads > 1) << threads << " threads";
    EXPECT_EQ(sheet.CellText(1, 1), "07-07-2009");
    EXPECT_EQ(sheet.CellText(2, 2), "2.50");
    book.Save();
    app->Quit();
    if (saved.empty()) {
      saved = ReadFile(copy);
    } else {
      EXPECT_EQ(ReadFile(copy), saved) << threads << " threads";
    }
  }
}

// A judgement that fails ends the visit with the first failure in the visit's order, every
// cell before it applied and none after, though other threads judged later cells.
TEST(JudgedVisit, TheFirstFailureEndsTheVisit) {
  TempDir dir;
  const std::string path = dir / "dates.xlsx";
  WriteZip(path, MinimalWorkbook(Rows(), kStyles));
  for (const unsigned threads : {1u, 4u}) {
    auto app = CreateBuiltinApplication(Threads(threads));
    Worksheet& sheet = *app->Workbooks().Open(path).Worksheets()[0];
    const auto judge = [&](int row, int column, std::string& text) {
      if (column == 4 && (row == 20001 || row == 20002 || row == 39000)) {
        throw HostError("fails at D" + std::to_string(row));
      }
      return IsDate(sheet, row, column, text);
    };
    std::vector<Call> expected;
    try {
      SerialCalls(sheet, [&](int r, int c, std::string& t) {
        const bool kept = judge(r, c, t);
        if (kept) expected.emplace_back(r, c, t);
        return false;
      });
    } catch (const HostError&) {
    }
    ASSERT_EQ(std::get<0>(expected.back()), 20001);
    std::vector<Call> calls;
    try {
      sheet.ForEachValueCellJudged(1, 1, 40000, 4, judge,
                                   [&](int row, int column, const std::string& text) {
                                     calls.emplace_back(row, column, text);
                                   });
      ADD_FAILURE() << "no failure";
    } catch (const HostError& e) {
      EXPECT_STREQ(e.what(), "fails at D20001");
    }
    EXPECT_EQ(calls, expected) << threads << " threads";
  }
}

}  // namespace
}  // namespace orv::host::testing
