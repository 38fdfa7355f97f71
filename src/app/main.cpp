// Orvandel: start-up wiring only; the window lives in main_window.

#include <QApplication>

#include "app/main_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Orvandel"));
  orv::app::MainWindow window;
  window.show();
  return QApplication::exec();
}
