#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>

#include <functional>
#include <string>
#include <vector>

#include "batch/prompts.h"
#include "filelist/folder_walk.h"
#include "settings/settings_store.h"

class QDragMoveEvent;
class QDropEvent;
class QMimeData;
class QTreeWidget;
class QWidget;

namespace orv::app {

// The window's two ways of adding a folder tree to the list: "Add All Excel Files In Folder"
// (`PushButton5_Click`) and files and folders dropped on `ListView1`. Both walk the tree on the
// window's thread and let pending events run while they walk, so the window repaints and its
// choices stay usable; the command buttons are disabled and drops refused until the walk is
// done, and closing the window ends a walk where it is.
class FolderCommands final : public QObject {
  Q_OBJECT

 public:
  using Append = std::function<void(const std::string& path)>;

  FolderCommands(QWidget* window, QTreeWidget* list, QList<QWidget*> commands,
                 settings::SettingsStore& store, batch::Prompts& prompts,
                 batch::MousePointer& pointer, Append append);

  void PushButton5_Click();

  // A drag moving over the list: taken when it carries the desktop's file list (local files),
  // refused otherwise.
  void ListView1_OLEDragOver(QDragMoveEvent* event);
  // The drop: the items are added once the drop has returned to the drag source.
  void ListView1_OLEDragDrop(QDropEvent* event);
  // Adds dropped items, in order (a walked folder's files at its place).
  void AddDroppedItems(const std::vector<std::string>& items);

  // The local paths a drag carries; none when anything in it is not a local file.
  static std::vector<std::string> DroppedPaths(const QMimeData& data);

  bool Walking() const { return walks_ > 0; }
  // The listing walks use instead of the file system's (tests).
  void UseDirectories(filelist::DirectoryReader* reader) { reader_ = reader; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Hooks for one walk: events processed now and then, a closing window stops it.
  filelist::WalkHooks Hooks(std::function<void(const filelist::FolderListingError&)> failed);
  bool Yield();
  void BeginWalk();
  void EndWalk();

  QWidget* window_;
  QTreeWidget* list_;
  QList<QWidget*> commands_;
  settings::SettingsStore& store_;
  batch::Prompts& prompts_;
  batch::MousePointer& pointer_;
  Append append_;
  filelist::DirectoryReader* reader_ = nullptr;
  int walks_ = 0;
  bool closing_ = false;
  QElapsedTimer sinceEvents_;
};

}  // namespace orv::app
