// Faults of the world around a run, made for real while orvandel-cli converts: another program
// writing the workbook, a full disk, a FAT file system, read-only and linked files. Each time
// the file is left with the bytes it should have, nothing is left beside it, its line says
// why, and the run goes on with the next file.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "common/run_command.h"
#include "common/test_folder.h"
#include "journal/sha256.h"

namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Sha(const fs::path& path) { return orv::journal::Sha256(Bytes(path)); }

void Put(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Entries of `folder` another save would have left: this program's temporary files.
std::vector<std::string> Leftovers(const fs::path& folder) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".orv") != std::string::npos) found.push_back(name);
  }
  return found;
}

bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

// A file system mounted for one test and unmounted (lazily when busy) whatever its outcome.
class Mount {
 public:
  ~Mount() { Undo(); }
  // A tmpfs of `options` at `at`; the reason it cannot be mounted, or "".
  std::string Tmpfs(const fs::path& at, const std::string& options) {
    fs::create_directories(at);
    if (::mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) != 0) return std::strerror(errno);
    at_ = at;
    return "";
  }
  // A FAT ("vfat") or exFAT ("exfat") file system from a fresh image: the kernel's on a loop
  // device where the machine has it, otherwise through FUSE (fusefat on the image, exfat-fuse
  // on a loop device). `how` names the one mounted; the reason none could be, or "".
  std::string Image(const std::string& kind, const fs::path& image, const fs::path& at,
                    std::string& how) {
    fs::create_directories(at);
    { std::ofstream(image, std::ios::binary); }
    fs::resize_file(image, 32 << 20);
    const std::string file = "'" + image.string() + "'";
    const std::string where = "'" + at.string() + "'";
    if (!Shell("mkfs." + kind + " " + file + " >/dev/null 2>&1"))
      return "mkfs." + kind + " is missing (Debian " + (kind == "vfat" ? "dosfstools" : "exfatprogs") + ")";
    if (Shell("mount -t " + kind + " -o loop " + file + " " + where + " 2>/dev/null")) {
      at_ = at;
      how = kind + " on a loop device";
      return "";
    }
    if (kind == "vfat" && Shell("fusefat -o rw+ " + file + " " + where + " >/dev/null 2>&1")) {
      at_ = at;
      fuse_ = true;
      how = "fusefat (FUSE) on the image";
      return "";
    }
    if (kind == "exfat") {
      const auto device = orv::testing::RunCommand("losetup -f --show " + file + " 2>/dev/null");
      if (device.exit == 0 && device.lines.size() == 1) {
        loop_ = device.lines[0];
        if (Shell("mount.exfat-fuse " + loop_ + " " + where + " >/dev/null 2>&1")) {
          at_ = at;
          fuse_ = true;
          how = "exfat-fuse (FUSE) on loop device " + loop_;
          return "";
        }
      }
    }
    Undo();
    return "neither the kernel's " + kind + " on a loop device nor a FUSE " + kind +
           " can be mounted here";
  }
  bool ReadOnly() {
    return ::mount(nullptr, at_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }
  void Undo() {
    if (!at_.empty() && fuse_) {
      Shell("fusermount -u -z '" + at_.string() + "' 2>/dev/null");
    } else if (!at_.empty()) {
      ::umount2(at_.c_str(), MNT_DETACH);
    }
    at_.clear();
    if (!loop_.empty()) Shell("losetup -d " + loop_ + " 2>/dev/null");
    loop_.clear();
  }

 private:
  fs::path at_;
  bool fuse_ = false;
  std::string loop_;  // a loop device set up by hand
};

