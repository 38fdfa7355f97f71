// "Undo Last Run" from the window: after "Start Changing", the workbook comes back as it was.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/main_window.h"
#include "app/quiet_startup.h"
#include "test_application.h"

namespace orv::app {
namespace {

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class UndoLastRunTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::EnsureTestApplication(); }
  static Startup WithJournal(Startup s, const QTemporaryDir& journal) {
    s.journalFolder = journal.path().toStdString();
    return s;
  }

  QTemporaryDir dir_;
  QTemporaryDir config_;
  QTemporaryDir journal_;
  settings::SettingsStore store_{std::filesystem::path(config_.path().toStdString())};
  QTemporaryDir folder_;
  MainWindow window_{store_,
                     WithJournal(testing::QuietStartup(folder_.path().toStdString()), journal_)};
  std::vector<std::string> shown_;
};

// Answers every box the window shows with Yes where it asks, or `yes` false: No; keeps the texts.
void AnswerUndo(QObject& owner, std::vector<std::string>& shown, const bool& yes) {
  auto* timer = new QTimer(&owner);
  QObject::connect(timer, &QTimer::timeout, [&shown, &yes] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      shown.push_back(box->text().toStdString());
      if (QAbstractButton* answer = box->button(yes ? QMessageBox::Yes : QMessageBox::No)) {
        answer->click();
      } else {
        box->accept();
      }
    }
  });
  timer->start(10);
}

TEST_F(UndoLastRunTest, TheRunIsTakenBackAndTheDoneBoxStaysAsItWas) {
  QAction* undo = window_.Undo().Action();
  ASSERT_NE(undo, nullptr);
  EXPECT_EQ(undo->text(), QStringLiteral("Undo Last Run"));
  EXPECT_EQ(undo->shortcut(), QKeySequence(QKeySequence::Undo));
  EXPECT_EQ(window_.contextMenuPolicy(), Qt::ActionsContextMenu);

  bool yes = true;
  AnswerUndo(window_, shown_, yes);
  undo->trigger();
  EXPECT_EQ(shown_, std::vector<std::string>{"There is no run to undo."});

  const auto book = std::filesystem::path(dir_.path().toStdString()) / "book.xlsx";
  std::filesystem::copy_file(std::filesystem::path(ORV_FIXTURES_DIR) / "regular/opx-formats.xlsx",
                             book);
  const std::string before = Bytes(book.string());
  window_.AppendFile(book.string());
  shown_.clear();
  window_.PushButton2_Click();
  EXPECT_EQ(shown_, std::vector<std::string>{"Done."});
  const std::string converted = Bytes(book.string());
  ASSERT_NE(converted, before);

  // No: nothing happens.
  yes = false;
  shown_.clear();
  undo->trigger();
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_NE(shown_[0].find("Undo the run of "), std::string::npos);
  EXPECT_NE(shown_[0].find("The 1 file it changed will be put back as it was before it."),
            std::string::npos);
  EXPECT_EQ(Bytes(book.string()), converted);

  yes = true;
  shown_.clear();
  undo->trigger();
  ASSERT_EQ(shown_.size(), 2u);
  EXPECT_EQ(shown_[1], "Last run undone: 1 file is as before it.");
  EXPECT_EQ(Bytes(book.string()), before);

  // The run is undone: the key has nothing further back to take.
  shown_.clear();
  undo->trigger();
  EXPECT_EQ(shown_, std::vector<std::string>{"There is no run to undo."});
}

TEST_F(UndoLastRunTest, TheNewestRunNotWhollyUndoneIsTheOneTakenBack) {
  using State = journal::RunSummary::State;
  journal::RunSummary a, b, c;
  a.id = "a";
  b.id = "b";
  b.state = State::PartlyUndone;
  c.id = "c";
  c.state = State::Undone;
  EXPECT_EQ(LastRunToUndo({a, b, c})->id, "b");
  EXPECT_EQ(LastRunToUndo({a, c})->id, "a");
  EXPECT_FALSE(LastRunToUndo({c}).has_value());
  EXPECT_FALSE(LastRunToUndo({}).has_value());
}

TEST_F(UndoLastRunTest, TheReportNamesTheFilesLeftAsTheyAre) {
  EXPECT_EQ(UndoReport({{"/a.xlsx", journal::UndoResult::Restored, ""},
                        {"/b.xlsx", journal::UndoResult::ChangedSince, "It has changed."},
                        {"/c.xlsx", journal::UndoResult::AlreadyOriginal, ""}}),
            "Last run undone: 2 files are as before it. These were left as they are:\n\n"
            "/b.xlsx: It has changed.");
}

}  // namespace
}  // namespace orv::app
