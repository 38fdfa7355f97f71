#pragma once

#include <QMainWindow>

namespace orv::app {

// The program's one window.
class MainWindow final : public QMainWindow {
  Q_OBJECT

 public:
  explicit MainWindow(QWidget* parent = nullptr);
};

}  // namespace orv::app
