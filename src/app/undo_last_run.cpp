#include "app/undo_last_run.h"

#include <QAction>
#include <QDateTime>
#include <QKeySequence>
#include <QWidget>

#include "settings/journal_settings.h"

namespace orv::app {
namespace {

journal::Limits LimitsOf(const settings::SettingsStore& store) {
  const settings::JournalChoices c = settings::ReadJournalChoices(store);
  return {c.enabled, c.runs, c.bytes};
}

}  // namespace

UndoLastRun::UndoLastRun(const settings::SettingsStore& store, std::filesystem::path folder)
    : store_(store), journal_(std::move(folder), LimitsOf(store)) {}

void UndoLastRun::Install(QWidget& window, batch::Prompts& prompts) {
  prompts_ = &prompts;
  action_ = new QAction(QString::fromUtf8(kUndoLastRunCaption), &window);
  action_->setShortcut(QKeySequence::Undo);
  action_->setShortcutContext(Qt::WindowShortcut);
  QObject::connect(action_, &QAction::triggered, [this] { Run(); });
  window.addAction(action_);
  window.setContextMenuPolicy(Qt::ActionsContextMenu);
}

journal::Journal& UndoLastRun::ForRun() {
  journal_.SetLimits(LimitsOf(store_));
  return journal_;
}

void UndoLastRun::Run() {
  const std::optional<journal::RunSummary> run = LastRunToUndo(journal::ListRuns(journal_.Folder()));
  if (!run) {
    Tell("There is no run to undo.");
    return;
  }
  // Taking a run back cannot itself be taken back: the user says so first.
  if (prompts_ != nullptr &&
      prompts_->Message(UndoQuestion(*run), batch::Buttons::YesNo, batch::Icon::None,
                        batch::kAppTitle) != batch::Answer::Yes) {
    return;
  }
  try {
    Tell(UndoReport(journal::UndoRun(journal_.Folder(), run->id, false)));
  } catch (const journal::JournalError& e) {
    Tell(e.what());
  }
}

void UndoLastRun::Tell(const std::string& text) {
  if (prompts_ != nullptr)
    prompts_->Message(text, batch::Buttons::Ok, batch::Icon::None, batch::kAppTitle);
}

std::optional<journal::RunSummary> LastRunToUndo(const std::vector<journal::RunSummary>& runs) {
  for (auto it = runs.rbegin(); it != runs.rend(); ++it)
    if (it->state != journal::RunSummary::State::Undone) return *it;
  return std::nullopt;
}

std::string UndoQuestion(const journal::RunSummary& run) {
  const QDateTime utc = QDateTime::fromString(QString::fromStdString(run.time), Qt::ISODate);
  const std::string when =
      utc.isValid() ? utc.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString()
                    : run.time;
  const std::string files = run.files == 1 ? " file it changed will be put back as it was"
                                           : " files it changed will be put back as they were";
  return "Undo the run of " + when + "?\n\nThe " + std::to_string(run.files) + files +
         " before it.";
}

std::string UndoReport(const std::vector<journal::FileUndo>& results) {
  std::string left;
  int back = 0;
  for (const journal::FileUndo& r : results) {
    if (r.result == journal::UndoResult::Restored ||
        r.result == journal::UndoResult::AlreadyOriginal) {
      ++back;
    } else {
      left += "\n" + r.path + ": " + r.message;
    }
  }
  const std::string files = back == 1 ? " file is" : " files are";
  if (left.empty()) return "Last run undone: " + std::to_string(back) + files + " as before it.";
  return "Last run undone: " + std::to_string(back) + files +
         " as before it. These were left as they are:\n" + left;
}

}  // namespace orv::app
