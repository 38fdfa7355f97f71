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

namespace orv::batch {

inline constexpr std::string_view kDoneMessage = "Done.";
inline constexpr std::string_view kNoFilesMessage = "No files added.";
inline constexpr std::string_view kBlockPrompt = "Highlight a block of cells with mouse";
// The input box type that asks for a cell reference: the user marks a block.
inline constexpr int kRangeInput = 8;

// The handler PushButton2_Click. It holds references only: the list, the choices and the
// window stay the window's, and are read as the run goes.
class BatchRun {
 public:
  static constexpr std::string_view kHandlerName = "PushButton2_Click";

  BatchRun(const filelist::FileList& files, const convert::ConversionOptions& options,
           HostProvider& hosts, Prompts& prompts, MousePointer& pointer);

  // Runs the whole batch; returns when the run has ended. Never throws for a failing file: every
  // failure is shown as an error report.
  void Run();

 private:
  struct State;
  std::vector<Step> Steps(State& state);

  const filelist::FileList& files_;
  const convert::ConversionOptions& options_;
  HostProvider& hosts_;
  Prompts& prompts_;
  MousePointer& pointer_;
};

}  // namespace orv::batch
