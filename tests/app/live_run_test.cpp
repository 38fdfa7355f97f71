// The window during a run over a slow host: events keep turning while the user's input is held
// back, and Escape or closing the window asks whether to stop after the current file.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "app/quiet_startup.h"
#include "batch/builtin_host.h"
#include "journal/sha256.h"
#include "test_application.h"

namespace orv::app {
namespace {

namespace fs = std::filesystem;

// The built-in host, with every opening made slow: it works `steps` times 10 ms, ticking the
// window's progress as the host does, and calls `during` (the file's number) in its middle.
class SlowHosts : public batch::HostProvider {
 public:
  explicit SlowHosts(const host::HostOptions& options) : options_(options) {}

  std::unique_ptr<host::Application> CreateObject(std::string_view className) override {
    return std::make_unique<SlowApplication>(*this, batch::CreateObject(className, options_));
  }
  std::unique_ptr<host::Application> GetObject(std::string_view className) override {
    throw host::HostError("ActiveX component can't create object: " + std::string(className));
  }
  const numfmt::Locale& Locale() const override { return options_.locale; }

  int steps = 10;
  std::function<void(int file)> during;
  int opened = 0;

 private:
  class SlowApplication : public host::Application {
   public:
    SlowApplication(SlowHosts& hosts, std::unique_ptr<host::Application> app)
        : hosts_(hosts), app_(std::move(app)) {}
    host::Workbooks& Workbooks() override {
      if (!slowed_) {
        slowed_ = true;
        const int file = ++hosts_.opened;
        for (int i = 0; i < hosts_.steps; ++i) {
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
          hosts_.options_.progress->Tick(static_cast<double>(i) / hosts_.steps);
          if (i == hosts_.steps / 2 && hosts_.during) hosts_.during(file);
        }
      }
      return app_->Workbooks();
    }
    bool Visible() const override { return app_->Visible(); }
    void Visible(bool visible) override { app_->Visible(visible); }
    host::Range InputBox(std::string_view prompt, int type) override {
      return app_->InputBox(prompt, type);
    }
    void Quit() override { app_->Quit(); }

   private:
    SlowHosts& hosts_;
    std::unique_ptr<host::Application> app_;
    bool slowed_ = false;
  };

  host::HostOptions options_;
};

std::string Digest(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return journal::Sha256(std::string(std::istreambuf_iterator<char>(in), {}));
}

void Press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, modifiers));
  QApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, modifiers));
}

void Click(QWidget* target) {
  const QPointF at(4, 4);
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QApplication::postEvent(target, new QMouseEvent(type, at, target->mapToGlobal(at),
                                                    Qt::LeftButton, Qt::LeftButton,
                                                    Qt::NoModifier));
  }
}

class LiveRunTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::EnsureTestApplication(); }

  LiveRunTest() {
    for (int i = 1; i <= 3; ++i) {
      const fs::path to = fs::path(dir_.path().toStdString()) / ("book" + std::to_string(i) + ".xlsx");
      fs::copy_file(fs::path(ORV_FIXTURES_DIR) / "regular/opx-formats.xlsx", to);
      books_.push_back(to);
      before_.push_back(Digest(to));
      window_.AppendFile(to.string());
    }
    window_.show();
  }

  // Answers each box: the stop question with `stop`, any other with its default button.
  void Answer(QMessageBox::StandardButton stop) {
    auto* timer = new QTimer(&window_);
    QObject::connect(timer, &QTimer::timeout, [this, stop] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      shown_.push_back(box->text().toStdString());
      if (box->button(QMessageBox::Yes) != nullptr) {
        box->button(stop)->click();
      } else {
        box->accept();
      }
    });
    timer->start(10);
  }

  std::vector<bool> Changed() const {
    std::vector<bool> changed;
    for (size_t i = 0; i < books_.size(); ++i) changed.push_back(Digest(books_[i]) != before_[i]);
    return changed;
  }
  std::string Status() const { return window_.StatusText()->text().toStdString(); }

  SlowHosts* slow_ = nullptr;
  QTemporaryDir dir_;
  QTemporaryDir config_;
  settings::SettingsStore store_{fs::path(config_.path().toStdString())};
  QTemporaryDir folder_;
  MainWindow window_{store_, [this] {
                       Startup s = testing::QuietStartup(folder_.path().toStdString());
                       s.journalFolder = folder_.path().toStdString() + "/journal";
                       s.hosts = [this](const host::HostOptions& options) {
                         auto hosts = std::make_unique<SlowHosts>(options);
                         slow_ = hosts.get();
                         return hosts;
                       };
                       return s;
                     }()};
  std::vector<fs::path> books_;
  std::vector<std::string> before_;
  std::vector<std::string> shown_;
};

