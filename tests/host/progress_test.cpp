// How far a file's work has gone, as the built-in host tells HostProgress: while it reads a
// large worksheet, judges its cells (on one thread and on several) and writes it again.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "host/object_model.h"
#include "host/progress_ticker.h"
#include "host_test_util.h"

namespace orv::host::testing {
namespace {

// Keeps every fraction; takes a little longer than the ticker's interval, so that no report
// of the host is dropped and each one is seen.
class Recorder : public HostProgress {
 public:
  void Tick(double fraction) override {
    fractions.push_back(fraction);
    std::this_thread::sleep_for(ProgressTicker::kInterval + std::chrono::milliseconds(1));
  }
  std::vector<double> fractions;
  int Between(double from, double to) const {
    int n = 0;
    for (double f : fractions) n += f >= from && f <= to ? 1 : 0;
    return n;
  }
};

TEST(HostProgress, ReadingJudgingAndWritingALargeSheetReportInTurn) {
  const int kRows = 60000;
  std::string rows;
  for (int r = 1; r <= kRows; ++r) {
    const std::string n = std::to_string(r);
    rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c><c r=\"B" + n +
            "\"><v>4" + n + "</v></c></row>";
  }
  TempDir dir;
  const std::string path = dir / "large.xlsx";
  WriteZip(path, MinimalWorkbook(rows));

  for (unsigned threads : {1u, 2u}) {
    SCOPED_TRACE(threads);
    WriteZip(path, MinimalWorkbook(rows));
    Recorder progress;
    HostOptions options;
    options.progress = &progress;
    options.readThreads = threads;
    options.visitThreads = threads;
    options.saveThreads = threads;
    auto app = CreateBuiltinApplication(options);
    Workbook& book = app->Workbooks().Open(path);
    const int read = progress.Between(0, kReadEnd);
    Worksheet& sheet = *book.Worksheets()[0];
    sheet.ForEachValueCellJudged(
        1, 1, kRows, 2, [](int, int column, std::string&) { return column == 2; },
        [&](int row, int column, const std::string&) {
          sheet.SetCellNumberFormat(row, column, "dd-mm-yyyy");
        });
    const int judged = progress.Between(kReadEnd, kVisitEnd);
    book.Save();
    app->Quit();

    EXPECT_GE(read, 3) << "the sheet is several pieces";
    EXPECT_GE(judged, 3) << "120,000 cells are many bands (and every 4096 cells on one thread)";
    EXPECT_GE(progress.Between(kVisitEnd, 1), 2) << "the rewritten sheet as it is written";
    for (std::size_t i = 1; i < progress.fractions.size(); ++i) {
      EXPECT_LE(progress.fractions[i - 1], progress.fractions[i] + 1e-9) << "never backwards";
    }
    EXPECT_LE(progress.fractions.back(), 1.0);
    EXPECT_GE(progress.fractions.front(), 0.0);
  }
}

}  // namespace
}  // namespace orv::host::testing
