// The start-up routines the main window and the splash screen share: the home page drawn on one
// start in a hundred, the existence test of the optional files, and the centring of a window
// whatever its size against the screen.

#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>

#include <fstream>
#include <string>
#include <vector>

#include "startup/startup.h"

namespace orv::startup {
namespace {

QApplication& Application() {
  static int argc = 1;
  static char name[] = "startup_tests";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  return app;
}

TEST(StartupRoutinesTest, HomePageOpensOnOneStartInAHundred) {
  std::vector<std::string> opened;
  const UrlOpener open = [&](std::string_view url) { opened.emplace_back(url); };
  // n = whole part of (r * 100) + 1; only n = 7 opens.
  for (double r : {0.0, 0.0599, 0.07, 0.5, 0.9999}) OpenHomePageAtRandom([r] { return r; }, open);
  EXPECT_TRUE(opened.empty());
  int draws = 0;
  for (int i = 0; i < 100; ++i) OpenHomePageAtRandom([&] { return (draws++ + 0.5) / 100; }, open);
  EXPECT_EQ(opened, std::vector<std::string>{std::string(kHomePage)});
}

TEST(StartupRoutinesTest, FileExistsAndCentreOnScreen) {
  Application();
  QTemporaryDir folder;
  const std::string base = folder.path().toStdString();
  EXPECT_FALSE(FileExists(""));
  EXPECT_FALSE(FileExists(base + "/no such folder/file"));
  EXPECT_FALSE(FileExists(base + "/HAND-M.CUR"));
  std::ofstream(base + "/HAND-M.CUR") << "x";
  EXPECT_TRUE(FileExists(base + "/HAND-M.CUR"));
  EXPECT_TRUE(FileExists(base)) << "a folder has a time of last change too";

  const QRect screen = QApplication::primaryScreen()->geometry();
  QWidget wide;
  wide.resize(screen.width(), 100);
  CentreOnScreen(wide);
  EXPECT_EQ(wide.pos().x(), 0);
  wide.resize(screen.width() + 200, screen.height() + 51);
  CentreOnScreen(wide);
  EXPECT_EQ(wide.pos(), QPoint(-100, -26));  // negative edges, not clamped
  EXPECT_EQ(wide.size(), QSize(screen.width() + 200, screen.height() + 51));
}

}  // namespace
}  // namespace orv::startup
