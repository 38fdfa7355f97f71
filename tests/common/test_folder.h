#pragma once

// A fresh folder of the running test's own under the temporary folder, named by the process
// and the test, so that tests run at once by ctest never share one.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <string>

namespace orv::testing {

// Empties (or makes) the folder "PREFIX-PID-TEST" with the given subfolders, and answers it.
inline std::filesystem::path FreshTestFolder(const std::string& prefix,
                                             std::initializer_list<const char*> subfolders = {}) {
  namespace fs = std::filesystem;
  const fs::path root =
      fs::temp_directory_path() / (prefix + "-" + std::to_string(::getpid()) + "-" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::remove_all(root);
  fs::create_directories(root);
  for (const char* sub : subfolders) fs::create_directories(root / sub);
  return root;
}

}  // namespace orv::testing
