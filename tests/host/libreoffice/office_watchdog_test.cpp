// A stuck or dead office: a call the office does not answer is ended by killing it, the file is
// reported and left as it is, the next file gets a new office; and the office never outlives
// the process that started it, even one killed with SIGKILL.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "host/libreoffice/routing_application.h"
#include "legacy_readers.h"
#include "shared_office.h"

extern char** environ;

namespace orv::host::testing {
namespace {

// Processes whose command line holds `part`.
std::vector<pid_t> ProcessesWith(const std::string& part, const std::string& program = {}) {
  std::vector<pid_t> found;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string line = ReadFile(entry.path() / "cmdline");
    for (char& c : line) {
      if (c == '\0') c = ' ';
    }
    if (line.find(part) == std::string::npos) continue;
    if (!program.empty() && line.find(program) == std::string::npos) continue;
    found.push_back(static_cast<pid_t>(std::stol(name)));
  }
  return found;
}

// Waits (at most `seconds`) until `done` holds; says whether it did.
template <typename Condition>
bool WaitFor(Condition done, int seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

struct CountingProgress : HostProgress {
  void Tick(double) override { ++ticks; }
  int ticks = 0;
};

// This process's own office: its pipe's name holds our process id.
std::string OurOffice() { return "orv-office-" + std::to_string(::getpid()) + "-"; }

TEST(OfficeWatchdog, AStoppedOrCrashedOfficeIsReportedAndTheNextFileGetsANewOne) {
  ORV_REQUIRE_OFFICE();
  TempDir dir;
  const std::string first = CopyFixture(dir, "legacy/lo-formats.xls");
  const std::string second = CopyFixture(dir, "legacy/lo-sheets.ods");
  const std::string third = CopyFixture(dir, "legacy/lo-sheets.xls");
  const std::string bytes = ReadFile(first);
  CountingProgress progress;
  HostOptions options;
  options.officeTimeoutSeconds = 3;
  options.progress = &progress;

  // Stopped between the open and the first read: the read waits, ticking, until the watchdog
  // kills the office. One host instance for every file, as a batch run has.
  auto app = CreateHostApplication(options);
  {
    Workbook& book = app->Workbooks().Open(first);
    const std::vector<pid_t> office = ProcessesWith(OurOffice(), "soffice.bin");
    ASSERT_FALSE(office.empty());
    for (pid_t pid : office) ::kill(pid, SIGSTOP);
    try {
      book.Worksheets().front()->UsedRange();
      ADD_FAILURE() << "the stopped office answered";
    } catch (const HostError& e) {
      EXPECT_NE(std::string(e.what()).find("did not answer within 3 s"), std::string::npos)
          << e.what();
      EXPECT_NE(std::string(e.what()).find(first), std::string::npos) << e.what();
    }
    EXPECT_GT(progress.ticks, 0);
    EXPECT_TRUE(WaitFor([&] {
      for (pid_t pid : office) {
        if (::kill(pid, 0) == 0) return false;
      }
      return true;
    }, 30)) << "the stopped office is still there";
  }
  EXPECT_EQ(ReadFile(first), bytes);

  // A new office for the next file; it crashes before the read.
  {
    Workbook& book = app->Workbooks().Open(second);
    const std::vector<pid_t> office = ProcessesWith(OurOffice(), "soffice.bin");
    ASSERT_EQ(office.size(), 1u);
    ::kill(office.front(), SIGKILL);
    try {
      book.Worksheets().front()->UsedRange();
      ADD_FAILURE() << "the killed office answered";
    } catch (const HostError& e) {
      EXPECT_NE(std::string(e.what()).find("LibreOffice ended"), std::string::npos) << e.what();
    }
  }

  // And another new one that works.
  {
    Workbook& book = app->Workbooks().Open(third);
    EXPECT_EQ(book.Worksheets().front()->CellText(1, 1), "first sheet");
  }
  app->Quit();
  EXPECT_TRUE(WaitFor([] { return ProcessesWith(OurOffice(), "soffice.bin").empty(); }, 30));
  RestartSharedOffice();
}

// orvandel-cli started on `args`, its temporary folder, settings and runtime folder under
// `dir` ("tmp", "config", "run"), its standard output into `out`; -1 when it cannot start.
pid_t StartCli(const TempDir& dir, std::vector<std::string> args, const std::string& out) {
  fs::create_directories(dir.path() / "config");
  fs::create_directories(dir.path() / "run");
  fs::create_directories(dir.path() / "tmp");
  std::vector<std::string> env = {"TMPDIR=" + (dir / "tmp"), "XDG_CONFIG_HOME=" + (dir / "config"),
                                  "XDG_RUNTIME_DIR=" + (dir / "run")};
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string var = *e;
    if (var.rfind("TMPDIR=", 0) != 0 && var.rfind("XDG_", 0) != 0) env.push_back(var);
  }
  args.insert(args.begin(), ORV_CLI_PATH);
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t cli = -1;
  if (::posix_spawn(&cli, ORV_CLI_PATH, &actions, nullptr, argv.data(), envp.data()) != 0) cli = -1;
  posix_spawn_file_actions_destroy(&actions);
  return cli;
}

// orvandel-cli killed with SIGKILL while its office is stuck in a call: the office goes too.
TEST(OfficeWatchdog, TheOfficeEndsWithTheCliEvenKilled) {
  ORV_REQUIRE_OFFICE();
  TempDir dir;
  const std::string book = CopyFixture(dir, "legacy/lo-formats.xls");
  const std::string bytes = ReadFile(book);
  // The office's profile lies under the CLI's temporary folder: that names its processes.
  const std::string tmp = dir / "tmp";
  const pid_t cli =
      StartCli(dir, {"convert", "--format", "yyyy-mm-dd", book}, "/dev/null");
  ASSERT_GT(cli, 0);

  std::vector<pid_t> office;
  const bool started = WaitFor([&] {
    office = ProcessesWith(tmp, "soffice.bin");
    return !office.empty();
  }, 120);
  for (pid_t pid : office) ::kill(pid, SIGSTOP);
  ::kill(cli, SIGKILL);
  int status = 0;
  ::waitpid(cli, &status, 0);
  ASSERT_TRUE(started) << "orvandel-cli started no office";
  EXPECT_TRUE(WaitFor([&] { return ProcessesWith(tmp).empty(); }, 30))
      << ProcessesWith(tmp).size() << " processes of the killed CLI's office are still there";
  for (pid_t pid : ProcessesWith(tmp)) ::kill(pid, SIGKILL);
  EXPECT_EQ(ReadFile(book), bytes);
  // Nor does its temporary folder (the office's profile) stay behind.
  EXPECT_TRUE(WaitFor([&] { return fs::is_empty(tmp); }, 30))
      << "the killed CLI's temporary folder is still there";
}

// A run whose office is stopped in the middle of the first file, with "Office Timeout" set to
// 3 s: that file's line says the office did not answer and the file is left as it is, the
// next file gets a new office, and nothing of either office is left after the run.
TEST(OfficeWatchdog, TheCliReportsAStoppedOfficeAndGoesOn) {
  ORV_REQUIRE_OFFICE();
  TempDir dir;
  fs::create_directories(dir.path() / "config");
  std::ofstream(dir / "config/Brennick.ini") << "[Orvandel]\nOffice Timeout=3\n";
  const std::string first = CopyFixture(dir, "legacy/lo-formats.xls");
  const std::string second = CopyFixture(dir, "legacy/lo-sheets.ods");
  const std::string third = CopyFixture(dir, "regular/opx-sheets.xlsx");
  const std::string bytes = ReadFile(first);
  const std::string tmp = dir / "tmp";
  const pid_t cli = StartCli(
      dir, {"convert", "--format", "yyyy-mm-dd", "--jobs", "1", first, second, third},
      dir / "out.txt");
  ASSERT_GT(cli, 0);
  // The program holds the file from before the office loads it: the office is up by then.
  const std::string held = fs::canonical(first).string();
  bool loading = false;
  for (int i = 0; i < 60000 && !loading && ::waitpid(cli, nullptr, WNOHANG) == 0; ++i) {
    std::error_code ec;
    for (fs::directory_iterator it("/proc/" + std::to_string(cli) + "/fd", ec), end;
         !ec && it != end && !loading; it.increment(ec)) {
      loading = fs::read_symlink(it->path(), ec).string() == held;
    }
    if (!loading) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  for (pid_t pid : ProcessesWith(tmp, "soffice.bin")) ::kill(pid, SIGSTOP);
  int status = 0;
  ::waitpid(cli, &status, 0);
  ASSERT_TRUE(loading) << "orvandel-cli never opened the first file";
  std::vector<std::string> lines;
  std::istringstream out(ReadFile(dir / "out.txt"));
  for (std::string line; std::getline(out, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].rfind(first + "\terror\t", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find("did not answer within 3 s"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[1].rfind(second + "\tok\t", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2].rfind(third + "\tok\t", 0), 0u) << lines[2];
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
  EXPECT_EQ(ReadFile(first), bytes);
  EXPECT_TRUE(WaitFor([&] { return ProcessesWith(tmp).empty(); }, 30)) << [&] {
    std::string left;
    for (pid_t pid : ProcessesWith(tmp)) left += ReadFile("/proc/" + std::to_string(pid) + "/stat") + "\n";
    return left;
  }();
  for (pid_t pid : ProcessesWith(tmp)) ::kill(pid, SIGKILL);
  EXPECT_TRUE(WaitFor([&] { return fs::is_empty(tmp); }, 30)) << [&] {
    std::string left;
    for (const auto& e : fs::recursive_directory_iterator(tmp)) left += e.path().string() + "\n";
    return left.substr(0, 3000);
  }();
}

}  // namespace
}  // namespace orv::host::testing