// Another program: a process that waits until orvandel-cli `cli` holds `file` open, then
// does what it does to it.
class OtherProgram {
 public:
  OtherProgram(pid_t cli, const fs::path& file, const std::function<void()>& act) {
    const std::string wanted = fs::canonical(file).string();
    pid_ = ::fork();
    if (pid_ != 0) return;
    const fs::path fds = "/proc/" + std::to_string(cli) + "/fd";
    for (int i = 0; i < 60000; ++i) {
      std::error_code ec;
      for (fs::directory_iterator it(fds, ec), end; !ec && it != end; it.increment(ec)) {
        if (fs::read_symlink(it->path(), ec).string() == wanted) {
          // The zip's directory is read just after the file is opened.
          std::this_thread::sleep_for(std::chrono::milliseconds(30));
          act();
          ::_exit(0);
        }
      }
      if (::kill(cli, 0) != 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::_exit(1);
  }
  // Whether it found the file open and acted.
  bool Acted() {
    int status = 0;
    return ::waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  pid_t pid_ = -1;
};

class SaveFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    root = orv::testing::FreshTestFolder("orv-faults", {"config", "run", "files"});
  }
  void TearDown() override {
    for (Mount& mount : mounts) mount.Undo();
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(root, ec)) {
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(root, ec);
  }

  // Copied by hand: copy_file also sets permissions, which fusefat refuses.
  fs::path Copy(const std::string& fixture, const fs::path& to) {
    Put(to, Bytes(fs::path(ORV_FIXTURES_DIR) / fixture));
    return to;
  }
  // A generated workbook of `rows` rows (about a second for 100,000), made once per test.
  fs::path Large(const fs::path& to, int rows = 100000) {
    const fs::path made = root / ("large-" + std::to_string(rows) + ".xlsx");
    if (!fs::exists(made)) {
      const std::string generator =
          (fs::path(ORV_FIXTURES_DIR) / ".." / ".." / "bench" / "generate_workbook.py").string();
      EXPECT_TRUE(Shell("/usr/bin/python3 '" + generator + "' '" + made.string() + "' --rows " +
                        std::to_string(rows)));
    }
    Put(to, Bytes(made));
    return to;
  }

  // orvandel-cli convert, started and left running.
  pid_t Start(const std::vector<fs::path>& files) {
    int pipes[2];
    EXPECT_EQ(::pipe2(pipes, O_CLOEXEC), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::dup2(pipes[1], 1);
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 2);
      ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
      ::setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
      std::vector<std::string> args = {ORV_CLI_PATH, "convert", "--locale", "en_US", "--format",
                                       "yyyy-mm-dd"};
      for (const fs::path& file : files) args.push_back(file.string());
      std::vector<char*> argv;
      for (std::string& arg : args) argv.push_back(arg.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(pipes[1]);
    output_ = pipes[0];
    return pid;
  }
  orv::testing::CommandResult Finish(pid_t pid) {
    orv::testing::CommandResult result;
    char buffer[4096];
    for (ssize_t n; (n = ::read(output_, buffer, sizeof buffer)) > 0;) result.out.append(buffer, n);
    ::close(output_);
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::string line;
    for (char c : result.out) {
      if (c != '\n') {
        line += c;
      } else {
        result.lines.push_back(line);
        line.clear();
      }
    }
    return result;
  }
  orv::testing::CommandResult Convert(const std::vector<fs::path>& files) {
    return Finish(Start(files));
  }

  static void ExpectError(const std::string& line, const fs::path& file, const std::string& text) {
    EXPECT_EQ(line.rfind(file.string() + "\terror\t", 0), 0u) << line;
    EXPECT_NE(line.find(text), std::string::npos) << line;
  }
  static void ExpectOk(const std::string& line, const fs::path& file) {
    EXPECT_EQ(line.rfind(file.string() + "\tok\t", 0), 0u) << line;
  }

  fs::path root;
  Mount mounts[2];

 private:
  int output_ = -1;
};

// A workbook another program saves while it is converted keeps that program's bytes, whether
// the program renames a new file over it or writes into it where it is.
TEST_F(SaveFaults, FileChangedByAnotherProgramIsNotOverwritten) {
  const fs::path renamed = Large(root / "files" / "renamed.xlsx");
  const fs::path appended = Large(root / "files" / "appended.xlsx");
  const fs::path next = Copy("regular/opx-sheets.xlsx", root / "files" / "next.xlsx");
  const std::string theirs = Bytes(fs::path(ORV_FIXTURES_DIR) / "regular/opx-formats.xlsx");
  const std::string appendedTheirs = Bytes(appended) + "appended by another program";

  const pid_t cli = Start({renamed, appended, next});
  OtherProgram renamer(cli, renamed, [&] {
    Put(renamed.string() + ".new", theirs);
    fs::rename(renamed.string() + ".new", renamed);
  });
  OtherProgram appender(cli, appended, [&] {
    const int fd = ::open(appended.c_str(), O_WRONLY | O_APPEND);
    const std::string tail = "appended by another program";
    if (::write(fd, tail.data(), tail.size()) != static_cast<ssize_t>(tail.size())) ::_exit(2);
    ::close(fd);
  });
  const auto r = Finish(cli);
  ASSERT_TRUE(renamer.Acted());
  ASSERT_TRUE(appender.Acted());

  EXPECT_EQ(r.exit, 1);
  ASSERT_EQ(r.lines.size(), 3u) << r.out;
  ExpectError(r.lines[0], renamed, "changed by another program while it was converted");
  ExpectError(r.lines[1], appended, "changed by another program while it was converted");
  ExpectOk(r.lines[2], next);
  EXPECT_EQ(Sha(renamed), orv::journal::Sha256(theirs));
  EXPECT_EQ(Sha(appended), orv::journal::Sha256(appendedTheirs));
  EXPECT_TRUE(Leftovers(root / "files").empty());
}

// A save that does not fit leaves the original as it was and nothing beside it, and says the
// disk is full and what the save needed: on a disk full before the run, and on one another
// program fills while the file is converted.
TEST_F(SaveFaults, FullDiskLeavesTheOriginalAndTheRunGoesOn) {
  const fs::path full = root / "full";
  const fs::path filling = root / "filling";
  if (const std::string why = mounts[0].Tmpfs(full, "size=256k"); !why.empty())
    GTEST_SKIP() << "a tmpfs cannot be mounted here: " << why;
  const fs::path small = Copy("regular/opx-sheets.xlsx", full / "small.xlsx");
  {
    // Filled to the last block.
    std::ofstream filler(full / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), block.size())) {
    }
  }
  const auto largeSize = fs::file_size(Large(root / "files" / "large.xlsx"));
  fs::remove(root / "files" / "large.xlsx");
  ASSERT_EQ(mounts[1].Tmpfs(filling, "size=" + std::to_string(largeSize * 3)), "");
  const fs::path grown = Large(filling / "large.xlsx");
  const fs::path next = Copy("regular/opx-formats.xlsx", root / "files" / "next.xlsx");
  const std::string smallSha = Sha(small);
  const std::string grownSha = Sha(grown);

