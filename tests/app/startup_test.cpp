// The window's start-up as a person meets it: the order of Form_Load against a program folder
// holding a splash picture, a skin and a cursor file; the splash screen; the end of the program.
// The start-up routines themselves are tested in tests/startup.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>

#include "app/artwork.h"
#include "app/quiet_startup.h"
#include "app/skin.h"
#include "test_application.h"

namespace orv::app {
namespace {

namespace fs = std::filesystem;

// The main window under construction, while its start-up runs.
MainWindow* Loading() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* m = qobject_cast<MainWindow*>(w)) return m;
  }
  return nullptr;
}

QColor Background(QWidget* w) {
  const QImage image = w->grab().toImage();
  return image.pixelColor(image.width() - 2, image.height() - 2);
}

// A button's face, left of its centred caption and inside its border.
QColor Face(QWidget* button) {
  const QImage image = button->grab().toImage();
  return image.pixelColor(5, image.height() / 2);
}

class StartupTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::EnsureTestApplication(); }

  std::string Folder() const { return folder_.path().toStdString(); }
  void AddSplashPicture(const std::string& name = "orvandel-splash.png") {
    fs::create_directories(Folder() + "/Splash");
    ASSERT_TRUE(DrawSplashPicture().save(QString::fromStdString(Folder() + "/Splash/" + name)));
  }
  void AddCursor() {
    ASSERT_TRUE(WriteCursorFile(Folder() + "/" + kHandCursorFile, DrawHandCursor()));
  }
  void AddSkin(const std::string& text) {
    fs::create_directories(Folder() + "/x");
    std::ofstream(Folder() + "/" + kSkinFile, std::ios::binary) << text;
  }

  QTemporaryDir config_;
  QTemporaryDir folder_;
  settings::SettingsStore store_{fs::path(config_.path().toStdString())};
  testing::StartupLog log_;
};

TEST_F(StartupTest, FormLoadRunsItsStepsInOrder) {
  AddSplashPicture();
  AddCursor();
  AddSkin("QPushButton#PushButton2 { color: #0000ff; }");
  std::vector<std::string> order;
  Startup startup = testing::QuietStartup(Folder(), &log_);
  startup.random = [&] {
    // Steps 1 to 3 are done, the splash and everything after it not yet.
    MainWindow* w = Loading();
    EXPECT_NE(w, nullptr);
    const QRect screen = w->screen()->geometry();
    EXPECT_EQ(w->pos(), QPoint((screen.width() - w->frameGeometry().width()) / 2,
                               (screen.height() - w->frameGeometry().height()) / 2));
    EXPECT_FALSE(w->centralWidget()->styleSheet().isEmpty()) << "the skin is applied";
    EXPECT_TRUE(w->MouseIcon().has_value()) << "the cursor is loaded";
    EXPECT_EQ(w->SplashWindow(), nullptr);
    order.push_back("random");
    return 0.06;  // n = 7: the home page
  };
  startup.openUrl = [&](std::string_view url) { order.push_back("open " + std::string(url)); };
  startup.pause = [&](double seconds) {
    MainWindow* w = Loading();
    splash::Splash* s = w->SplashWindow();
    EXPECT_TRUE(s->isVisible());
    EXPECT_FALSE(w->isVisible());
    // The picture's size, 300 twips (20 pixels) taller; the box 20 twips above the bottom.
    EXPECT_EQ(s->size(), QSize(480, 240 + 20));
    EXPECT_EQ(s->Image1()->geometry(), QRect(0, 0, 480, 260));
    EXPECT_EQ(s->Check1()->geometry().bottom() + 1, 260 - 1);
    EXPECT_EQ(s->windowTitle(), "Orvandel");
    // Steps 6 to 12 come after the splash.
    EXPECT_EQ(w->windowTitle(), "");
    EXPECT_EQ(w->ListView1()->headerItem()->text(0), "");
    EXPECT_FALSE(w->Check4()->isChecked());
    EXPECT_EQ(w->Combo(0)->count(), 0);
    order.push_back("pause " + std::to_string(seconds));
  };
  MainWindow w(store_, std::move(startup));
  EXPECT_EQ(order, (std::vector<std::string>{"random", "open https://orvandel.example/",
                                             "pause 4.000000"}));
  EXPECT_EQ(w.windowTitle(), "Orvandel");
  EXPECT_FALSE(w.windowIcon().isNull());
  EXPECT_EQ(w.ListView1()->headerItem()->text(0), "Excel File(s)");
  EXPECT_TRUE(w.Check4()->isChecked());
  EXPECT_EQ(w.Combo(0)->currentText(), "dd");
  ASSERT_NE(w.SplashWindow(), nullptr);
  EXPECT_FALSE(w.SplashWindow()->isVisible()) << "hidden again, still loaded";
}

