#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>

#include "host/lock_files.h"
#include "host_test_util.h"

namespace orv::host::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

std::string ThisHost() { return LockFiles::ThisMachine().host; }

// The lock LibreOffice wrote, with its host and profile fields replaced.
std::string OfficeLockNaming(const std::string& host, const std::string& profile) {
  const std::string real = ReadFile(Fixture("locks/libreoffice.lock"));
  const auto lock = LockFiles::ParseOfficeLock(real);
  return "," + lock->user + "," + host + "," + lock->date + "," + profile + ";";
}

// The lock as LibreOffice 7.4 writes it (author from its options, empty here), and the escapes
// it uses inside a field.
TEST(LockFiles, LibreOfficeLocksRead) {
  const auto real = LockFiles::ParseOfficeLock(ReadFile(Fixture("locks/libreoffice.lock")));
  ASSERT_TRUE(real);
  EXPECT_EQ(real->author, "");
  EXPECT_FALSE(real->user.empty());
  EXPECT_FALSE(real->host.empty());
  EXPECT_TRUE(std::regex_match(real->date, std::regex(R"(\d\d\.\d\d\.\d{4} \d\d:\d\d)")))
      << real->date;
  EXPECT_EQ(real->profile.rfind("file:///", 0), 0u) << real->profile;

  const auto escaped =
      LockFiles::ParseOfficeLock("Smith\\, Ann,ann,desk\\;1,01.02.2026 10:00,file:///p\\\\q;\n");
  ASSERT_TRUE(escaped);
  EXPECT_EQ(escaped->author, "Smith, Ann");
  EXPECT_EQ(escaped->user, "ann");
  EXPECT_EQ(escaped->host, "desk;1");
  EXPECT_EQ(escaped->profile, "file:///p\\q");
  const auto old = LockFiles::ParseOfficeLock("Ann,ann,desk;");
  ASSERT_TRUE(old);
  EXPECT_EQ(old->host, "desk");
  EXPECT_EQ(old->profile, "");
  EXPECT_FALSE(LockFiles::ParseOfficeLock(""));
  EXPECT_FALSE(LockFiles::ParseOfficeLock("garbage"));
}

TEST(LockFiles, ExcelOwnerFilesRead) {
  const std::string owner = ReadFile(Fixture("locks/excel-owner.bin"));
  EXPECT_EQ(LockFiles::OwnerFileUser(owner), "Ann Müller");
  // Only the first copy (Latin-1 here), or only a length byte: what there is.
  EXPECT_EQ(LockFiles::OwnerFileUser(owner.substr(0, 54)), "Ann Müller");
  EXPECT_EQ(LockFiles::OwnerFileUser(std::string("\x03" "Bob", 4)), "Bob");
  EXPECT_EQ(LockFiles::OwnerFileUser(""), "");
  EXPECT_EQ(LockFiles::OwnerFileUser(std::string("\x40" "short", 6)), "");
  EXPECT_EQ(LockFiles::OwnerFileUser(std::string(162, '\0')), "");
}

