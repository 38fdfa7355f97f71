// "Add All Excel Files In Folder" and drops on the list, driven through the window: the input
// box and the folder dialog answered by a script, drags sent as a desktop sends them.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "app/main_window.h"
#include "app/quiet_startup.h"
#include "common/run_command.h"
#include "filelist/fake_directories.h"
#include "filelist/folder_scan.h"
#include "test_application.h"

namespace orv::app {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class FolderCommandsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::EnsureTestApplication(); }

  void TearDown() override { script_.clear(); }

  std::string Root() const { return tree_.path().toStdString(); }
  void Touch(const std::string& relative) {
    fs::create_directories(fs::path(Root() + "/" + relative).parent_path());
    std::ofstream(Root() + "/" + relative) << "x";
  }

  // Answers the dialogs the window shows, in order: each step sees the dialog and closes it.
  void Script(std::vector<std::function<void(QWidget*)>> steps) {
    script_ = std::move(steps);
    auto* timer = new QTimer(&window_);
    QObject::connect(timer, &QTimer::timeout, [this, timer] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr || script_.empty()) return;
      auto step = script_.front();
      script_.erase(script_.begin());
      step(modal);
      if (script_.empty()) timer->stop();
    });
    timer->start(20);
  }
  // Answers the input box with `answer` (cancels when null), checking what it shows.
  std::function<void(QWidget*)> Answer(const char* answer) {
    return [this, answer](QWidget* w) {
      auto* box = qobject_cast<QInputDialog*>(w);
      ASSERT_NE(box, nullptr);
      shown_.push_back(box->windowTitle().toStdString() + "|" + box->labelText().toStdString() +
                       "|" + box->textValue().toStdString());
      if (answer == nullptr) {
        box->reject();
      } else {
        box->setTextValue(QString::fromUtf8(answer));
        box->accept();
      }
    };
  }
  // Chooses `folder` in the folder dialog (cancels when empty).
  std::function<void(QWidget*)> Choose(std::string folder) {
    return [this, folder](QWidget* w) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      ASSERT_NE(dialog, nullptr);
      shown_.push_back(dialog->windowTitle().toStdString());
      if (folder.empty()) {
        dialog->reject();
      } else {
        // Only the directory: selecting an entry depends on the dialog's model having loaded,
        // which happens asynchronously; with nothing selected the dialog answers its directory.
        dialog->setDirectory(QString::fromStdString(folder));
        static_cast<QDialog*>(dialog)->accept();
      }
    };
  }
  std::function<void(QWidget*)> Report() {
    return [this](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      ASSERT_NE(box, nullptr);
      shown_.push_back(box->text().toStdString());
      box->accept();
    };
  }

  std::vector<std::string> Entries() const {
    std::vector<std::string> out;
    for (int i = 1; i <= window_.Files().Count(); ++i) out.push_back(window_.Files().EntryAt(i));
    return out;
  }

  // What orvandel-cli list prints for `args`.
  static std::vector<std::string> CliList(const std::string& args) {
    return ::orv::testing::RunCommand("'" + std::string(ORV_CLI_PATH) + "' list " + args).lines;
  }

  // Sends a drag carrying `data` over the list and drops it; whether each was taken.
  struct DragResult {
    bool entered = false, moved = false, dropped = false;
    Qt::DropAction action = Qt::IgnoreAction;
  };
  DragResult DragAndDrop(QMimeData* data) {
    QWidget* viewport = window_.ListView1()->viewport();
    const QPointF at(10, 10);
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
    DragResult result;
    QDragEnterEvent enter(at.toPoint(), offered, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    result.entered = enter.isAccepted();
    QDragMoveEvent move(at.toPoint(), offered, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    result.moved = move.isAccepted();
    QDropEvent drop(at, offered, data, Qt::LeftButton, Qt::ShiftModifier);
    drop.setDropAction(Qt::MoveAction);  // the user holds Shift: the source proposes a move
    QApplication::sendEvent(viewport, &drop);
    result.dropped = drop.isAccepted();
    result.action = drop.dropAction();
    QCoreApplication::processEvents();
    return result;
  }
  static QMimeData* Files(const std::vector<std::string>& paths) {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const auto& p : paths) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(p)));
    data->setUrls(urls);
    return data;
  }

  QTemporaryDir tree_;
  QTemporaryDir config_;
  settings::SettingsStore store_{std::filesystem::path(config_.path().toStdString())};
  QTemporaryDir program_;
  MainWindow window_{store_, testing::QuietStartup(program_.path().toStdString())};
  std::vector<std::function<void(QWidget*)>> script_;
  std::vector<std::string> shown_;
};

