// The command-line conversion, run as a user runs it: the built program on copies of the
// fixture workbooks, with a settings store and an instance registry of its own.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/run_command.h"
#include "common/test_folder.h"
#include "convert/is_date_text.h"

namespace {

namespace fs = std::filesystem;

using CliResult = ::orv::testing::CommandResult;

class ConvertCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    root = orv::testing::FreshTestFolder("orv-cli", {"config", "run"});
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
  CliResult Run(const std::string& args) { return RunCli("convert " + args); }
  // The line `show` writes for one cell, without the file name; "" when there is none.
  std::string Shown(const std::string& book, const std::string& sheetAndAddress) {
    for (const std::string& line : RunCli("show --locale en_US " + book).lines) {
      if (line.rfind(book + "\t" + sheetAndAddress + "\t", 0) == 0) return line.substr(book.size());
    }
    return "";
  }
  CliResult RunCli(const std::string& args) {
    const std::string command = "XDG_CONFIG_HOME='" + (root / "config").string() +
                                "' XDG_RUNTIME_DIR='" + (root / "run").string() + "' '" +
                                ORV_CLI_PATH + "' " + args + " 2>/dev/null";
    return ::orv::testing::RunCommand(command);
  }

  fs::path root;
};

TEST_F(ConvertCommand, UsageErrorsExitWithTwoAndTouchNothing) {
  const std::string book = Copy("regular/opx-sheets.xlsx");
  for (const std::string& args : std::vector<std::string>{
           "", "--dry-run", "--scope block " + book, "--scope",
           "--format dd --parts dd - mm - yyyy " + book, "--parts dd - mm - " + book,
           "--parts dd - xx - yyyy " + book, "--locale xx_YY " + book, "--frobnicate " + book,
           "--jobs 0 " + book, "--jobs two " + book, "--jobs " + book}) {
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

// A workbook another program has open is reported and left as it is; the others still run.
TEST_F(ConvertCommand, WorkbooksOpenElsewhereAreReportedAndLeftAsTheyAre) {
  const std::string inOffice = Copy("regular/opx-base.xlsx");
  const std::string inExcel = Copy("regular/opx-formats.xlsx");
  const std::string free = Copy("regular/opx-sheets.xlsx");
  std::ofstream(root / ".~lock.opx-base.xlsx#") << ",ann,elsewhere.example,01.02.2026 10:00,file:///p;";
  fs::copy_file(fs::path(ORV_FIXTURES_DIR) / "locks/excel-owner.bin", root / "~$opx-formats.xlsx");
  const auto bytes = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string before = bytes(inOffice) + bytes(inExcel);
  const CliResult r = Run("--locale en_US " + inOffice + " " + inExcel + " " + free);
  EXPECT_EQ(r.exit, 1);
  ASSERT_EQ(r.lines.size(), 3u);
  EXPECT_EQ(r.lines[0].rfind(inOffice + "\terror\t", 0), 0u) << r.lines[0];
  EXPECT_NE(r.lines[0].find("LibreOffice by ann on elsewhere.example"), std::string::npos);
  EXPECT_EQ(r.lines[1].rfind(inExcel + "\terror\t", 0), 0u) << r.lines[1];
  EXPECT_NE(r.lines[1].find("Excel by Ann M\xc3\xbcller"), std::string::npos) << r.lines[1];
  EXPECT_EQ(r.lines[2].rfind(free + "\tok\t", 0), 0u) << r.lines[2];
  EXPECT_EQ(bytes(inOffice) + bytes(inExcel), before);
}

// The fixture's expected listing (SHEET, ADDRESS, TEXT) as show and convert write it.
std::vector<std::vector<std::string>> Expected(const std::string& stem) {
  std::vector<std::vector<std::string>> rows;
  std::ifstream in(std::string(ORV_FIXTURES_DIR) + "/regular/" + stem + ".expected.tsv");
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string f; std::getline(split, f, '\t');) fields.push_back(f);
    if (fields.size() == 3) rows.push_back(fields);
  }
  return rows;
}

