// Orvandel: start-up wiring only; the window and its start-up live in main_window.

#include <QApplication>
#include <QTimer>

#include "app/main_window.h"
#include "settings/settings_store.h"
#include "startup/startup.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Orvandel"));
  QApplication::setDesktopFileName(QStringLiteral("orvandel"));
  orv::settings::SettingsStore store;
  orv::app::MainWindow window(store);
  window.show();
  // The window manager's frame is known only a moment after the window is up; the outer frame
  // is what goes in the middle of the screen. Without a window manager there is none.
  auto* frameWait = new QTimer(&window);
  int tries = 0;
  QObject::connect(frameWait, &QTimer::timeout, &window, [&window, frameWait, tries]() mutable {
    const bool framed = window.frameGeometry().size() != window.size();
    if (framed) orv::startup::CentreOnScreen(window);
    if (framed || ++tries >= 40) frameWait->deleteLater();
  });
  frameWait->start(25);
  return QApplication::exec();
}
