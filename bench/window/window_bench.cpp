// "Start Changing" in the window as the program builds it, on the files given: the run is
// started from the event loop, the "Done." box is answered at once, and a zero-interval timer
// notes every turn of the event loop. Prints the run's wall time and the longest gap between
// two turns during it. The settings store and the journal are wherever HOME and XDG_DATA_HOME
// point (the script gives both fresh folders, as it does to orvandel-cli).
//
// Usage: window_bench FILE...

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <cstdio>

#include "app/main_window.h"
#include "settings/settings_store.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Orvandel"));
  orv::settings::SettingsStore store;
  orv::app::Startup startup;
  startup.random = [] { return 0.5; };  // no home page
  startup.openUrl = [](std::string_view) {};
  orv::app::MainWindow window(store, startup);
  for (int i = 1; i < argc; ++i) window.AppendFile(argv[i]);
  window.show();

  QElapsedTimer clock;
  qint64 last = -1, longest = 0, turns = 0;
  bool running = false;
  QTimer turn;
  turn.setInterval(0);
  QObject::connect(&turn, &QTimer::timeout, [&] {
    if (!running) return;
    const qint64 now = clock.nsecsElapsed();
    longest = std::max(longest, now - last);
    last = now;
    ++turns;
  });
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->accept();
  });
  answer.start(5);
  QTimer::singleShot(300, [&] {
    turn.start();
    clock.start();
    last = 0;
    running = true;
    window.PushButton2_Click();
    running = false;
    const qint64 total = clock.nsecsElapsed();
    // The gap before the "Done." box was answered is the box's own loop turning: left out.
    std::printf("window: %d files in %.3f s; longest gap between event-loop turns %.1f ms "
                "(%lld turns)\n",
                argc - 1, total / 1e9, longest / 1e6, turns);
    QCoreApplication::quit();
  });
  return QApplication::exec();
}
