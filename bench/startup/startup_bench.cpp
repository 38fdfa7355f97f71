// Start-up to a shown main window: builds the window exactly as the program does, and ends as
// soon as the window has painted itself for the first time. The folder this runs from has no
// Splash/, so no splash picture is shown; the settings store is wherever HOME points (the
// script gives it a fresh one). Prints the milliseconds from the start of main to that paint;
// the script times the whole process around it.

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>

#include <cstdio>

#include "app/main_window.h"
#include "settings/settings_store.h"

namespace {

class FirstPaint : public QObject {
 public:
  explicit FirstPaint(const QElapsedTimer& clock) : clock_(clock) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !done_) {
      done_ = true;
      std::printf("%.1f ms from main to the first paint of the window\n",
                  clock_.nsecsElapsed() / 1e6);
      QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  const QElapsedTimer& clock_;
  bool done_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QElapsedTimer clock;
  clock.start();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Orvandel"));
  orv::settings::SettingsStore store;
  orv::app::MainWindow window(store);
  FirstPaint paint(clock);
  window.installEventFilter(&paint);
  window.show();
  return QApplication::exec();
}
