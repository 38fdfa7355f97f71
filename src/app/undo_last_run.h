#pragma once

// "Undo Last Run": the window's way back from a run. The command sits in the window's context
// menu (a right click anywhere on the window outside the pickers) and on the usual undo key
// (Ctrl+Z), so the designed controls, captions and the "Done." box stay as they are. After the
// user says yes, it gives back every file of the newest run not undone yet and says which files
// it had to leave.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "batch/prompts.h"
#include "journal/journal.h"
#include "settings/settings_store.h"

class QAction;
class QWidget;

namespace orv::app {

inline constexpr const char* kUndoLastRunCaption = "Undo Last Run";

class UndoLastRun {
 public:
  // The journal in `folder`, kept as the store says.
  UndoLastRun(const settings::SettingsStore& store, std::filesystem::path folder);

  // Puts the command on `window`'s context menu and undo key.
  void Install(QWidget& window, batch::Prompts& prompts);
  // The journal of the runs: the host instances' save journal.
  journal::Journal& Journal() { return journal_; }
  // The journal for a run that starts now, with the store's current limits.
  journal::Journal& ForRun();
  // The command: asks, undoes the newest run not undone yet, and tells the user how it went.
  void Run();
  QAction* Action() const { return action_; }

 private:
  void Tell(const std::string& text);

  const settings::SettingsStore& store_;
  journal::Journal journal_;
  batch::Prompts* prompts_ = nullptr;
  QAction* action_ = nullptr;
};

// The run the command takes back: the newest one not wholly undone (so that the undo key, pressed
// again, goes one run further back).
std::optional<journal::RunSummary> LastRunToUndo(const std::vector<journal::RunSummary>& runs);
// The question asked before that run is undone: when it ran (local time) and how many files.
std::string UndoQuestion(const journal::RunSummary& run);

// What the command tells the user after undoing a run: every file back, or which were left.
std::string UndoReport(const std::vector<journal::FileUndo>& results);

}  // namespace orv::app
