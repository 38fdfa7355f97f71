#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "host/atomic_file.h"
#include "host/package_error.h"
#include "host_test_util.h"

namespace orv::host::testing {
namespace {

// Only this program's own temporary names, and only of processes that are gone.
TEST(AtomicFile, StaleTemporaryNames) {
  const auto alive = [](long pid) { return pid == 4242; };
  struct Row {
    const char* entry;
    bool stale;
  };
  const Row rows[] = {
      {".~book.xlsx.orv1234.a1B2c3", true},
      {".~my.book.orv.xlsx.orv77.ZZZZZZ", true},
      {".~book.xlsx.orv4242.a1B2c3", false},  // its process runs
      {".~lock.book.xlsx#", false},            // LibreOffice's lock
      {".~book.xlsx.orv1234.a1B2c", false},
      {".~book.xlsx.orv.a1B2c3", false},
      {".~book.xlsx.orvx12.a1B2c3", false},
      {"~$book.xlsx", false},
      {"book.xlsx.orv1234.a1B2c3", false},
      {".~.orv1234.a1B2c3", false},
      {"", false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(AtomicFile::IsStaleTemporary(row.entry, alive), row.stale) << row.entry;
  }
  EXPECT_EQ(AtomicFile::TemporaryPrefix("a.xlsx"), ".~a.xlsx.orv" + std::to_string(::getpid()) + ".");
}

// A save leaves the new file alone in its folder: stale temporary files of a killed save go,
// a running process's and other programs' files stay.
TEST(AtomicFile, SaveLeavesNothingAndClearsStaleTemporaries) {
  TempDir dir;
  const std::string path = dir / "book.xlsx";
  WriteFile(path, "old");
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  const std::string stale = dir / (".~book.xlsx.orv" + std::to_string(child) + ".Ab12Cd");
  const std::string running = dir / (AtomicFile::TemporaryPrefix("book.xlsx") + "Ef34Gh");
  WriteFile(stale, "partial");
  WriteFile(running, "being written");
  WriteFile(dir / ".~lock.book.xlsx#", ",ann,desk,01.02.2026 10:00,file:///p;");
  AtomicFile::Replace(path, "new contents", -1);
  EXPECT_EQ(ReadFile(path), "new contents");
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(running));
  EXPECT_TRUE(fs::exists(dir / ".~lock.book.xlsx#"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 3);
}

// What must be on disk before the rename is waited for with the new file complete; when it
// fails, the original stays and the new file goes.
TEST(AtomicFile, BeforeRenameRunsWithTheNewFileWrittenAndCanStopTheSave) {
  TempDir dir;
  const std::string path = dir / "book.xlsx";
  WriteFile(path, "old");
  bool called = false;
  AtomicFile::Replace(path, "new", -1, nullptr, [&] {
    called = true;
    EXPECT_EQ(ReadFile(path), "old") << "called before the new file takes the name";
  });
  EXPECT_TRUE(called);
  EXPECT_EQ(ReadFile(path), "new");
  EXPECT_THROW(AtomicFile::Replace(path, "newer", -1, nullptr,
                                   [] { throw SaveError("book.xlsx", "journal full"); }),
               HostError);
  EXPECT_EQ(ReadFile(path), "new");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// A file another program changed since it was opened, by renaming a new file over it or by
// writing into it, is not replaced; the file this program saved is its own to save again.
TEST(AtomicFile, FileChangedSinceOpenedIsNotReplaced) {
  using ::testing::HasSubstr;
  TempDir dir;
  const std::string path = dir / "book.xlsx";
  WriteFile(path, "read");
  const auto refused = [&](OpenedFile& opened, const std::string& how) {
    try {
      AtomicFile::Replace(path, "ours", -1, &opened);
      ADD_FAILURE() << "replaced after " << how;
    } catch (const HostError& e) {
      EXPECT_THAT(e.what(), HasSubstr("changed by another program while it was converted (" + how));
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  };
  {
    OpenedFile opened(path);
    EXPECT_EQ(opened.Changed(path), "");
    WriteFile(path + ".new", "theirs");
    fs::rename(path + ".new", path);
    refused(opened, "another file was put in its place");
    EXPECT_EQ(ReadFile(path), "theirs");
  }
  {
    OpenedFile opened(path);
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
    ASSERT_EQ(::write(fd, "+", 1), 1);
    ::close(fd);
    refused(opened, "it was written to");
    EXPECT_EQ(ReadFile(path), "theirs+");
  }
  OpenedFile opened(path);
  AtomicFile::Replace(path, "ours", -1, &opened);
  AtomicFile::Replace(path, "ours again", -1, &opened);
  EXPECT_EQ(ReadFile(path), "ours again");
  EXPECT_EQ(opened.Changed(path), "");
  OpenedFile nothing;
  EXPECT_EQ(nothing.Changed(path), "");
}

// A file with a second name is refused: a new file would take only one of them.
TEST(AtomicFile, HardLinkedFileIsRefused) {
  TempDir dir;
  const std::string path = dir / "book.xlsx";
  WriteFile(path, "old");
  fs::create_hard_link(path, dir / "backup.xlsx");
  EXPECT_THROW(AtomicFile::Replace(path, "new", -1), HostError);
  EXPECT_EQ(ReadFile(dir / "backup.xlsx"), "old");
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_EQ(fs::hard_link_count(path), 2u);
}

// A full disk or quota says so, with what the save needed; any other failure names its cause.
TEST(AtomicFile, FailureReasons) {
  using ::testing::HasSubstr;
  TempDir dir;
  const std::string full = AtomicFile::FailureReason("Writing the new file failed", ENOSPC,
                                                     4200000, dir.path().string());
  EXPECT_THAT(full, HasSubstr("Writing the new file failed: the disk is full ("));
  EXPECT_THAT(full, HasSubstr("The save needed 4.2 MB (4200000 bytes) for the new file"));
  EXPECT_THAT(full, HasSubstr(" are free there."));
  EXPECT_THAT(AtomicFile::FailureReason("Writing the new file failed", EDQUOT, 812, "/nowhere"),
              HasSubstr("the disk quota is used up (Disk quota exceeded). The save needed 812 "
                        "bytes for the new file beside the original."));
  EXPECT_EQ(AtomicFile::FailureReason("Closing the new file failed", EIO, 812, "/"),
            "Closing the new file failed (Input/output error).");
}

}  // namespace
}  // namespace orv::host::testing
