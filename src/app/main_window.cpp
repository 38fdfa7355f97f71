#include "app/main_window.h"

namespace orv::app {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(QStringLiteral("Orvandel"));
}

}  // namespace orv::app
