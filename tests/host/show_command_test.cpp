#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include "host_test_util.h"

namespace orv::host::testing {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

struct CliRun {
  int status = -1;
  std::vector<std::string> out;
  std::string err;
};

CliRun Show(const std::string& arguments) {
  TempDir dir;
  const std::string errFile = dir / "stderr.txt";
  CliRun run;
  const std::string command =
      std::string(ORV_CLI_PATH) + " show " + arguments + " 2>'" + errFile + "'";
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      out.append(buffer, n);
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) run.out.push_back(line);
  run.err = ReadFile(errFile);
  return run;
}

// The listing of a good file comes out in full, escaped, with the date verdict; a bad file
// gets an error line and exit status 1 without stopping the others.
TEST(ShowCommand, ListsGoodFilesAndReportsBadOnes) {
  const std::string good = Fixture("regular/opx-formats.xlsx");
  const CliRun run = Show("--locale en_US '" + good + "' /nonexistent/book.xlsx");
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.err, HasSubstr("/nonexistent/book.xlsx\terror\tCannot open"));
  const std::vector<std::string> expected = ReadLines(Fixture("regular/opx-formats.expected.tsv"));
  ASSERT_EQ(run.out.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const std::string& line = run.out[i];
    ASSERT_EQ(line.rfind(good + "\t", 0), 0u) << line;
    const std::string verdict = line.substr(line.rfind('\t') + 1);
    EXPECT_TRUE(verdict == "yes" || verdict == "no") << line;
    // Texts of text cells do not depend on number formats.
    if (expected[i].rfind("Text\t", 0) == 0) {
      EXPECT_EQ(line.substr(good.size() + 1, line.rfind('\t') - good.size() - 1), expected[i]);
    }
  }
  EXPECT_THAT(run.out, Contains(good + "\tText\tB11\ta\\tb\tno"));
  EXPECT_THAT(run.out, Contains(good + "\tText\tB3\t3/15/2023\tyes"));
  EXPECT_THAT(run.out, Contains(good + "\tText\tB8\thello world\tno"));
}

// A workbook written by openpyxl with one sheet per language tag: every cell shows the names of
// the language its format names, and the dates among them read as dates for an en-US user.
TEST(ShowCommand, LocaleTaggedDatesShowTheirLanguage) {
  const std::string book = Fixture("locales/opx-locales.xlsx");
  const CliRun run = Show("--locale en_US '" + book + "'");
  EXPECT_EQ(run.status, 0) << run.err;
  std::vector<std::string> expected;
  for (const std::string& line : ReadLines(Fixture("locales/opx-locales.show.tsv")))
    expected.push_back(book + "\t" + line);
  EXPECT_EQ(run.out, expected);
  EXPECT_THAT(run.out, Contains(book + "\tbg 402\tB1\tсряда, 15 Март 2023\tyes"));
}

// Usage errors exit with 2.
TEST(ShowCommand, UsageErrors) {
  EXPECT_EQ(Show("").status, 2);
  const CliRun unknown = Show("--locale xx_NOWHERE '" + Fixture("regular/opx-formats.xlsx") + "'");
  EXPECT_EQ(unknown.status, 2);
  EXPECT_THAT(unknown.err, HasSubstr("xx_NOWHERE"));
  EXPECT_TRUE(unknown.out.empty());
  EXPECT_EQ(Show("--bogus x.xlsx").status, 2);
}

}  // namespace
}  // namespace orv::host::testing