TEST_F(ConvertCommand, DryRunListsExactlyTheDateCellsAndWritesNothing) {
  const std::string book = Copy("regular/opx-sheets.xlsx");
  std::ifstream original(book, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(original)), {});
  const orv::convert::DateTextReader dates(orv::numfmt::Locale::EnglishUS());
  std::vector<std::string> want;
  for (const auto& row : Expected("opx-sheets")) {
    if (dates.IsDate(row[2]))
      want.push_back(book + "\t" + row[0] + "\t" + row[1] + "\t" + row[2] + "\tyes");
  }
  ASSERT_GE(want.size(), 6u);
  want.push_back(book + "\tok\t" + std::to_string(want.size()));

  const CliResult r = Run("--dry-run --scope workbook --no-skip-first-row --locale en_US " + book);
  EXPECT_EQ(r.exit, 0);
  EXPECT_EQ(r.lines, want);
  std::ifstream after(book, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), {}), bytes);
}

TEST_F(ConvertCommand, TimesOfDayAloneAndMixedFractionsAreNotListedNorChanged) {
  const std::string book = Copy("realworld/rw-dates.xlsx");
  const std::string options = " --scope workbook --no-skip-first-row --locale en_US ";
  const CliResult dry = Run("--dry-run" + options + book);
  ASSERT_EQ(dry.exit, 0);
  for (const std::string& line : dry.lines) {
    for (const char* place : {"\tBuiltin\tB6\t", "\tBuiltin\tB8\t", "\tEdges\tB18\t"}) {
      EXPECT_EQ(line.find(place), std::string::npos) << line;
    }
  }
  EXPECT_NE(std::find(dry.lines.begin(), dry.lines.end(),
                      book + "\tBuiltin\tB10\t3/15/2023 13:45\tyes"),
            dry.lines.end());
  // show keeps the platform's verdict.
  EXPECT_EQ(Shown(book, "Builtin\tB6"), "\tBuiltin\tB6\t1:45 PM\tyes");
  EXPECT_EQ(Shown(book, "Edges\tB18"), "\tEdges\tB18\t1 3/4\tyes");

  const CliResult r = Run(options + book);
  EXPECT_EQ(r.lines, std::vector<std::string>{book + "\tok\t" +
                                              std::to_string(dry.lines.size() - 1)});
  EXPECT_EQ(Shown(book, "Builtin\tB6"), "\tBuiltin\tB6\t1:45 PM\tyes");
  EXPECT_EQ(Shown(book, "Edges\tB18"), "\tEdges\tB18\t1 3/4\tyes");
  EXPECT_EQ(Shown(book, "Builtin\tB10"), "\tBuiltin\tB10\t15-03-2023\tyes");
}

TEST_F(ConvertCommand, ConvertsWithTheStoredChoicesAndCountsTheCells) {
  const std::string book = Copy("regular/opx-sheets.xlsx");
  // Stored: text dates, active sheet, pickers yyyy / mm / dd, with one value no picker offers.
  StoreSettings(
      "Option=2\nType=2\nSkip First Row=False\nCombo1=yyyy\nCombo2=/\nCombo3=mm\nCombo4=Dash\n"
      "Combo5=dd\n");
  const CliResult dry = Run("--dry-run --locale en_US " + book);
  ASSERT_EQ(dry.lines.size(), 3u);  // Active!B1 and Active!A2
  EXPECT_EQ(dry.lines[0].substr(book.size()), "\tActive\tB1\tMarch 15, 2023\tyes");

  const CliResult r = Run("--locale en_US " + book);
  EXPECT_EQ(r.exit, 0);
  EXPECT_EQ(r.lines, std::vector<std::string>{book + "\tok\t2"});
  // "Combo4" falls back to its default "-"; the text mode leads with an apostrophe.
  EXPECT_EQ(Shown(book, "Active\tB1"), "\tActive\tB1\t'2023/03-15\tno");
  EXPECT_EQ(Shown(book, "First\tC2"), "\tFirst\tC2\t1/1/2023\tyes");
}

