// orvandel-cli on .xls and .ods workbooks: one line per file as for any workbook, the saved
// files read back by LibreOffice and python3-xlrd, the refused files byte for byte unchanged.

#include <gtest/gtest.h>

#include "common/run_command.h"
#include "legacy_readers.h"
#include "shared_office.h"

namespace orv::host::testing {
namespace {

// Files are converted on the machine's cores at once, all in one office; a hang (two threads
// loading into LibreOffice at the same time once never came back) fails the test instead of
// stopping it.
orv::testing::CommandResult RunCli(const TempDir& dir, const std::string& args) {
  return orv::testing::RunCommand("XDG_CONFIG_HOME='" + (dir / "config") + "' XDG_RUNTIME_DIR='" +
                                  (dir / "run") + "' timeout -s KILL 300 '" + ORV_CLI_PATH +
                                  "' " + args + " 2>/dev/null");
}

TEST(LegacyCli, ConvertsInTheFilesOwnFormatAndRefusesWhatItCannotSave) {
  ORV_REQUIRE_OFFICE();
  TempDir dir;
  const std::string xls = dir / "cli-formats.xls", ods = dir / "cli-sheets.ods";
  const std::string xlsb = dir / "cli-binary.xlsb", encrypted = dir / "cli-encrypted.xls";
  fs::copy_file(Fixture("legacy/lo-formats.xls"), xls);
  fs::copy_file(Fixture("legacy/lo-sheets.ods"), ods);
  fs::copy_file(Fixture("legacy/binary.xlsb"), xlsb);
  fs::copy_file(Fixture("legacy/lo-encrypted.xls"), encrypted);
  fs::create_directories(dir.path() / "config");
  fs::create_directories(dir.path() / "run");
  const std::string xlsbBytes = ReadFile(xlsb), encryptedBytes = ReadFile(encrypted);
  const auto xlrdBefore = HaveXlrd() ? XlrdCells(xls) : std::map<std::string, XlrdCell>{};

  const orv::testing::CommandResult r = RunCli(dir, "convert --jobs 2 --format yyyy-mm-dd --scope workbook --no-skip-first-row " + xls + " " +
                                      xlsb + " " + encrypted + " " + ods);
  EXPECT_EQ(r.exit, 1);  // some files failed
  ASSERT_EQ(r.lines.size(), 4u);
  EXPECT_EQ(r.lines[0], xls + "\tok\t13");  // times of day keep their formats
  EXPECT_EQ(r.lines[1].rfind(xlsb + "\terror\tCannot open \"" + xlsb +
                                 "\": this is a binary workbook (.xlsb)",
                             0),
            0u)
      << r.lines[1];
  EXPECT_EQ(r.lines[2].rfind(encrypted + "\terror\tCannot open \"" + encrypted +
                                 "\": the workbook is password-protected",
                             0),
            0u)
      << r.lines[2];
  EXPECT_EQ(r.lines[3], ods + "\tok\t6");
  EXPECT_EQ(ReadFile(xlsb), xlsbBytes);
  EXPECT_EQ(ReadFile(encrypted), encryptedBytes);

  LibreOffice office;
  const auto shown = office.ShowAll({xls, ods});
  EXPECT_EQ(LibreOffice::Cell(shown.at("cli-formats").at("Dates"), 2, 2), "2023-03-15");
  EXPECT_EQ(LibreOffice::Cell(shown.at("cli-formats").at("Dates"), 14, 2), "2023-12-31");
  EXPECT_EQ(LibreOffice::Cell(shown.at("cli-formats").at("Dates"), 10, 2), "3/15/2023");
  EXPECT_EQ(LibreOffice::Cell(shown.at("cli-formats").at("Numbers"), 10, 2), "$1,234.50");
  EXPECT_EQ(LibreOffice::Cell(shown.at("cli-sheets").at("Beta"), 1, 2), "2023-03-15");
  EXPECT_EQ(LibreOffice::Cell(shown.at("cli-sheets").at("Offset"), 10, 4), "2023-03-15");

  if (!xlrdBefore.empty()) {
    const auto xlrdAfter = XlrdCells(xls);
    ASSERT_EQ(xlrdAfter.size(), xlrdBefore.size());
    for (const auto& [place, cell] : xlrdBefore) {
      // Results LibreOffice's .xls writer drops (see the batch conversion test).
      if (place == "Other!B4" || place == "Other!B7" || place == "Other!B8") continue;
      EXPECT_EQ(xlrdAfter.at(place).value, cell.value) << place;
    }
    EXPECT_NE(xlrdAfter.at("Dates!B2").code.find("yyyy"), std::string::npos);
    EXPECT_EQ(xlrdAfter.at("Numbers!B10").code, xlrdBefore.at("Numbers!B10").code);
  }
}

}  // namespace
}  // namespace orv::host::testing