TEST_F(LiveRunTest, EventsTurnDuringARunWhileClicksAndKeysAreHeldBack) {
  int turns = 0;
  QTimer ticking;
  QObject::connect(&ticking, &QTimer::timeout, [&] { ++turns; });
  ticking.start(5);
  slow_->during = [&](int file) {
    if (file != 1) return;
    Click(window_.PushButton(7));                   // Clear List
    Press(window_.ListView1(), Qt::Key_Delete);     // removes the selected entry
    Press(window_.ListView1(), Qt::Key_Z, Qt::ControlModifier);  // Undo Last Run
  };
  window_.ListView1()->setCurrentItem(window_.ListView1()->topLevelItem(0));
  Answer(QMessageBox::No);
  window_.PushButton2_Click();
  EXPECT_GT(turns, 3) << "timers ran while the files were worked on";
  EXPECT_EQ(window_.Files().Count(), 3) << "the click and the keys did nothing";
  EXPECT_EQ(window_.ListView1()->topLevelItemCount(), 3);
  EXPECT_EQ(shown_, std::vector<std::string>{"Done."}) << "no undo question";
  EXPECT_EQ(Changed(), (std::vector<bool>{true, true, true}));
  // After the run the window takes input again.
  window_.PushButton(7)->click();
  EXPECT_EQ(window_.Files().Count(), 0);
}

TEST_F(LiveRunTest, EscapeAndYesStopAfterTheCurrentFileLeavingTheOthersUntouched) {
  slow_->during = [&](int file) {
    if (file == 1) Press(window_.ListView1(), Qt::Key_Escape);
  };
  Answer(QMessageBox::Yes);
  window_.PushButton2_Click();
  ASSERT_FALSE(shown_.empty());
  EXPECT_EQ(shown_[0], std::string(LiveRun::kStopQuestion));
  EXPECT_EQ(Changed(), (std::vector<bool>{true, false, false}))
      << "the current file finished, the others' SHA-256 unchanged";
  EXPECT_EQ(slow_->opened, 1);
  EXPECT_EQ(Status(),
            "Stopped: 16 date cells given the new format in 1 file; 2 files not touched.");
  for (const std::string& text : shown_) EXPECT_NE(text, "Done.");
  EXPECT_TRUE(window_.isVisible());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the pointer is back to default";
}

TEST_F(LiveRunTest, EscapeAndNoLetTheRunFinish) {
  slow_->during = [&](int file) {
    if (file == 2) Press(window_.ListView1(), Qt::Key_Escape);
  };
  Answer(QMessageBox::No);
  window_.PushButton2_Click();
  EXPECT_EQ(shown_, (std::vector<std::string>{std::string(LiveRun::kStopQuestion), "Done."}));
  EXPECT_EQ(Changed(), (std::vector<bool>{true, true, true}));
  EXPECT_EQ(Status(), "48 date cells given the new format in 3 files.");
}

TEST_F(LiveRunTest, ClosingTheWindowAsksAndYesClosesItAfterTheFile) {
  slow_->during = [&](int file) {
    if (file == 2) window_.close();
    EXPECT_TRUE(window_.isVisible()) << "the close waits for the answer and the file";
  };
  Answer(QMessageBox::Yes);
  window_.PushButton2_Click();
  EXPECT_EQ(shown_, std::vector<std::string>{std::string(LiveRun::kStopQuestion)});
  EXPECT_EQ(Changed(), (std::vector<bool>{true, true, false}));
  EXPECT_FALSE(window_.isVisible());
}

TEST_F(LiveRunTest, ClosingTheWindowAndNoKeepsItOpenAndTheRunGoesOn) {
  slow_->during = [&](int file) {
    if (file == 1) window_.close();
  };
  Answer(QMessageBox::No);
  window_.PushButton2_Click();
  EXPECT_EQ(Changed(), (std::vector<bool>{true, true, true}));
  EXPECT_TRUE(window_.isVisible());
}

TEST_F(LiveRunTest, AFileThatTakesOverASecondShowsHowFarItIs) {
  slow_->steps = 150;  // 1.5 s
  std::vector<std::string> seen;
  slow_->during = [&](int) { seen.push_back(Status()); };
  QTimer sample;
  QObject::connect(&sample, &QTimer::timeout, [&] { seen.push_back(Status()); });
  sample.start(100);
  Answer(QMessageBox::No);
  // One file is enough.
  for (int row : {2, 1}) {
    window_.ListView1()->setCurrentItem(window_.ListView1()->topLevelItem(row));
    window_.RemoveSelected();
  }
  window_.PushButton2_Click();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front(), "Working on file 1 of 1: book1.xlsx");
  bool percent = false;
  for (const std::string& s : seen) {
    percent = percent || (s.rfind("Working on file 1 of 1: book1.xlsx \u2014 ", 0) == 0 &&
                          s.size() > 2 && s.substr(s.size() - 2) == " %");
  }
  EXPECT_TRUE(percent) << "a percentage after a second";
}

}  // namespace
}  // namespace orv::app
