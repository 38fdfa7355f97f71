// The progress reports a run gives the window, without the window: "Start Changing" as the
// batch run does it (built-in host, journaled) over copies of one workbook, with a recorder
// that notes the time of every report (the run's per file, the host's ticks inside one). The
// window turns its event loop at these reports, so the longest gap between two of them is the
// longest the window goes without turning; it is printed with the reports on either side.
// Then the reports' cost: the whole conversion of the workbook (open, convert, save) without a
// progress callback and with one, alternately, the medians compared.
//
// Usage: progress_bench WORKBOOK [--files N] [--repeat N]
//   --files N   copies in the gap run (default 1)
//   --repeat N  conversions of each kind in the cost comparison (default 5; 0 skips it)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "batch/builtin_host.h"
#include "convert/conversion_options.h"
#include "formatted_choices.h"
#include "convert/is_date_text.h"
#include "convert/range_conversion.h"
#include "host/object_model.h"
#include "journal/journal.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using orv::bench::Formatted;

class Silent : public orv::batch::Prompts, public orv::batch::MousePointer {
 public:
  orv::batch::Answer Message(std::string_view text, orv::batch::Buttons, orv::batch::Icon,
                             std::string_view) override {
    if (text != orv::batch::kDoneMessage) std::fprintf(stderr, "box: %.*s\n", static_cast<int>(text.size()), text.data());
    return orv::batch::Answer::Ok;
  }
  void Set(int) override {}
};

// Notes the time of every report and keeps the longest gap.
class Recorder : public orv::batch::RunProgress, public orv::host::HostProgress {
 public:
  void Working(int position, int count, std::string_view) override {
    Note("file " + std::to_string(position) + " of " + std::to_string(count) + " begins");
  }
  void Finished(int, int, int) override { Note("run finished"); }
  bool StopAfterFile() override {
    Note("file ended");
    return false;
  }
  void Tick(double fraction) override {
    char text[48];
    std::snprintf(text, sizeof text, "tick %.3f", fraction);
    Note(text);
  }
  void Note(const std::string& what) {
    const Clock::time_point now = Clock::now();
    const double gap = std::chrono::duration<double, std::milli>(now - last_).count();
    if (gap > longest) {
      longest = gap;
      between = before_ + " -> " + what;
    }
    last_ = now;
    before_ = what;
    ++reports;
  }
  void Start() {
    last_ = Clock::now();
    before_ = "press";
  }
  double longest = 0;
  std::string between;
  long reports = 0;

 private:
  Clock::time_point last_;
  std::string before_;
};

class NoOp : public orv::host::HostProgress {
 public:
  void Tick(double) override { ++ticks; }
  long ticks = 0;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  fs::path source;
  int files = 1, repeat = 5;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--files" && i + 1 < argc) {
      files = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--repeat" && i + 1 < argc) {
      repeat = std::max(0, std::atoi(argv[++i]));
    } else {
      source = a;
    }
  }
  if (source.empty() || !fs::exists(source)) {
    std::fprintf(stderr, "usage: progress_bench WORKBOOK [--files N] [--repeat N]\n");
    return 2;
  }
  const fs::path scratch = fs::temp_directory_path() / "orvandel-progress-bench";
  fs::remove_all(scratch);
  fs::create_directories(scratch / "journal");
  fs::create_directories(scratch / "registry");

  {
    orv::filelist::FileList list;
    for (int f = 1; f <= files; ++f) {
      const fs::path copy = scratch / ("book" + std::to_string(f) + ".xlsx");
      fs::copy_file(source, copy, fs::copy_options::overwrite_existing);
      list.Append(copy.string());
    }
    orv::journal::Journal journal(scratch / "journal");
    Recorder recorder;
    orv::host::HostOptions options{orv::numfmt::Locale::EnglishUS(), nullptr};
    options.progress = &recorder;
    options.journal = &journal;
    orv::batch::BuiltinHostProvider hosts(options,
                                          orv::batch::InstanceRegistry(scratch / "registry"));
    const Formatted choices;
    Silent ui;
    const Clock::time_point start = Clock::now();
    recorder.Start();
    orv::batch::BatchRun(list, choices, hosts, ui, ui, &recorder).WithJournal(&journal).Run();
    std::printf("run: %d file(s) of %s in %.3f s, %ld reports; longest gap %.1f ms (%s)\n", files,
                source.filename().c_str(),
                std::chrono::duration<double>(Clock::now() - start).count(), recorder.reports,
                recorder.longest, recorder.between.c_str());
  }

  if (repeat > 0) {
    std::vector<double> without, with, cpuWithout, cpuWith;
    long ticks = 0;
    const fs::path copy = scratch / "cost.xlsx";
    for (int r = 0; r < 2 * repeat; ++r) {
      const bool ticking = r % 2 == 1;
      fs::copy_file(source, copy, fs::copy_options::overwrite_existing);
      NoOp progress;
      orv::host::HostOptions options;
      if (ticking) options.progress = &progress;
      const Clock::time_point start = Clock::now();
      const std::clock_t cpuStart = std::clock();
      auto app = orv::host::CreateBuiltinApplication(options);
      orv::host::Workbook& book = app->Workbooks().Open(copy.string());
      const Formatted choices;
      const orv::convert::DateTextReader dates(orv::numfmt::Locale::EnglishUS());
      orv::convert::ConvertWorkbook(book, {choices, dates, nullptr});
      book.Save();
      app->Quit();
      (ticking ? with : without).push_back(std::chrono::duration<double>(Clock::now() - start).count());
      (ticking ? cpuWith : cpuWithout)
          .push_back(static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC);
      ticks += progress.ticks;
    }
    const double a = Median(without), b = Median(with);
    const double ca = Median(cpuWithout), cb = Median(cpuWith);
    // Wall time follows the machine's other work; the processor time of all threads less so.
    std::printf("cost: median wall %.3f s without a progress callback, %.3f s with one (%ld ticks "
                "per conversion): %+.1f %%; processor time %.3f s against %.3f s: %+.1f %%\n",
                a, b, ticks / repeat, (b / a - 1) * 100, ca, cb, (cb / ca - 1) * 100);
  }
  fs::remove_all(scratch);
  return 0;
}
