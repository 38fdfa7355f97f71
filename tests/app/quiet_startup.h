#pragma once

// A start-up for tests: a program folder of the test's own (empty unless the test fills it), the
// user's sample copies inside it, a random source that never opens the home page, and a pause
// that only records its length.

#include <string>
#include <vector>

#include "app/main_window.h"

namespace orv::app::testing {

struct StartupLog {
  std::vector<std::string> opened;  // addresses handed to the URL handler
  std::vector<double> pauses;       // the splash pauses asked for, in seconds
};

inline Startup QuietStartup(const std::string& programFolder, StartupLog* log = nullptr) {
  Startup s;
  s.programFolder = programFolder;
  s.sampleCopies = programFolder + "/user data/Samples";
  s.random = [] { return 0.5; };
  s.openUrl = [log](std::string_view url) {
    if (log != nullptr) log->opened.emplace_back(url);
  };
  s.pause = [log](double seconds) {
    if (log != nullptr) log->pauses.push_back(seconds);
  };
  return s;
}

}  // namespace orv::app::testing
