// Workbooks the office reads but must not save, or would save changed: legacy worksheets it
// cannot write, pictures and text under workbook names, a damaged .xls its text import takes,
// results it does not keep, numbers its writer rounds; and a file nothing changed in.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/run_command.h"
#include "host/libreoffice/foreign_format.h"
#include "host/libreoffice/routing_application.h"
#include "host/package_error.h"
#include "legacy_readers.h"
#include "shared_office.h"

namespace orv::host::testing {
namespace {

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(OfficeFaults, LegacyWorksheetsPicturesAndTextAreNamedForWhatTheyAre) {
  EXPECT_EQ(DetectForeignFormat(Fixture("legacy/biff2.xls")), ForeignFormat::Biff2);
  EXPECT_EQ(DetectForeignFormat(Fixture("legacy/biff3.xls")), ForeignFormat::Biff3);
  EXPECT_EQ(DetectForeignFormat(Fixture("legacy/biff4.xls")), ForeignFormat::Biff4);
  EXPECT_EQ(DetectForeignFormat(Fixture("legacy/caps-stream.xls")), ForeignFormat::Biff);
  EXPECT_EQ(DetectForeignFormat(Fixture("legacy/truncated.xls")), ForeignFormat::Biff);
  EXPECT_EQ(DetectForeignFormat(Fixture("legacy/bitmap.xls")), ForeignFormat::None);
  EXPECT_EQ(DetectForeignFormat(Fixture("legacy/text.xls")), ForeignFormat::None);

  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"legacy/biff2.xls", {"Excel 2.x worksheet (BIFF2)", "reads but cannot write back"}},
      {"legacy/biff3.xls", {"Excel 3.0 worksheet (BIFF3)", "reads but cannot write back"}},
      {"legacy/biff4.xls", {"Excel 4.0 worksheet (BIFF4)", "left as it is"}},
      {"legacy/bitmap.xls", {"bitmap picture (BMP)", "not a workbook"}},
      {"legacy/text.xls", {"a text file", "not a workbook"}},
  };
  TempDir dir;
  auto app = CreateHostApplication();
  for (const auto& [fixture, parts] : cases) {
    const std::string path = CopyFixture(dir, fixture);
    const std::string before = ReadFile(path);
    try {
      app->Workbooks().Open(path);
      ADD_FAILURE() << fixture << " opened";
    } catch (const HostError& e) {
      EXPECT_TRUE(Contains(e.what(), fs::path(path).filename().string())) << e.what();
      for (const std::string& part : parts) EXPECT_TRUE(Contains(e.what(), part)) << e.what();
    }
    EXPECT_EQ(ReadFile(path), before) << fixture;
  }
  app->Quit();
}