TEST_F(FolderCommandsTest, ScanAppendsWhatTheCommandLineListsAndStoresTheAnswer) {
  Touch("Top.XLSX");
  Touch("~$Top.xlsx");
  Touch("notes.txt");
  Touch("a/b/deep.xlsm");
  Touch(".hidden/no.xlsx");
  Touch("q?/no.xlsx");
  Touch("~tmp/yes.xls");
  window_.AppendFile("already there");
  Script({Answer("xl*"), Choose(Root())});
  window_.PushButton5_Click();
  EXPECT_EQ(shown_[0],
            "Orvandel|Enter file extension to load:\n\n(* for all files, txt for all txt files, "
            "doc for all doc files, etc.)|xl*");
  EXPECT_EQ(shown_[1], "Please select folder:");
  std::vector<std::string> expected = {"already there"};
  for (const std::string& line : CliList("'" + Root() + "'")) expected.push_back(line);
  EXPECT_EQ(Entries(), expected);
  EXPECT_EQ(Entries().size(), 4u);
  EXPECT_EQ(Entries().back(), Root() + "/a/b/deep.xlsm");
  EXPECT_EQ(store_.Read("Extension", ""), "xl*");
  EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the pointer is back to default";
  EXPECT_TRUE(window_.PushButton(2)->isEnabled());

  // The default is offered every time; the answer is used as typed.
  shown_.clear();
  Script({Answer("TXT"), Choose(Root())});
  window_.PushButton5_Click();
  EXPECT_EQ(shown_[0].substr(shown_[0].rfind('|')), "|xl*");
  EXPECT_EQ(Entries().back(), Root() + "/notes.txt");
  EXPECT_EQ(store_.Read("Extension", ""), "TXT");
}

TEST_F(FolderCommandsTest, CancellingStopsTheScanSilently) {
  Touch("a.xlsx");
  Script({Answer(nullptr)});
  window_.PushButton5_Click();
  EXPECT_EQ(store_.Read("Extension", "none"), "none");
  Script({Answer(""), });
  window_.PushButton5_Click();
  EXPECT_EQ(store_.Read("Extension", "none"), "none") << "an empty answer is a cancel";
  Script({Answer("doc"), Choose("")});
  window_.PushButton5_Click();
  EXPECT_EQ(store_.Read("Extension", ""), "doc") << "the answer stays stored";
  EXPECT_THAT(Entries(), IsEmpty());
  EXPECT_EQ(shown_.size(), 4u) << "no message of any kind";
}

TEST_F(FolderCommandsTest, AnUnlistableFolderIsReportedOnceWithItsLineAndTheScanGoesOn) {
  using filelist::testing::Dir;
  using filelist::testing::File;
  filelist::testing::FakeDirectories fake;
  const std::string r = Root() + "/";
  fake.AddFolder(r, {Dir("closed"), File("a.xlsx"), Dir("open")});
  fake.AddFolder(r + "open/", {File("b.xlsx")});
  fake.FailListing(r + "closed/");
  window_.Folders().UseDirectories(&fake);
  Script({Answer("xl*"), Choose(Root()), Report()});
  window_.PushButton5_Click();
  EXPECT_THAT(Entries(), ElementsAre(r + "a.xlsx", r + "open/b.xlsx"));
  ASSERT_EQ(shown_.size(), 3u) << ::testing::PrintToString(shown_);
  EXPECT_EQ(shown_[2], "Cannot list the folder '" + r +
                           "closed/': Permission denied\r\nin Orvandel11/7/2013.Form1."
                           "PushButton5_Click at line 114\r\rPlease email screenshot of this "
                           "message to support@orvandel.example");
}

