#pragma once

// The one QApplication of the window tests, made by whichever suite runs first. Host instances
// of other test processes running at the same time must not count as a host the user has open,
// so this process keeps its registrations to itself under a runtime folder of its own.

#include <QApplication>
#include <QTemporaryDir>

namespace orv::app::testing {

inline void EnsureTestApplication() {
  static int argc = 1;
  static char name[] = "app_tests";
  static char* argv[] = {name, nullptr};
  if (QApplication::instance() != nullptr) return;
  new QApplication(argc, argv);
  static QTemporaryDir runtime;
  qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
}

}  // namespace orv::app::testing
