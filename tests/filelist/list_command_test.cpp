// `orvandel-cli list` as a user runs it, on a temporary tree.

#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/run_command.h"
#include "filelist/folder_scan.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

using Output = ::orv::testing::CommandResult;

class ListCommand : public ::testing::Test {
 protected:
  ListCommand() {
    std::string pattern = (fs::temp_directory_path() / "orv-list-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
  }
  ~ListCommand() override { fs::remove_all(root_); }

  void Touch(const std::string& relative) {
    fs::create_directories(fs::path(root_ + "/" + relative).parent_path());
    std::ofstream(root_ + "/" + relative) << "x";
  }
  Output Run(const std::string& args) {
    return ::orv::testing::RunCommand("'" + std::string(ORV_CLI_PATH) + "' list " + args + " 2>&1");
  }

  std::string root_;
};

TEST_F(ListCommand, PrintsWhatTheScanAppendsForFoldersAndFilesAsGiven) {
  Touch("Top.XLSX");
  Touch("~$Top.xlsx");
  Touch("deep/er/x.xlsm");
  Touch("deep/notes.txt");
  Touch("tab\there.xlsx");
  Touch(".hidden/no.xlsx");
  Output out = Run("'" + root_ + "'");
  EXPECT_EQ(out.exit, 0);
  std::vector<std::string> expected;
  filelist::ExpandPath(root_, "xl*", {}, [&](const std::string& p) {
    std::string line;
    for (char c : p) line += c == '\t' ? std::string("\\t") : std::string(1, c);
    expected.push_back(line);
  });
  EXPECT_EQ(out.lines, expected) << "the same routine as the window's";
  EXPECT_EQ(out.lines.size(), 3u);
  EXPECT_EQ(out.lines.back(), root_ + "/deep/er/x.xlsm");

  EXPECT_THAT(Run("--extension txt '" + root_ + "/' '" + root_ + "/no such' -- --odd").lines,
              ElementsAre(root_ + "/deep/notes.txt", root_ + "/no such", "--odd"));
  EXPECT_THAT(Run("--extension=TXT '" + root_ + "/deep'").lines,
              ElementsAre(root_ + "/deep/notes.txt"));
}

TEST_F(ListCommand, UsageErrorsExitWithTwo) {
  EXPECT_EQ(Run("").exit, 2);
  EXPECT_EQ(Run("--extension").exit, 2);
  EXPECT_EQ(Run("--extension= x").exit, 2);
  EXPECT_EQ(Run("--recurse x").exit, 2);
  EXPECT_EQ(Run("--help").exit, 0);
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

TEST_F(ListCommand, EachFoldersNamesComeByNameWithoutRegardToCase) {
  // Made in an order of their own, so that neither making nor hashing gives the answer.
  for (const char* name : {"b/z.xlsx", "a/Y.xlsx", "B/x.xlsx", "zeta.xlsx", "Alpha.xlsx",
                           "_under.xlsx", "beta2.xlsx", "Beta10.xlsx", "\xC3\xA9t\xC3\xA9.xlsx",
                           "Ecole.xlsx", "alpha.xlsx", "a/b.xlsx"}) {
    Touch(name);
  }
  EXPECT_THAT(Run("'" + root_ + "'").lines,
              ElementsAre(root_ + "/Alpha.xlsx", root_ + "/alpha.xlsx", root_ + "/Beta10.xlsx",
                          root_ + "/beta2.xlsx", root_ + "/Ecole.xlsx", root_ + "/zeta.xlsx",
                          root_ + "/_under.xlsx", root_ + "/\xC3\xA9t\xC3\xA9.xlsx",
                          // then the subfolders, in the same order: a, B, b
                          root_ + "/a/b.xlsx", root_ + "/a/Y.xlsx", root_ + "/B/x.xlsx",
                          root_ + "/b/z.xlsx"));
}

}  // namespace
}  // namespace orv