TEST_F(FolderCommandsTest, CommandsAreDisabledWhileTheWalkRunsAndClosingEndsIt) {
  Touch("a/b.xlsx");
  // A listing that looks at the window while the walk is in it.
  struct Watching : filelist::DirectoryReader {
    std::function<void()> during;
    std::optional<filelist::FolderId> IdOf(const std::string& p) override {
      return filelist::SystemDirectories().IdOf(p);
    }
    void List(const std::string& f, bool ids, const std::function<void()>& opened,
              const std::function<void(const filelist::DirectoryEntry&)>& visit) override {
      if (during) during();
      filelist::SystemDirectories().List(f, ids, opened, visit);
    }
  } watching;
  std::vector<bool> enabled;
  watching.during = [&] { enabled.push_back(window_.PushButton(2)->isEnabled()); };
  window_.Folders().UseDirectories(&watching);
  Script({Answer("xl*"), Choose(Root())});
  window_.PushButton5_Click();
  ASSERT_FALSE(enabled.empty());
  EXPECT_FALSE(enabled.front()) << "Start Changing is off during the walk";
  EXPECT_TRUE(window_.PushButton(2)->isEnabled());
  EXPECT_EQ(Entries().size(), 1u);

  window_.show();
  watching.during = [&] { window_.close(); };
  Script({Answer("xl*"), Choose(Root())});
  window_.PushButton5_Click();
  EXPECT_EQ(Entries().size(), 1u) << "the closing window's scan adds nothing more";
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(window_.PushButton(5)->isEnabled());
}

TEST_F(FolderCommandsTest, DropTakesFilesFoldersAndMixturesInOrder) {
  Touch("one.txt");
  Touch("two.XLSX");
  Touch("dir/inner.doc");
  Touch("dir/~$lock.xlsx");
  Touch("dir/sub/deep.xlsx");
  Touch(".hidden/h.xlsx");
  const std::string r = Root() + "/";
  DragResult files = DragAndDrop(Files({r + "two.XLSX", r + "one.txt"}));
  EXPECT_TRUE(files.entered && files.moved && files.dropped);
  EXPECT_EQ(files.action, Qt::CopyAction) << "never a move: the source must not delete them";
  EXPECT_THAT(Entries(), ElementsAre(r + "two.XLSX", r + "one.txt"));

  window_.PushButton7_Click();
  DragAndDrop(Files({r + "dir", r + "one.txt", r + ".hidden", r + "dir"}));
  EXPECT_THAT(Entries(), ElementsAre(r + "dir/inner.doc", r + "dir/sub/deep.xlsx", r + "one.txt",
                                     r + ".hidden", r + "dir/inner.doc", r + "dir/sub/deep.xlsx"));
}

TEST_F(FolderCommandsTest, DragsWithoutLocalFilesAreRefused) {
  auto* text = new QMimeData;
  text->setText(QString::fromStdString(Root() + "/one.txt"));
  DragResult r = DragAndDrop(text);
  EXPECT_FALSE(r.entered || r.moved || r.dropped);
  auto* web = new QMimeData;
  web->setUrls({QUrl(QStringLiteral("https://example.org/book.xlsx"))});
  r = DragAndDrop(web);
  EXPECT_FALSE(r.entered || r.moved || r.dropped);
  EXPECT_THAT(Entries(), IsEmpty());
  delete text;
  delete web;
}

}  // namespace
}  // namespace orv::app
