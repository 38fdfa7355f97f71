// `orvandel-cli convert`, `runs` and `undo` as a script uses them, runs killed at random
// moments, and the LibreOffice host's workbooks.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/run_command.h"
#include "common/test_folder.h"
#include "host/libreoffice/libreoffice_host.h"
#include "journal/sha256.h"

extern char** environ;

namespace orv::journal {
namespace {

namespace fs = std::filesystem;

std::string Digest(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Sha256(std::string(std::istreambuf_iterator<char>(in), {}));
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> out(1);
  for (const char c : line) {
    if (c == '\t') {
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  return out;
}

class CliUndo : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = orv::testing::FreshTestFolder("orv-cli-undo");
    data_ = root_ / "data";
    for (const char* f : {"books", "config", "run", "data"}) fs::create_directories(root_ / f);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  std::string Environment() const {
    return "XDG_CONFIG_HOME='" + (root_ / "config").string() + "' XDG_RUNTIME_DIR='" +
           (root_ / "run").string() + "' XDG_DATA_HOME='" + data_.string() + "' ";
  }
  ::orv::testing::CommandResult Cli(const std::string& args) const {
    return ::orv::testing::RunCommand(Environment() + "'" ORV_CLI_PATH "' " + args +
                                      " 2>/dev/null");
  }
  std::string Add(const fs::path& from, const std::string& name = {}) {
    const fs::path to = root_ / "books" / (name.empty() ? from.filename().string() : name);
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    before_[to.string()] = Digest(to);
    return to.string();
  }
  void AddSamples() {
    for (const auto& e : fs::directory_iterator(fs::path(ORV_FIXTURES_DIR) / "../../samples"))
      Add(e.path());
  }
  int ChangedCount() const {
    int n = 0;
    for (const auto& [path, digest] : before_) n += Digest(path) != digest;
    return n;
  }
  std::string Books() const { return "'" + (root_ / "books").string() + "'"; }

  fs::path root_;
  fs::path data_;
  std::map<std::string, std::string> before_;
};

constexpr const char* kConvert = "convert --format mm-dd-yy --locale en_US --scope workbook ";

TEST_F(CliUndo, ConvertListUndoAsAScriptSeesThem) {
  AddSamples();
  const auto converted = Cli(kConvert + Books());
  ASSERT_EQ(converted.exit, 0) << converted.out;
  const int changed = ChangedCount();
  ASSERT_GT(changed, 0);

  auto runs = Cli("runs");
  ASSERT_EQ(runs.exit, 0);
  ASSERT_EQ(runs.lines.size(), 1u);
  std::vector<std::string> run = Fields(runs.lines[0]);
  ASSERT_EQ(run.size(), 5u) << runs.lines[0];
  EXPECT_EQ(run[2], std::to_string(changed));
  int cells = 0;
  for (const std::string& line : converted.lines) cells += std::stoi(Fields(line)[2]);
  EXPECT_EQ(run[3], std::to_string(cells));
  EXPECT_EQ(run[4], "not undone");

  const auto dry = Cli("undo --dry-run");
  EXPECT_EQ(dry.exit, 0);
  EXPECT_EQ(static_cast<int>(dry.lines.size()), changed);
  for (const std::string& line : dry.lines) EXPECT_EQ(Fields(line)[2], "would restore") << line;
  EXPECT_EQ(ChangedCount(), changed) << "a dry run writes nothing";

  const auto undone = Cli("undo " + run[0]);
  EXPECT_EQ(undone.exit, 0) << undone.out;
  for (const std::string& line : undone.lines) EXPECT_EQ(Fields(line)[1], "ok") << line;
  EXPECT_EQ(ChangedCount(), 0);
  EXPECT_EQ(Fields(Cli("runs").lines.at(0))[4], "undone");
  EXPECT_EQ(Cli("undo 19990101-000000-000").exit, 2) << "no such run";
  EXPECT_EQ(Cli("undo --bogus").exit, 2);
}

TEST_F(CliUndo, AFileEditedSinceIsReportedAndTheExitSaysSo) {
  AddSamples();
  ASSERT_EQ(Cli(kConvert + Books()).exit, 0);
  const std::string edited = before_.begin()->first;
  std::ofstream(root_ / "edit.py") << "import openpyxl, sys\n"
                                      "b = openpyxl.load_workbook(sys.argv[1])\n"
                                      "b.worksheets[0]['A1'] = 'edited'\n"
                                      "b.save(sys.argv[1])\n";
  ASSERT_EQ(
      std::system(
          ("/usr/bin/python3 '" + (root_ / "edit.py").string() + "' '" + edited + "'").c_str()),
      0);
  const auto undone = Cli("undo");
  EXPECT_EQ(undone.exit, 1);
  for (const std::string& line : undone.lines) {
    const std::vector<std::string> f = Fields(line);
    EXPECT_EQ(f[1], f[0] == edited ? "error" : "ok") << line;
  }
  EXPECT_EQ(ChangedCount(), 1) << "only the edited file differs from before the run";
}

TEST_F(CliUndo, AJournalThatCannotBeWrittenChangesNoFile) {
  AddSamples();
  data_ = root_ / "not-a-folder";
  std::ofstream(data_) << "x";
  const auto converted = Cli(kConvert + Books());
  EXPECT_EQ(converted.exit, 1);
  ASSERT_EQ(converted.lines.size(), before_.size());
  for (const std::string& line : converted.lines) {
    EXPECT_EQ(Fields(line)[1], "error");
    EXPECT_NE(line.find("undo journal cannot be written"), std::string::npos) << line;
  }
  EXPECT_EQ(ChangedCount(), 0);
  // Turned off, the run goes ahead without it.
  std::ofstream(root_ / "config" / "Brennick.ini") << "[Orvandel]\nUndo%20Journal=False\n";
  EXPECT_EQ(Cli(kConvert + Books()).exit, 0);
  EXPECT_GT(ChangedCount(), 0);
}

// kill -9 at random moments of runs over many files; undo then leaves every file as it was.
TEST_F(CliUndo, RunsKilledAtRandomMomentsAreUndoneToTheOriginals) {
  const fs::path samples = fs::path(ORV_FIXTURES_DIR) / "../../samples";
  std::vector<fs::path> originals;
  for (const auto& e : fs::directory_iterator(samples)) originals.push_back(e.path());
  for (int copy = 0; copy < 5; ++copy)
    for (const fs::path& o : originals) Add(o, std::to_string(copy) + "-" + o.filename().string());
  const std::string command = "exec env " + Environment() + "'" ORV_CLI_PATH "' " + kConvert +
                              "--jobs 1 " + Books() + " >/dev/null 2>&1";
  auto spawn = [&] {
    pid_t pid = 0;
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    ::posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ);
    return pid;
  };
  const auto start = std::chrono::steady_clock::now();
  int status = 0;
  ::waitpid(spawn(), &status, 0);
  const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - start);
  ASSERT_EQ(ChangedCount(), static_cast<int>(before_.size()));
  ASSERT_EQ(Cli("undo").exit, 0);
  ASSERT_EQ(ChangedCount(), 0);

