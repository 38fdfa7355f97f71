// The whole job on one workbook through the built-in host: open, read every cell's text, give
// the date cells a new format, save, quit. Works on a copy; prints one machine-readable line:
//   orvandel seconds=... peak_kib=... cells=... date_cells=... open_s=... visit_s=... save_s=...
//   cpu_s=... open_cpu_s=... visit_cpu_s=... save_cpu_s=... (open_s: Open; visit_s: reading texts and setting formats; save_s: Save and Quit;
// cpu_s: CPU time of the whole process; open_cpu_s, visit_cpu_s, save_cpu_s: of each step, on
// every thread).
//
// Usage: host_bench WORKBOOK [--format CODE] [--threads N]
// --threads: the threads that read, visit and save a worksheet (default: the machine's cores).
// A large input: python3 bench/generate_workbook.py big.xlsx --rows 100000

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "convert/is_date_text.h"
#include "host/object_model.h"

namespace {

namespace fs = std::filesystem;

long PeakKib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;  // kibibytes on Linux
}

// User and system CPU time: steadier than the wall time on a shared machine.
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return s(usage.ru_utime) + s(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s WORKBOOK [--format CODE] [--threads N]\n", argv[0]);
    return 2;
  }
  const fs::path source = argv[1];
  std::string code = "dd-mm-yyyy";
  unsigned threads = 0;
  for (int i = 2; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--format") == 0) code = argv[++i];
    if (std::strcmp(argv[i], "--threads") == 0) threads = static_cast<unsigned>(std::atoi(argv[++i]));
  }
  const fs::path copy = fs::temp_directory_path() /
                        ("host_bench_" + std::to_string(getpid()) + source.extension().string());
  std::error_code ec;
  fs::copy_file(source, copy, fs::copy_options::overwrite_existing, ec);
  if (ec) {
    std::fprintf(stderr, "cannot copy %s: %s\n", source.c_str(), ec.message().c_str());
    return 1;
  }

  long long cells = 0;
  long long dateCells = 0;
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  Clock::time_point opened, visited;
  double openedCpu = 0, visitedCpu = 0;
  try {
    orv::host::HostOptions options;
    options.readThreads = threads;
    options.saveThreads = threads;
    options.visitThreads = threads;
    auto app = orv::host::CreateBuiltinApplication(options);
    orv::host::Workbook& book = app->Workbooks().Open(copy.string());
    opened = Clock::now();
    openedCpu = CpuSeconds();
    for (orv::host::Worksheet* sheet : book.Worksheets()) {
      const orv::host::Range used = sheet->UsedRange();
      const int lastRow = used.Row() + used.RowCount() - 1;
      const int lastColumn = used.Column() + used.ColumnCount() - 1;
      sheet->ForEachValueCell(used.Row(), used.Column(), lastRow, lastColumn,
                              [&](int, int) { ++cells; });
      // Texts judged on the visit threads, formats given in order, as the conversion does.
      sheet->ForEachValueCellJudged(
          used.Row(), used.Column(), lastRow, lastColumn,
          [&](int row, int column, std::string& text) {
            text = sheet->CellText(row, column);
            return orv::convert::IsDateText(text, options.locale);
          },
          [&](int row, int column, const std::string&) {
            ++dateCells;
            sheet->SetCellNumberFormat(row, column, code);
          });
    }
    visited = Clock::now();
    visitedCpu = CpuSeconds();
    book.Save();
    app->Quit();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "failed: %s\n", e.what());
    fs::remove(copy, ec);
    return 1;
  }
  const auto end = Clock::now();
  auto secondsOf = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
  fs::remove(copy, ec);
  std::printf(
      "orvandel seconds=%.3f peak_kib=%ld cells=%lld date_cells=%lld open_s=%.3f visit_s=%.3f "
      "save_s=%.3f cpu_s=%.3f open_cpu_s=%.3f visit_cpu_s=%.3f save_cpu_s=%.3f\n",
      secondsOf(end - start), PeakKib(), cells, dateCells, secondsOf(opened - start),
      secondsOf(visited - opened), secondsOf(end - visited), CpuSeconds(), openedCpu,
      visitedCpu - openedCpu, CpuSeconds() - visitedCpu);
  return 0;
}
