// `orvandel-cli undo` and `orvandel-cli runs`: the runs the undo journal holds, and giving back
// the files a run replaced.

#include <iostream>
#include <string>
#include <vector>

#include "cli/cell_output.h"
#include "cli/commands.h"
#include "journal/journal.h"
#include "settings/journal_settings.h"

namespace orv::cli {
namespace {

constexpr std::string_view kUndoHelp =
    "usage: orvandel-cli undo [--dry-run] [RUN]\n"
    "\n"
    "Gives back every file run RUN (default: the last run; see `orvandel-cli runs`) replaced,\n"
    "exactly as it was before the run. A file changed since the run, or removed or moved, is\n"
    "left as it is and reported.\n"
    "\n"
    "  --dry-run   say what undo would do; write nothing\n"
    "\n"
    "Output, one line per file: FILE<TAB>ok<TAB>restored (with --dry-run: would restore),\n"
    "FILE<TAB>ok<TAB>unchanged (already as it was before the run) or FILE<TAB>error<TAB>MESSAGE.\n"
    "Exit status: 0 every file is as it was, 1 some file was not restored, 2 usage error.\n";

constexpr std::string_view kRunsHelp =
    "usage: orvandel-cli runs\n"
    "\n"
    "Lists the runs the undo journal holds, oldest first, one line per run:\n"
    "RUN<TAB>TIME<TAB>FILES<TAB>CELLS<TAB>undone|partly undone|not undone\n"
    "(TIME in UTC; CELLS is - for a run that did not get to its end).\n";

std::string StateText(journal::RunSummary::State state) {
  switch (state) {
    case journal::RunSummary::State::Undone:
      return "undone";
    case journal::RunSummary::State::PartlyUndone:
      return "partly undone";
    case journal::RunSummary::State::NotUndone:
      break;
  }
  return "not undone";
}

}  // namespace

int RunRuns(const std::vector<std::string>& args) {
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << kRunsHelp;
    return kExitOk;
  }
  if (!args.empty()) {
    std::cerr << "orvandel-cli runs: unexpected argument '" << args[0] << "'\n"
              << kRunsHelp.substr(0, kRunsHelp.find("\n\n") + 1);
    return kExitUsage;
  }
  for (const journal::RunSummary& run : journal::ListRuns(settings::JournalFolder())) {
    std::cout << run.id << '\t' << run.time << '\t' << run.files << '\t'
              << (run.cells < 0 ? std::string("-") : std::to_string(run.cells)) << '\t'
              << StateText(run.state) << '\n';
  }
  return kExitOk;
}

int RunUndo(const std::vector<std::string>& args) {
  bool dryRun = false;
  std::string id;
  auto usage = [](const std::string& message) {
    std::cerr << "orvandel-cli undo: " << message << "\n"
              << kUndoHelp.substr(0, kUndoHelp.find("\n\n") + 1);
    return kExitUsage;
  };
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") {
      std::cout << kUndoHelp;
      return kExitOk;
    }
    if (a == "--dry-run") {
      dryRun = true;
    } else if (!a.empty() && a[0] == '-') {
      return usage("unknown option '" + a + "'");
    } else if (!id.empty()) {
      return usage("one RUN at a time");
    } else {
      id = a;
    }
  }
  const std::filesystem::path folder = settings::JournalFolder();
  const std::vector<journal::RunSummary> runs = journal::ListRuns(folder);
  if (id.empty()) {
    if (runs.empty()) {
      std::cerr << "orvandel-cli undo: the undo journal holds no run\n";
      return kExitFailed;
    }
    id = runs.back().id;
  }
  std::vector<journal::FileUndo> results;
  try {
    results = journal::UndoRun(folder, id, dryRun);
  } catch (const journal::JournalError& e) {
    return usage(e.what());
  }
  bool anyFailed = false;
  for (const journal::FileUndo& r : results) {
    std::cout << Escaped(r.path);
    switch (r.result) {
      case journal::UndoResult::Restored:
        std::cout << "\tok\trestored\n";
        break;
      case journal::UndoResult::WouldRestore:
        std::cout << "\tok\twould restore\n";
        break;
      case journal::UndoResult::AlreadyOriginal:
        std::cout << "\tok\tunchanged\n";
        break;
      default:
        anyFailed = true;
        std::cout << "\terror\t" << Escaped(r.message) << '\n';
    }
  }
  return anyFailed ? kExitFailed : kExitOk;
}

}  // namespace orv::cli
