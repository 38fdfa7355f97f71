#pragma once

// The one QApplication of the window tests, made by whichever suite runs first. Host instances
// of other test processes running at the same time must not count as a host the user has open,
// so this process keeps its registrations to itself under a runtime folder of its own.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <string>
#include <vector>

namespace orv::app::testing {

inline void EnsureTestApplication() {
  static int argc = 1;
  static char name[] = "app_tests";
  static char* argv[] = {name, nullptr};
  if (QApplication::instance() != nullptr) return;
  new QApplication(argc, argv);
  static QTemporaryDir runtime;
  qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
  // Runs keep their undo journal here, not in the user's data folder.
  static QTemporaryDir data;
  qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
}

// From now on, answers every message box the window shows, keeping its text in `shown`: with
// No where the box offers it and `sayNo` is set, with its default button otherwise.
inline void AnswerMessageBoxes(QObject& owner, std::vector<std::string>& shown, bool sayNo) {
  auto* timer = new QTimer(&owner);
  QObject::connect(timer, &QTimer::timeout, [&shown, sayNo] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      shown.push_back(box->text().toStdString());
      QAbstractButton* no = sayNo ? box->button(QMessageBox::No) : nullptr;
      if (no != nullptr) {
        no->click();
      } else {
        box->accept();
      }
    }
  });
  timer->start(10);
}

}  // namespace orv::app::testing