// One run of orvandel-cli over each class: what it may convert is converted, the rest is
// refused naming why, byte for byte unchanged.
TEST(OfficeFaults, CliConvertsWhatTheOfficeKeepsAndLeavesTheRestAsItIs) {
  ORV_REQUIRE_OFFICE();
  TempDir dir;
  fs::create_directories(dir.path() / "config");
  fs::create_directories(dir.path() / "run");
  const std::vector<std::string> names = {"caps-stream.xls", "truncated.xls",
                                          "unknown-function.ods", "precise-number.ods",
                                          "stale-result.xls", "undefined-name.xls",
                                          "volatile.ods"};
  std::string args;
  std::map<std::string, std::string> before;
  for (const std::string& name : names) {
    const std::string path = CopyFixture(dir, "legacy/" + name);
    before[path] = ReadFile(path);
    args += " '" + path + "'";
  }
  const orv::testing::CommandResult r = orv::testing::RunCommand(
      "XDG_CONFIG_HOME='" + (dir / "config") + "' XDG_RUNTIME_DIR='" + (dir / "run") +
      "' timeout -s KILL 300 '" + ORV_CLI_PATH +
      "' convert --jobs 1 --format yyyy-mm-dd --scope workbook --no-skip-first-row" + args +
      " 2>/dev/null");
  EXPECT_EQ(r.exit, 1);
  ASSERT_EQ(r.lines.size(), 7u) << r.out;
  const std::string caps = dir / "caps-stream.xls";
  EXPECT_EQ(r.lines[0], caps + "\tok\t13");
  EXPECT_TRUE(Contains(r.lines[1], "\terror\t")) << r.lines[1];
  EXPECT_TRUE(Contains(r.lines[1], "only as \"Text - txt - csv (StarCalc)\"")) << r.lines[1];
  EXPECT_TRUE(Contains(r.lines[2], "does not keep the results the file stores")) << r.lines[2];
  EXPECT_TRUE(Contains(r.lines[2], "Sheet1!B2 (stored 42, LibreOffice has ")) << r.lines[2];
  EXPECT_TRUE(Contains(r.lines[2], "Sheet1!B3 (stored 43")) << r.lines[2];
  EXPECT_TRUE(Contains(r.lines[3], "would change more than number formats: Sheet1!B2 "
                                   "(0.12345678901234568 becomes 0.123456789012346)"))
      << r.lines[3];
  // The office computes every formula of a .xls anew: a result it computes otherwise is not
  // written over the stored one.
  EXPECT_TRUE(Contains(r.lines[4], "Numbers!B12 (stored 99.5, LibreOffice has =SUM(B2:B3) = "))
      << r.lines[4];
  // The stored error of a formula naming an undefined name: the office reads the name as a
  // text operand, and would store #VALUE!.
  EXPECT_TRUE(Contains(r.lines[5], "Sheet1!B2 (stored #NAME?, LibreOffice has ")) << r.lines[5];
  EXPECT_TRUE(Contains(r.lines[5], "#VALUE!")) << r.lines[5];
  // NOW() and what depends on it are the office's to compute anew: the file converts.
  const std::string volatileBook = dir / "volatile.ods";
  EXPECT_EQ(r.lines[6], volatileBook + "\tok\t3");  // the office shows NOW() as a date
  EXPECT_TRUE(Contains(EntryText(volatileBook, "content.xml"), "of:=NOW()"));
  for (const auto& [path, bytes] : before) {
    if (path != caps && path != volatileBook) {
      EXPECT_EQ(ReadFile(path), bytes) << path;
    }
  }
  LibreOffice office;
  const auto shown = office.ShowAll({caps, volatileBook});
  EXPECT_EQ(LibreOffice::Cell(shown.at("volatile").at("Sheet1"), 1, 2), "2023-03-15");
  EXPECT_EQ(LibreOffice::Cell(shown.at("caps-stream").at("Dates"), 2, 2), "2023-03-15");
  EXPECT_EQ(LibreOffice::Cell(shown.at("caps-stream").at("Dates"), 10, 2), "3/15/2023");
}

TEST(OfficeFaults, AWorkbookNothingChangedInIsNotWritten) {
  ORV_REQUIRE_OFFICE();
  TempDir dir;
  for (const char* fixture : {"legacy/lo-sheets.xls", "legacy/lo-formats.ods"}) {
    const std::string path = CopyFixture(dir, fixture);
    const std::string bytes = ReadFile(path);
    const auto stamp = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
    fs::last_write_time(path, stamp);
    auto app = CreateHostApplication();
    Workbook& book = app->Workbooks().Open(path);
    for (Worksheet* sheet : book.Worksheets()) sheet->UsedRange();
    book.Save();
    app->Quit();
    EXPECT_EQ(ReadFile(path), bytes) << fixture;
    EXPECT_EQ(fs::last_write_time(path), stamp) << fixture;
  }
}

// A workbook another process saves (renaming its file over ours) between the office's load and
// our save keeps that process's bytes; nothing is left beside it.
TEST(OfficeFaults, AWorkbookChangedByAnotherProgramIsNotOverwritten) {
  ORV_REQUIRE_OFFICE();
  TempDir dir;
  for (const char* fixture : {"legacy/lo-formats.xls", "legacy/lo-sheets.ods"}) {
    const std::string path = CopyFixture(dir, fixture);
    const std::string theirs = ReadFile(path) + "their version";
    auto app = CreateHostApplication();
    Workbook& book = app->Workbooks().Open(path);
    book.Worksheets()[0]->Cells(2, 1).NumberFormat("yyyy-mm-dd");
    const pid_t other = ::fork();
    if (other == 0) {
      WriteFile(path + ".new", theirs);
      ::_exit(::rename((path + ".new").c_str(), path.c_str()) == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(other, &status, 0), other);
    ASSERT_EQ(status, 0);
    try {
      book.Save();
      ADD_FAILURE() << fixture << " was saved over";
    } catch (const HostError& e) {
      EXPECT_TRUE(Contains(e.what(), "changed by another program while it was converted"))
          << e.what();
    }
    app->Quit();
    EXPECT_EQ(ReadFile(path), theirs) << fixture;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    fs::remove(path);
  }
}

}  // namespace
}  // namespace orv::host::testing
