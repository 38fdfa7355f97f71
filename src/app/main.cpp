// Orvandel: start-up wiring only; the window lives in main_window.

#include <QApplication>

#include "app/main_window.h"
#include "batch/host_checks.h"
#include "settings/settings_store.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Orvandel"));
  orv::settings::SettingsStore store;
  orv::app::MainWindow window(store);
  // The last start-up step: only warns when no host can be made.
  orv::batch::CheckHostInstalled(window.Hosts(), window.Prompts());
  window.show();
  return QApplication::exec();
}
