#pragma once

// The batch run behind "Start Changing": every path of the file list in list order, each in a
// host instance of its own, converted in the scope chosen for it, saved in place, the instance
// ended; then "Done.". Its numbered steps run under the error report, so one failing file never
// stops the others.

#include <string_view>
#include <vector>

#include "batch/host_provider.h"
#include "batch/prompts.h"
#include "batch/step_runner.h"
#include "convert/conversion_options.h"
#include "filelist/file_list.h"
#include "journal/journal.h"

namespace orv::batch {

inline constexpr std::string_view kDoneMessage = "Done.";
inline constexpr std::string_view kNoFilesMessage = "No files added.";
inline constexpr std::string_view kBlockPrompt = "Highlight a block of cells with mouse";
// The input box type that asks for a cell reference: the user marks a block.
inline constexpr int kRangeInput = 8;

// Told how a run goes, for a person to see; the run never waits for it.
class RunProgress {
 public:
  virtual ~RunProgress() = default;
  // File `position` of `count` (from 1) is about to be opened.
  virtual void Working(int position, int count, std::string_view path) = 0;
  // The run has been through the list: `cells` date cells were given the new format (also those
  // that had it already) in the `files` files saved; `failed` files were not converted.
  virtual void Finished(int cells, int files, int failed) = 0;
  // Asked after each file, converted or not: true stops the run there, the files after it left
  // untouched. A stopped run is ended like any other (journaled), without the "Done." box.
  virtual bool StopAfterFile() { return false; }
  // Instead of Finished for a stopped run: as Finished, and `untouched` files were not opened.
  virtual void Stopped(int cells, int files, int failed, int untouched) {
    static_cast<void>(untouched);
    Finished(cells, files, failed);
  }
};

// The handler PushButton2_Click. It holds references only: the list, the choices and the
// window stay the window's, and are read as the run goes.
class BatchRun {
 public:
  static constexpr std::string_view kHandlerName = "PushButton2_Click";

  BatchRun(const filelist::FileList& files, const convert::ConversionOptions& options,
           HostProvider& hosts, Prompts& prompts, MousePointer& pointer,
           RunProgress* progress = nullptr);

  // Runs the whole batch; returns when the run has ended. Never throws for a failing file: every
  // failure is shown as an error report.
  void Run();
  // Journals the run: begun before the first file, ended (and older runs pruned) after the
  // last. A journal that cannot be begun, or fails on a file, stops the run. It must be the
  // journal of the hosts' instances.
  BatchRun& WithJournal(journal::Journal* journal) {
    journal_ = journal;
    return *this;
  }

 private:
  struct State;
  std::vector<Step> Steps(State& state);

  const filelist::FileList& files_;
  const convert::ConversionOptions& options_;
  HostProvider& hosts_;
  Prompts& prompts_;
  MousePointer& pointer_;
  RunProgress* progress_;
  journal::Journal* journal_ = nullptr;
};

}  // namespace orv::batch
