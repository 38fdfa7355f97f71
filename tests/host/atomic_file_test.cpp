#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/atomic_file.h"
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

}  // namespace
}  // namespace orv::host::testing
