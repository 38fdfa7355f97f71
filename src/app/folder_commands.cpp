#include "app/folder_commands.h"

#include <QCoreApplication>
#include <QDir>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include "app/qt_prompts.h"
#include "batch/step_runner.h"
#include "filelist/folder_scan.h"

namespace orv::app {
namespace {

constexpr const char* kHandler = "PushButton5_Click";

// The extension prompt: two carriage returns between its sentences.
constexpr std::string_view kExtensionPrompt =
    "Enter file extension to load:\r\r(* for all files, txt for all txt files, doc for all doc "
    "files, etc.)";

// Pending events run at most this often during a walk: often enough to repaint and answer
// input, rarely enough that a tree of many thousand names is not slowed down by it.
constexpr qint64 kEventIntervalMs = 15;

// The drop never reports a move, so that a file manager never deletes what was dropped.
bool TakeAsCopy(QDropEvent* event) {
  if (event->possibleActions() & Qt::CopyAction) {
    event->setDropAction(Qt::CopyAction);
  } else if (event->possibleActions() & Qt::LinkAction) {
    event->setDropAction(Qt::LinkAction);
  } else {
    return false;
  }
  event->accept();
  return true;
}

}  // namespace

FolderCommands::FolderCommands(QWidget* window, QTreeWidget* list, QList<QWidget*> commands,
                               settings::SettingsStore& store, batch::Prompts& prompts,
                               batch::MousePointer& pointer, Append append)
    : QObject(window),
      window_(window),
      list_(list),
      commands_(std::move(commands)),
      store_(store),
      prompts_(prompts),
      pointer_(pointer),
      append_(std::move(append)) {
  list_->setAcceptDrops(true);
  list_->viewport()->setAcceptDrops(true);
  list_->viewport()->installEventFilter(this);
  window_->installEventFilter(this);
}

bool FolderCommands::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && event->type() == QEvent::Close && Walking()) closing_ = true;
  if (watched != list_->viewport()) return QObject::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
      ListView1_OLEDragOver(static_cast<QDragMoveEvent*>(event));
      return true;
    case QEvent::Drop:
      ListView1_OLEDragDrop(static_cast<QDropEvent*>(event));
      return true;
    default:
      return QObject::eventFilter(watched, event);
  }
}

std::vector<std::string> FolderCommands::DroppedPaths(const QMimeData& data) {
  std::vector<std::string> paths;
  if (!data.hasUrls()) return paths;
  for (const QUrl& url : data.urls()) {
    if (!url.isLocalFile()) return {};
    paths.push_back(QDir::toNativeSeparators(url.toLocalFile()).toStdString());
  }
  return paths;
}

void FolderCommands::ListView1_OLEDragOver(QDragMoveEvent* event) {
  if (Walking() || DroppedPaths(*event->mimeData()).empty() || !TakeAsCopy(event)) {
    event->ignore();
  }
}

void FolderCommands::ListView1_OLEDragDrop(QDropEvent* event) {
  std::vector<std::string> items;
  if (!Walking()) items = DroppedPaths(*event->mimeData());
  if (items.empty() || !TakeAsCopy(event)) {
    event->ignore();
    return;
  }
  // The drag source waits for the drop to return; a deep tree is walked after that.
  QTimer::singleShot(0, this, [this, items] { AddDroppedItems(items); });
}

void FolderCommands::AddDroppedItems(const std::vector<std::string>& items) {
  std::vector<std::string> failures;
  BeginWalk();
  try {
    filelist::DropItems(
        items, Hooks([&](const filelist::FolderListingError& e) { failures.push_back(e.what()); }),
        append_);
  } catch (const std::exception& e) {
    failures.push_back(e.what());  // what was appended before stays
  }
  EndWalk();
  if (failures.empty()) return;
  std::string text = "Some of the dropped items could not be added:\n";
  for (const std::string& failure : failures) text += "\n" + failure;
  prompts_.Message(text, batch::Buttons::Ok, batch::Icon::Exclamation, batch::kAppTitle);
}

filelist::WalkHooks FolderCommands::Hooks(
    std::function<void(const filelist::FolderListingError&)> failed) {
  filelist::WalkHooks hooks;
  hooks.reader = reader_;
  hooks.yield = [this] { return Yield(); };
  hooks.folderFailed = std::move(failed);
  return hooks;
}

bool FolderCommands::Yield() {
  if (!sinceEvents_.isValid() || sinceEvents_.elapsed() >= kEventIntervalMs) {
    QCoreApplication::processEvents();
    sinceEvents_.restart();
  }
  return !closing_;
}

void FolderCommands::BeginWalk() {
  if (walks_++ == 0) {
    closing_ = false;
    for (QWidget* command : commands_) command->setEnabled(false);
  }
}

void FolderCommands::EndWalk() {
  if (--walks_ == 0) {
    for (QWidget* command : commands_) command->setEnabled(true);
  }
}

void FolderCommands::PushButton5_Click() {
  std::string answer, chosen;
  filelist::FolderSet folders;
  std::vector<std::string> names;
  size_t entry = 0, name = 0;
  std::string folder, path;
  bool walking = false;
  using batch::Next;
  batch::RunSteps(
      kHandler,
      {
          {100, [&] { answer = InputBox(window_, kExtensionPrompt, batch::kAppTitle, "xl*"); }},
          {102, [&] { return answer.empty() ? Next::End() : Next::GoOn(); }},
          {104, [&] { store_.Write("Extension", answer); }},
          {106,
           [&] {
             const QString dir =
                 QFileDialog::getExistingDirectory(window_, QStringLiteral("Please select folder:"));
             chosen = QDir::toNativeSeparators(dir).toStdString();
           }},
          {108, [&] { return chosen.empty() ? Next::End() : Next::GoOn(); }},
          {110,
           [&] {
             pointer_.Set(batch::kHourglassPointer);
             BeginWalk();
             walking = true;
           }},
          {112, [&] { folders = filelist::NewFolderSet(chosen); }},
          {114,
           [&] {
             filelist::CollectSubfolders(
                 folders, true, Hooks([&](const filelist::FolderListingError& e) {
                   batch::ShowErrorReport(prompts_, e.what(), kHandler, 114);
                 }));
             // A closing window ends the scan here; the list is not filled any further.
             return closing_ ? Next::GoTo(132) : Next::GoOn();
           }},
          {116, [&] { return entry < folders.size() ? Next::GoOn() : Next::GoTo(132); }},
          {118,
           [&] {
             folder = filelist::FolderOfEntry(folders[entry]);
             names.clear();
             name = 0;
           }},
          {120,
           [&] {
             names = filelist::ListFolderFiles(folder, filelist::ScanPattern(answer),
                                               Hooks({}).Reader());
           }},
          {122,
           [&] {
             if (name < names.size()) return Next::GoOn();
             ++entry;
             return Next::GoTo(116);
           }},
          {124,
           [&] {
             if (!filelist::IsLeftOutName(names[name])) return Next::GoOn();
             ++name;
             return Next::GoTo(122);
           }},
          {126, [&] { path = filelist::JoinFolderName(folder, names[name]); }},
          {128, [&] { append_(filelist::RepairRoot(path)); }},
          {130,
           [&] {
             ++name;
             return Next::GoTo(122);
           }},
          {132,
           [&] {
             if (walking) EndWalk();
             pointer_.Set(batch::kDefaultPointer);
           }},
      },
      prompts_);
}

}  // namespace orv::app