  std::mt19937 random(19);
  for (int trial = 0; trial < 8; ++trial) {
    const pid_t pid = spawn();
    std::this_thread::sleep_for(
        std::chrono::microseconds(std::uniform_int_distribution<long>(0, whole.count())(random)));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    // Undo every run the journal holds, newest first, as a person would after a crash.
    std::vector<std::string> ids;
    for (const std::string& line : Cli("runs").lines) ids.push_back(Fields(line)[0]);
    for (auto id = ids.rbegin(); id != ids.rend(); ++id) {
      const auto undone = Cli("undo " + *id);
      EXPECT_EQ(undone.exit, 0) << "trial " << trial << "\n" << undone.out;
    }
    EXPECT_EQ(ChangedCount(), 0) << "trial " << trial;
  }
}

TEST_F(CliUndo, LibreOfficeWorkbooksComeBackByteForByte) {
  if (!host::LibreOfficeInstalled()) GTEST_SKIP() << host::LibreOfficeInstallHint();
  for (const char* f : {"legacy/lo-formats.xls", "legacy/lo-formats.ods", "legacy/lo-1904.xls"})
    Add(fs::path(ORV_FIXTURES_DIR) / f);
  const auto converted = Cli(std::string(kConvert) + "--extension '*' " + Books());
  ASSERT_EQ(converted.exit, 0) << converted.out;
  ASSERT_EQ(ChangedCount(), 3);
  const auto undone = Cli("undo");
  EXPECT_EQ(undone.exit, 0) << undone.out;
  EXPECT_EQ(ChangedCount(), 0);
}

}  // namespace
}  // namespace orv::journal