TEST(LockFiles, LibreOfficeProcessesAndTheirProfiles) {
  using std::string_literals::operator""s;
  const std::string own = "file:///tmp/p";
  const std::string standard = "file:///home/ann/.config/libreoffice/4";
  struct Row {
    std::string cmdline, profile;
    bool uses;
  };
  const Row rows[] = {
      {"/usr/lib/libreoffice/program/soffice.bin\0-env:UserInstallation=file:///tmp/p\0--headless"s,
       own, true},
      {"soffice.bin\0-env:UserInstallation=file:///tmp/p/\0"s, own, true},
      {"soffice.bin\0-env:UserInstallation=file:///tmp/other\0"s, own, false},
      {"/usr/lib/libreoffice/program/soffice.bin\0--calc\0"s, standard, true},
      {"/usr/lib/libreoffice/program/soffice.bin\0--calc\0"s, own, false},
      {"/usr/bin/soffice\0book.xlsx\0"s, "", true},
      {"/usr/lib/libreoffice/program/oosplash\0--calc\0"s, standard, true},
      {"/usr/bin/vim\0-env:UserInstallation=file:///tmp/p\0"s, own, false},
      {""s, "", false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(LockFiles::CommandLineUsesProfile(row.cmdline, row.profile), row.uses)
        << row.cmdline.c_str() << " " << row.profile;
  }
}

// Who has it open, as each lock says; LibreOffice's own lock left by a process that is gone
// from this machine does not count.
TEST(LockFiles, OpenElsewhereIsRefusedStaleLocksAreNot) {
  TempDir dir;
  const std::string book = CopyFixture(dir, "regular/opx-base.xlsx");
  const std::string officeLock = dir / ".~lock.opx-base.xlsx#";
  const std::string ownerFile = dir / "~$opx-base.xlsx";
  bool running = false;
  std::string askedProfile = "(not asked)";
  const LockFiles::System here{"desk", [&](std::string_view profile) {
                                 askedProfile = std::string(profile);
                                 return running;
                               }};
  const auto refusal = [&]() -> std::string {
    try {
      LockFiles::RefuseIfOpenElsewhere(book, here);
    } catch (const HostError& e) {
      return e.what();
    }
    return "";
  };
  EXPECT_EQ(refusal(), "");
  WriteFile(dir / ".~lock.other.xlsx#", "Ann,ann,elsewhere,01.02.2026 10:00,file:///p;");
  WriteFile(dir / "~$other.xlsx", ReadFile(Fixture("locks/excel-owner.bin")));
  EXPECT_EQ(refusal(), "") << "locks of other workbooks";

  WriteFile(officeLock, "Ann Smith,ann,elsewhere,01.02.2026 10:00,file:///p;");
  std::string message = refusal();
  EXPECT_THAT(message, HasSubstr("\"" + book + "\""));
  EXPECT_THAT(message, HasSubstr("open in LibreOffice by Ann Smith (user ann) on elsewhere since "
                                 "01.02.2026 10:00"));
  EXPECT_THAT(message, HasSubstr(".~lock.opx-base.xlsx#"));

  WriteFile(officeLock, OfficeLockNaming("DESK", "file:///p"));
  EXPECT_EQ(refusal(), "") << "this machine, no process: stale";
  EXPECT_EQ(askedProfile, "file:///p");
  running = true;
  EXPECT_THAT(refusal(), HasSubstr(" on DESK since "));
  running = false;

  WriteFile(officeLock, "");
  message = refusal();
  EXPECT_THAT(message, HasSubstr("open in LibreOffice, as its lock file"));

  fs::remove(officeLock);
  WriteFile(ownerFile, ReadFile(Fixture("locks/excel-owner.bin")));
  message = refusal();
  EXPECT_THAT(message, HasSubstr("\"" + book + "\""));
  EXPECT_THAT(message, HasSubstr("open in Excel by Ann Müller, as its owner file ~$opx-base.xlsx"));
  WriteFile(ownerFile, "");
  EXPECT_THAT(refusal(), HasSubstr("open in Excel, as its owner file"));
}

// A process that looks like LibreOffice with the profile `profile`, until killed.
pid_t FakeOffice(const std::string& profile) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const std::string option = "-env:UserInstallation=" + profile;
    ::execl("/bin/sh", "soffice.bin", "-c", "while :; do sleep 1; done", option.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return pid;
}

// Through the host on this machine: opening a locked workbook fails and leaves it as it was;
// a stale lock of this machine lets it open, convert and save.
TEST(LockFiles, TheHostRefusesWorkbooksOpenElsewhere) {
  TempDir dir;
  const std::string book = CopyFixture(dir, "regular/opx-base.xlsx");
  const std::string original = ReadFile(book);
  const std::string lock = dir / ".~lock.opx-base.xlsx#";
  const std::string profile = "file://" + (dir / "profile");
  const auto opens = [&] {
    auto app = CreateBuiltinApplication();
    try {
      Workbook& workbook = app->Workbooks().Open(book);
      workbook.Worksheets()[0]->Cells(2, 2).NumberFormat("dd-mm-yyyy");
      workbook.Save();
      return true;
    } catch (const HostError& e) {
      EXPECT_THAT(e.what(), HasSubstr(book));
      return false;
    }
  };
  WriteFile(lock, OfficeLockNaming("elsewhere.example", profile));
  EXPECT_FALSE(opens());
  EXPECT_EQ(ReadFile(book), original);

  WriteFile(lock, OfficeLockNaming(ThisHost(), profile));
  const pid_t office = FakeOffice(profile);
  ASSERT_GT(office, 0);
  for (int i = 0; i < 100 && !LockFiles::ThisMachine().officeRunning(profile); ++i) ::usleep(10000);
  EXPECT_FALSE(opens()) << "a LibreOffice of this machine uses the profile";
  ::kill(office, SIGKILL);
  ::waitpid(office, nullptr, 0);
  EXPECT_EQ(ReadFile(book), original);

  EXPECT_TRUE(opens()) << "the lock is stale";
  EXPECT_NE(ReadFile(book), original);
  EXPECT_TRUE(fs::exists(lock)) << "another program's lock is not ours to remove";
}

}  // namespace
}  // namespace orv::host::testing
