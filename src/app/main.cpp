// Orvandel: start-up wiring only; the window lives in main_window.

#include <QApplication>

#include "app/main_window.h"
#include "settings/settings_store.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Orvandel"));
  orv::settings::SettingsStore store;
  orv::app::MainWindow window(store);
  window.show();
  return QApplication::exec();
}