  const pid_t cli = Start({small, grown, next});
  OtherProgram filler(cli, grown, [&] {
    std::ofstream out(filling / "filler", std::ios::binary);
    const std::string block(1 << 16, 'x');
    while (out.write(block.data(), block.size())) {
    }
  });
  const auto r = Finish(cli);
  ASSERT_TRUE(filler.Acted());

  EXPECT_EQ(r.exit, 1);
  ASSERT_EQ(r.lines.size(), 3u) << r.out;
  for (int i = 0; i < 2; ++i) {
    const fs::path& file = i == 0 ? small : grown;
    ExpectError(r.lines[i], file, "the disk is full");
    ExpectError(r.lines[i], file, "The save needed ");
    EXPECT_EQ(Sha(file), i == 0 ? smallSha : grownSha);
    EXPECT_TRUE(Leftovers(file.parent_path()).empty());
  }
  ExpectOk(r.lines[2], next);
}

// Where the file system has neither unnamed files nor hard links (FAT, exFAT), the named
// temporary file carries the save; their names, alike in any case, still find an owner file of
// another case and still tell this program's stale temporary files.
class CaseInsensitiveFileSystem : public SaveFaults,
                                  public ::testing::WithParamInterface<const char*> {};

TEST_P(CaseInsensitiveFileSystem, TakesTheNamedTemporaryFile) {
  std::string how;
  const fs::path fat = root / "mounted";
  if (const std::string why = mounts[0].Image(GetParam(), root / "fs.img", fat, how); !why.empty())
    GTEST_SKIP() << why;
  std::cout << GetParam() << " mounted as " << how << "\n";
  const fs::path book = Copy("regular/opx-sheets.xlsx", fat / "Book.xlsx");
  const fs::path locked = Copy("regular/opx-base.xlsx", fat / "Locked.xlsx");
  Copy("locks/excel-owner.bin", fat / "~$LOCKED.XLSX");
  pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  const fs::path stale = fat / (".~Book.xlsx.orv" + std::to_string(gone) + ".aBcDeF");
  Put(stale, "a save killed half way");
  struct stat before {};
  ASSERT_EQ(::stat(book.c_str(), &before), 0);
  const std::string bookSha = Sha(book);
  const std::string lockedSha = Sha(locked);

  const auto r = Convert({locked, book});
  EXPECT_EQ(r.exit, 1);
  ASSERT_EQ(r.lines.size(), 2u) << r.out;
  ExpectError(r.lines[0], locked, "open in Excel");
  ExpectOk(r.lines[1], book);
  EXPECT_EQ(Sha(locked), lockedSha);
  EXPECT_NE(Sha(book), bookSha);
  struct stat after {};
  ASSERT_EQ(::stat(book.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(Leftovers(fat).empty());
  // The saved workbook reads back with its dates in the new format.
  const auto shown = orv::testing::RunCommand(std::string(ORV_CLI_PATH) +
                                              " show --locale en_US '" + book.string() + "'");
  EXPECT_EQ(shown.exit, 0);
  EXPECT_NE(shown.out.find("\tyes"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(SaveFaults, CaseInsensitiveFileSystem, ::testing::Values("vfat", "exfat"));

// A read-only file, a writable file in a read-only folder, a file with a second hard link and a
// file on a read-only mount are each reported and left as they are; a symbolic link stays a
// link and the file it names is converted.
TEST_F(SaveFaults, ReadOnlyAndLinkedFilesAreReportedOrConvertedAsDocumented) {
  const fs::path files = root / "files";
  const fs::path readOnly = Copy("regular/opx-sheets.xlsx", files / "read-only.xlsx");
  ::chmod(readOnly.c_str(), 0444);
  fs::create_directories(files / "locked-folder");
  const fs::path inLockedFolder = Copy("regular/opx-sheets.xlsx", files / "locked-folder/w.xlsx");
  ::chmod((files / "locked-folder").c_str(), 0555);
  const fs::path linked = Copy("regular/opx-sheets.xlsx", files / "linked.xlsx");
  fs::create_hard_link(linked, files / "other-name.xlsx");
  const fs::path target = Copy("regular/opx-formats.xlsx", files / "target.xlsx");
  const fs::path symlink = files / "symlink.xlsx";
  fs::create_symlink("target.xlsx", symlink);
  fs::path onReadOnlyMount;
  if (mounts[0].Tmpfs(root / "ro", "size=1m").empty()) {
    onReadOnlyMount = Copy("regular/opx-sheets.xlsx", root / "ro" / "mounted.xlsx");
    if (!mounts[0].ReadOnly()) onReadOnlyMount.clear();
  }
  std::vector<fs::path> refused = {readOnly, inLockedFolder, linked};
  if (!onReadOnlyMount.empty()) refused.push_back(onReadOnlyMount);
  std::vector<std::string> shas;
  for (const fs::path& file : refused) shas.push_back(Sha(file));
  const std::string targetSha = Sha(target);

  std::vector<fs::path> run = refused;
  run.push_back(symlink);
  const auto r = Convert(run);
  EXPECT_EQ(r.exit, 1);
  ASSERT_EQ(r.lines.size(), run.size()) << r.out;
  ExpectError(r.lines[0], readOnly, "The file is read-only.");
  ExpectError(r.lines[1], inLockedFolder, "Its folder is read-only");
  ExpectError(r.lines[2], linked, "It has 2 names (hard links to the same file)");
  if (!onReadOnlyMount.empty()) {
    ExpectError(r.lines[3], onReadOnlyMount, "It is on a read-only file system.");
  } else {
    std::cout << "no read-only mount here: that case did not run\n";
  }
  for (std::size_t i = 0; i < refused.size(); ++i) EXPECT_EQ(Sha(refused[i]), shas[i]) << refused[i];
  EXPECT_TRUE(fs::equivalent(linked, files / "other-name.xlsx"));
  ExpectOk(r.lines.back(), symlink);
  EXPECT_TRUE(fs::is_symlink(symlink));
  EXPECT_NE(Sha(target), targetSha);
  EXPECT_TRUE(Leftovers(files).empty());
  EXPECT_TRUE(Leftovers(files / "locked-folder").empty());
}

}  // namespace
