// The whole conversion of one large workbook through the real routines, as a batch run does it
// for one file: a new built-in instance opens the workbook, ConvertWorkbook gives every date cell
// "dd-mm-yyyy", the workbook is saved in place and the instance quits. Each repetition works on
// a fresh copy. Prints wall and CPU seconds per phase and cells per second.
//
// Usage: conversion_bench [WORKBOOK] [--repeat N]
// Without WORKBOOK the 100,000-row workbook of bench/compare.sh is used, generated on first use
// (with /usr/bin/python3 and bench/generate_workbook.py) in ${TMPDIR:-/tmp}/orvandel-bench.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "convert/conversion_options.h"
#include "formatted_choices.h"
#include "convert/is_date_text.h"
#include "convert/range_conversion.h"
#include "host/object_model.h"

namespace {

namespace fs = std::filesystem;

using orv::bench::Formatted;

class Counter : public orv::convert::ConversionObserver {
 public:
  bool WillChange(const orv::host::Range&, std::string_view, std::string_view) override {
    return true;
  }
  void Changed(const orv::host::Range&, std::string_view, std::string_view) override { ++cells; }
  long cells = 0;
};

struct Clock {
  std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
  std::clock_t cpu = std::clock();
};

struct Phase {
  double wall = 0, cpu = 0;
  void Add(const Clock& from) {
    const Clock now;
    wall += std::chrono::duration<double>(now.wall - from.wall).count();
    cpu += static_cast<double>(now.cpu - from.cpu) / CLOCKS_PER_SEC;
  }
};

fs::path DefaultWorkbook() {
  const char* tmp = std::getenv("TMPDIR");
  const fs::path dir = fs::path(tmp != nullptr ? tmp : "/tmp") / "orvandel-bench";
  const fs::path book = dir / "bench-100000.xlsx";
  if (fs::exists(book)) return book;
  fs::create_directories(dir);
  const fs::path generator = fs::path(__FILE__).parent_path() / "generate_workbook.py";
  std::printf("Generating %s...\n", book.c_str());
  const std::string command = "/usr/bin/python3 '" + generator.string() + "' '" + book.string() +
                              ".part' --rows 100000 && mv '" + book.string() + ".part' '" +
                              book.string() + "'";
  if (std::system(command.c_str()) != 0) return {};
  return book;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path source;
  int repeat = 3;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--repeat" && i + 1 < argc) {
      repeat = std::max(1, std::atoi(argv[++i]));
    } else {
      source = a;
    }
  }
  if (source.empty()) source = DefaultWorkbook();
  if (source.empty() || !fs::exists(source)) {
    std::fprintf(stderr, "conversion_bench: no workbook (pass one, or install python3)\n");
    return 1;
  }
  const fs::path copy = fs::temp_directory_path() / "orvandel-conversion-bench.xlsx";

  Phase open, convert, save, total;
  long dateCells = 0;
  for (int r = 0; r < repeat; ++r) {
    fs::copy_file(source, copy, fs::copy_options::overwrite_existing);
    const Clock start;
    auto app = orv::host::CreateBuiltinApplication();
    Clock phase;
    orv::host::Workbook& book = app->Workbooks().Open(copy.string());
    open.Add(phase);

    phase = Clock();
    const Formatted options;
    const orv::convert::DateTextReader dates(orv::numfmt::Locale::EnglishUS());
    Counter counter;
    orv::convert::ConvertWorkbook(book, {options, dates, &counter});
    convert.Add(phase);
    dateCells = counter.cells;

    phase = Clock();
    book.Save();
    app->Quit();
    save.Add(phase);
    total.Add(start);
  }
  fs::remove(copy);

  std::printf("workbook %s (%ld KiB), %d runs, %ld date cells converted per run\n", source.c_str(),
              static_cast<long>(fs::file_size(source) / 1024), repeat, dateCells);
  auto row = [&](const char* name, const Phase& p) {
    std::printf("%-8s wall %7.3f s  cpu %7.3f s  (per run)\n", name, p.wall / repeat,
                p.cpu / repeat);
  };
  row("open", open);
  row("convert", convert);
  row("save", save);
  row("total", total);
  std::printf("conversion: %.0f date cells per CPU second\n",
              convert.cpu > 0 ? static_cast<double>(dateCells) * repeat / convert.cpu : 0.0);
  return 0;
}
