#include "startup/startup.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QScreen>
#include <QUrl>
#include <QWidget>

#include <cmath>
#include <filesystem>

namespace orv::startup {

std::string ProgramFolder() {
  return QDir::toNativeSeparators(QCoreApplication::applicationDirPath()).toStdString();
}

void CentreOnScreen(QWidget& window) {
  QScreen* screen = window.screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect whole = screen->geometry();
  // The frame is known once the window manager has framed the window; before that the outer
  // size is the window's own.
  const QSize outer = window.frameGeometry().size();
  const double left = (whole.width() - outer.width()) / 2.0;
  const double top = (whole.height() - outer.height()) / 2.0;
  // A top-level widget's position is that of its frame.
  window.move(whole.left() + static_cast<int>(std::floor(left)),
              whole.top() + static_cast<int>(std::floor(top)));
}

bool FileExists(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  (void)std::filesystem::last_write_time(std::filesystem::path(path), ec);
  return !ec;
}

bool InDevelopmentEnvironment() { return false; }

RandomSource SystemRandom() {
  return [] { return QRandomGenerator::global()->generateDouble(); };
}

UrlOpener DesktopUrlOpener() {
  return [](std::string_view url) {
    QDesktopServices::openUrl(
        QUrl(QString::fromUtf8(url.data(), static_cast<qsizetype>(url.size()))));
  };
}

void OpenHomePageAtRandom(const RandomSource& random, const UrlOpener& open) {
  const int n = static_cast<int>(std::floor(random() * 100.0)) + 1;
  if (n == 7) open(kHomePage);
}

}  // namespace orv::startup