TEST_F(StartupTest, SplashIsLeftOutWhenSwitchedOffMissingOrNotAPicture) {
  {
    MainWindow w(store_, testing::QuietStartup(Folder(), &log_));  // no Splash folder
    EXPECT_EQ(w.windowTitle(), "Orvandel");
  }
  fs::create_directories(Folder() + "/Splash");
  { MainWindow w(store_, testing::QuietStartup(Folder(), &log_)); }  // an empty one
  std::ofstream(Folder() + "/Splash/readme.png") << "not a picture";
  {
    MainWindow w(store_, testing::QuietStartup(Folder(), &log_));
    EXPECT_EQ(w.Combo(4)->currentText(), "yyyy") << "start-up goes on";
  }
  EXPECT_TRUE(log_.pauses.empty());

  fs::remove(Folder() + "/Splash/readme.png");
  AddSplashPicture();
  store_.Write("ShowAgain", "1");
  { MainWindow w(store_, testing::QuietStartup(Folder(), &log_)); }
  EXPECT_TRUE(log_.pauses.empty());
  store_.Write("ShowAgain", "0");
  { MainWindow w(store_, testing::QuietStartup(Folder(), &log_)); }
  EXPECT_EQ(log_.pauses, std::vector<double>{4.0});
}

TEST_F(StartupTest, HideAtNextStartupIsStoredAtOnceAndTakesEffectNextTime) {
  AddSplashPicture();
  Startup startup = testing::QuietStartup(Folder(), &log_);
  startup.pause = [&](double seconds) {
    log_.pauses.push_back(seconds);
    QCheckBox* box = Loading()->SplashWindow()->Check1();
    box->click();
    EXPECT_EQ(store_.Read("ShowAgain", ""), "1");
    box->click();
    EXPECT_EQ(store_.Read("ShowAgain", ""), "0");
    box->click();
  };
  { MainWindow w(store_, std::move(startup)); }
  EXPECT_EQ(log_.pauses.size(), 1u) << "the splash waits out its time";
  { MainWindow w(store_, testing::QuietStartup(Folder(), &log_)); }
  EXPECT_EQ(log_.pauses.size(), 1u) << "and is not shown next time";
}

TEST_F(StartupTest, PauseLetsWindowEventsRunUntilItsTimeHasPassed) {
  // A timer due well inside the pause has run by the time it returns.
  bool ran = false;
  QTimer::singleShot(60, [&] { ran = true; });
  splash::Pause(0.1);
  EXPECT_TRUE(ran);
}

TEST_F(StartupTest, SkinChangesTheBackgroundsThenAppliesTheStyleSheet) {
  const QColor face = QApplication::palette().color(QPalette::Button);
  ASSERT_NE(face, QColor(Qt::white));
  {
    MainWindow w(store_, testing::QuietStartup(Folder()));
    EXPECT_EQ(Background(w.centralWidget()), QColor(Qt::white));
    EXPECT_EQ(Background(w.Option(4)), QColor(Qt::white));
    EXPECT_EQ(Background(w.Check4()), QColor(Qt::white));
    EXPECT_EQ(Face(w.PushButton(1)), QColor(Qt::white));
  }
  AddSkin("QPushButton { background-color: #ff0000; }");
  {
    MainWindow w(store_, testing::QuietStartup(Folder()));
    EXPECT_EQ(Background(w.centralWidget()), face);
    EXPECT_EQ(Background(w.Option(4)), face);
    EXPECT_EQ(Background(w.Check4()), face);
    EXPECT_EQ(Face(w.PushButton(2)), QColor(Qt::red)) << "the skin's own rule";
  }
  // Bytes that are no style sheet: the colour change stays, so does the rest of start-up.
  AddSkin(std::string("\xff\xfe\x00{{{", 6));
  {
    MainWindow w(store_, testing::QuietStartup(Folder()));
    EXPECT_EQ(Background(w.Option(4)), face);
    EXPECT_EQ(Face(w.PushButton(2)), QColor(Qt::white));
    EXPECT_EQ(w.windowTitle(), "Orvandel");
    EXPECT_EQ(w.Combo(0)->currentText(), "dd");
  }
}

TEST_F(StartupTest, ClosingTheWindowEndsTheProgramWithTheSplashStillLoaded) {
  AddSplashPicture();
  MainWindow w(store_, testing::QuietStartup(Folder()));
  ASSERT_NE(w.SplashWindow(), nullptr);
  w.SplashWindow()->show();  // even a splash still up does not keep the program alive
  w.show();
  QTimer::singleShot(0, &w, [&w] { w.close(); });
  bool stuck = false;
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [&stuck] {
    stuck = true;
    QCoreApplication::exit(1);
  });
  guard.start(5000);
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_FALSE(stuck);
  EXPECT_EQ(w.SplashWindow(), nullptr);
}

}  // namespace
}  // namespace orv::app
