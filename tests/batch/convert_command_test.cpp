// The command-line conversion, run as a user runs it: the built program on copies of the
// fixture workbooks, with a settings store and an instance registry of its own.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "convert/is_date_text.h"

namespace {

namespace fs = std::filesystem;

struct CliResult {
  int exit = -1;
  std::vector<std::string> lines;
};

class ConvertCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() /
           ("orv-cli-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root / "config");
    fs::create_directories(root / "run");
  }
  void TearDown() override { fs::remove_all(root); }

  // A copy of a fixture in the test's own folder.
  std::string Copy(const std::string& fixture) {
    const fs::path to = root / fs::path(fixture).filename();
    fs::copy_file(fs::path(ORV_FIXTURES_DIR) / fixture, to, fs::copy_options::overwrite_existing);
    return to.string();
  }
  void StoreSettings(const std::string& iniBody) {
    std::ofstream(root / "config" / "Brennick.ini") << "[Orvandel]\n" << iniBody;
  }
  CliResult Run(const std::string& args) {
    const std::string command = "XDG_CONFIG_HOME='" + (root / "config").string() +
                                "' XDG_RUNTIME_DIR='" + (root / "run").string() + "' '" +
                                ORV_CLI_PATH + "' convert " + args + " 2>/dev/null";
    CliResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    std::string out;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    const int status = ::pclose(pipe);
    result.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) result.lines.push_back(line);
    return result;
  }

  fs::path root;
};

TEST_F(ConvertCommand, UsageErrorsExitWithTwoAndTouchNothing) {
  const std::string book = Copy("regular/opx-sheets.xlsx");
  for (const std::string& args : std::vector<std::string>{
           "", "--dry-run", "--scope block " + book, "--scope",
           "--format dd --parts dd - mm - yyyy " + book, "--parts dd - mm - " + book,
           "--parts dd - xx - yyyy " + book, "--locale xx_YY " + book, "--frobnicate " + book}) {
    const CliResult r = Run(args);
    EXPECT_EQ(r.exit, 2) << args;
    EXPECT_TRUE(r.lines.empty()) << args;
  }
  // A stored "Block of specific cells" needs a person; --scope settles it.
  StoreSettings("Type=3\n");
  EXPECT_EQ(Run("--dry-run " + book).exit, 2);
  EXPECT_EQ(Run("--dry-run --scope sheet " + book).exit, 0);
}

TEST_F(ConvertCommand, MissingFileIsReportedAndTheOthersStillRun) {
  const std::string book = Copy("regular/opx-sheets.xlsx");
  const std::string missing = (root / "gone.xlsx").string();
  const CliResult r = Run("--dry-run --locale en_US " + missing + " " + book);
  EXPECT_EQ(r.exit, 1);
  ASSERT_FALSE(r.lines.empty());
  EXPECT_EQ(r.lines.front().rfind(missing + "\terror\t", 0), 0u) << r.lines.front();
  EXPECT_EQ(r.lines.back().rfind(book + "\tok\t", 0), 0u) << r.lines.back();
}

}  // namespace