TEST_F(ConvertCommand, SkipFirstRowFollowsTheStoredChoiceUnlessTheCommandLineSaysOtherwise) {
  const std::string book = Copy("regular/opx-sheets.xlsx");
  // The date cells outside the first row of each sheet's used range, in listing order.
  const orv::convert::DateTextReader dates(orv::numfmt::Locale::EnglishUS());
  std::map<std::string, int> firstRow;
  std::vector<std::string> all, skipped;
  for (const auto& row : Expected("opx-sheets")) {
    const int number = std::stoi(row[1].substr(row[1].find_first_of("0123456789")));
    if (!firstRow.count(row[0])) firstRow[row[0]] = number;
    if (!dates.IsDate(row[2])) continue;
    const std::string line = book + "\t" + row[0] + "\t" + row[1] + "\t" + row[2] + "\tyes";
    all.push_back(line);
    if (number != firstRow[row[0]]) skipped.push_back(line);
  }
  ASSERT_LT(skipped.size(), all.size());
  auto listed = [&](const std::string& options) {
    std::vector<std::string> lines =
        Run("--dry-run --scope workbook --locale en_US " + options + " " + book).lines;
    if (!lines.empty()) lines.pop_back();  // the file's ok line
    return lines;
  };
  // An empty store: the window's default, ticked.
  EXPECT_EQ(listed(""), skipped);
  EXPECT_EQ(listed("--no-skip-first-row"), all);
  // Only the exact text "True" ticks the box.
  StoreSettings("Skip First Row=true\n");
  EXPECT_EQ(listed(""), all);
  EXPECT_EQ(listed("--skip-first-row"), skipped);
  StoreSettings("Skip First Row=True\n");
  EXPECT_EQ(listed(""), skipped);
  EXPECT_EQ(Run("--skip-first-row --no-skip-first-row " + book).exit, 2);
  // A real run changes the same cells the listing names.
  const CliResult r = Run("--scope workbook --locale en_US " + book);
  EXPECT_EQ(r.lines, std::vector<std::string>{book + "\tok\t" + std::to_string(skipped.size())});
  EXPECT_EQ(Shown(book, "Active\tB1"), "\tActive\tB1\tMarch 15, 2023\tyes");
}

TEST_F(ConvertCommand, FormatAndPartsOnTheCommandLineWin) {
  const std::string book = Copy("regular/lo-formats.xlsx");
  StoreSettings("Option=2\n");
  EXPECT_EQ(Run("--parts mmmm Space d , yyyy --locale en_US " + book).exit, 0);
  EXPECT_EQ(Shown(book, "Dates\tB2"), "\tDates\tB2\t'March 15,2023\tno");
  const std::string other = Copy("regular/opx-formats.xlsx");
  EXPECT_EQ(Run("--format yyyy-mm-dd --locale en_US " + other).exit, 0);
  EXPECT_EQ(Shown(other, "Dates\tB2"), "\tDates\tB2\t'2023-03-15\tno");  // stored text mode
}

}  // namespace

namespace {

// Copies of several fixtures (one listed twice) and a missing file, in a folder of their own.
std::vector<std::string> Batch(const fs::path& folder) {
  fs::create_directories(folder);
  std::vector<std::string> files;
  for (const std::string fixture :
       {"regular/opx-sheets.xlsx", "realworld/rw-dates.xlsx", "realworld/rw-features.xlsx",
        "realworld/lo-multi.xlsx", "realworld/xl-shaped.xlsx", "realworld/rw-dates.xlsx"}) {
    const fs::path to =
        folder / (std::to_string(files.size()) + "-" + fs::path(fixture).filename().string());
    fs::copy_file(fs::path(ORV_FIXTURES_DIR) / fixture, to);
    files.push_back(to.string());
    if (files.size() == 2) files.push_back((folder / "gone.xlsx").string());
  }
  return files;
}

std::string Joined(const std::vector<std::string>& files) {
  std::string args;
  for (const std::string& f : files) args += " '" + f + "'";
  return args;
}

}  // namespace

