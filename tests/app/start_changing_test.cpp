// "Start Changing" from the window, through the Qt message boxes, on a real workbook.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <filesystem>

#include "app/main_window.h"
#include "app/quiet_startup.h"
#include "host/object_model.h"
#include "test_application.h"

namespace orv::app {
namespace {

class StartChangingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::EnsureTestApplication(); }

  // Answers every message box the window shows with its default button, keeping the texts.
  void AnswerBoxes() { testing::AnswerMessageBoxes(window_, shown_, false); }

  std::string Copy(const char* fixture) {
    const auto to = std::filesystem::path(dir_.path().toStdString()) / "book.xlsx";
    std::filesystem::copy_file(std::filesystem::path(ORV_FIXTURES_DIR) / fixture, to);
    return to.string();
  }

  QTemporaryDir dir_;
  QTemporaryDir config_;
  settings::SettingsStore store_{std::filesystem::path(config_.path().toStdString())};
  QTemporaryDir folder_;
  MainWindow window_{store_, testing::QuietStartup(folder_.path().toStdString())};
  std::vector<std::string> shown_;
};

TEST_F(StartChangingTest, EmptyListSaysSo) {
  AnswerBoxes();
  window_.PushButton2_Click();
  EXPECT_EQ(shown_, std::vector<std::string>{"No files added."});
}

TEST_F(StartChangingTest, SamplesWithoutASampleFolderAddNothingButStillOffer) {
  AnswerBoxes();
  window_.PushButton3_Click();
  EXPECT_EQ(window_.Files().Count(), 0);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0],
            "Would you like this software to open the folder where these sample files are stored "
            "(so that you can view them before working with them)?");
}

TEST_F(StartChangingTest, ConvertsTheListedWorkbookWithTheWindowsChoices) {
  const std::string path = Copy("regular/opx-formats.xlsx");
  window_.AppendFile(path);
  window_.Option(2)->click();  // text dates
  AnswerBoxes();
  window_.PushButton2_Click();
  EXPECT_EQ(shown_, std::vector<std::string>{"Done."});
  EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the pointer is back to default";

  auto app = host::CreateBuiltinApplication();
  host::Workbook& book = app->Workbooks().Open(path);
  EXPECT_EQ(book.Worksheets().front()->CellText(2, 2), "'15-03-2023");
  EXPECT_EQ(book.Worksheets().front()->CellText(2, 1), "id 14") << "words stay as they were";
  app->Quit();
}

}  // namespace
}  // namespace orv::app