// Several files at once: the same lines in the order of the arguments, and the same saved
// workbooks, as one file after another.
TEST_F(ConvertCommand, JobsKeepTheOrderOfTheFilesAndTheirResults) {
  const std::vector<std::string> one = Batch(root / "one");
  const std::vector<std::string> many = Batch(root / "many");
  const std::string options = " --scope workbook --no-skip-first-row --locale en_US";
  const CliResult dryOne = Run("--dry-run --jobs 1" + options + Joined(one));
  const CliResult dryMany = Run("--dry-run --jobs 4" + options + Joined(one));
  EXPECT_EQ(dryOne.exit, 1);
  EXPECT_EQ(dryMany.exit, 1);
  EXPECT_EQ(dryMany.lines, dryOne.lines);

  const CliResult r1 = Run("--jobs 1" + options + Joined(one));
  const CliResult r4 = Run("--jobs 4" + options + Joined(many));
  EXPECT_EQ(r4.exit, 1);
  ASSERT_EQ(r4.lines.size(), one.size());
  ASSERT_EQ(r1.lines.size(), one.size());
  for (std::size_t i = 0; i < one.size(); ++i) {
    EXPECT_EQ(r4.lines[i].rfind(many[i] + "\t", 0), 0u) << r4.lines[i];
    std::string line = r4.lines[i];
    for (std::size_t at; (at = line.find("/many/")) != std::string::npos;)
      line.replace(at, 6, "/one/");
    EXPECT_EQ(line, r1.lines[i]);
    if (i == 2) continue;  // the missing file
    const std::vector<std::string> shownOne = RunCli("show --locale en_US '" + one[i] + "'").lines;
    std::vector<std::string> shownMany = RunCli("show --locale en_US '" + many[i] + "'").lines;
    for (std::string& line : shownMany) line = one[i] + line.substr(many[i].size());
    EXPECT_EQ(shownMany, shownOne) << one[i];
  }
}

TEST_F(ConvertCommand, AFolderStandsForTheWorkbooksOfItsTree) {
  const std::string top = Copy("regular/opx-sheets.xlsx");
  fs::create_directories(root / "tree" / "sub");
  fs::create_directories(root / "tree" / ".hidden");
  fs::copy_file(top, root / "tree" / "a.xlsx");
  fs::copy_file(top, root / "tree" / "sub" / "B.XLSX");
  fs::copy_file(top, root / "tree" / "sub" / "~$B.xlsx");
  fs::copy_file(top, root / "tree" / ".hidden" / "c.xlsx");
  std::ofstream(root / "tree" / "notes.txt") << "not a workbook";
  const std::string tree = (root / "tree").string();
  const CliResult dry = Run("--dry-run --scope workbook " + tree);
  std::vector<std::string> files;
  for (const std::string& line : dry.lines) {
    if (line.find("\tok\t") != std::string::npos) files.push_back(line.substr(0, line.find('\t')));
  }
  EXPECT_EQ(dry.exit, 0);
  EXPECT_EQ(files, (std::vector<std::string>{tree + "/a.xlsx", tree + "/sub/B.XLSX"}));
  const CliResult text = Run("--dry-run --scope workbook --extension txt " + tree);
  ASSERT_EQ(text.lines.size(), 1u);
  EXPECT_EQ(text.lines[0].substr(0, text.lines[0].find('\t') + 6), tree + "/notes.txt\terror");
  EXPECT_EQ(text.exit, 1);
}
