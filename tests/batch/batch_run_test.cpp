#include "batch/batch_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/host_checks.h"
#include "batch/step_runner.h"
#include "batch_fakes.h"

namespace orv::batch {
namespace {

using convert::Scope;
using testing::FakeWorkbookData;
using testing::Sheet;

std::string Report(std::string_view description, int line) {
  return ErrorReportText(description, "PushButton2_Click", line);
}

constexpr const char* kNoObject = "Object variable or With block variable not set";

class BatchRunTest : public ::testing::Test {
 protected:
  void AddFile(const std::string& path, FakeWorkbookData data) {
    hosts.disk[path] = std::move(data);
    files.Append(path);
  }
  void AddDatedFile(const std::string& path) {
    AddFile(path, FakeWorkbookData{{Sheet("S", {{1, 1, "3/14/2024"}, {2, 1, "text"}})}, 0, false});
  }
  std::string FormatAt(const std::string& path, size_t sheet, int row, int column) {
    return hosts.disk.at(path).sheets.at(sheet).cells.at({row, column}).format;
  }
  void Run() { BatchRun(files, choices, hosts, prompts, pointer).Run(); }
  std::vector<std::string> Reports() {
    std::vector<std::string> out;
    for (const auto& m : prompts.shown) {
      if (m.title == "Application Error") out.push_back(m.text);
    }
    return out;
  }

  filelist::FileList files;
  testing::WindowChoices choices;
  testing::FakeHosts hosts;
  testing::ScriptedPrompts prompts;
  testing::PointerLog pointer;
};

TEST_F(BatchRunTest, EmptyListSaysSoAndTouchesNothingElse) {
  Run();
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].text, "No files added.");
  EXPECT_EQ(prompts.shown[0].buttons, Buttons::Ok);
  EXPECT_EQ(prompts.shown[0].icon, Icon::None);
  EXPECT_EQ(prompts.shown[0].title, "Orvandel");
  EXPECT_TRUE(pointer.values.empty());
  EXPECT_TRUE(hosts.log.empty());
}

TEST_F(BatchRunTest, EachFileGetsItsOwnInstanceIsConvertedSavedAndQuit) {
  AddDatedFile("C:\\a.xlsx");
  AddDatedFile("C:\\b.xlsx");
  AddDatedFile("C:\\a.xlsx");  // listed twice: processed twice
  Run();
  EXPECT_EQ(hosts.log, (testing::CallLog{"attach Excel.Application", "create Excel.Application",
                                         "open C:\\a.xlsx", "quit", "create Excel.Application",
                                         "open C:\\b.xlsx", "quit", "create Excel.Application",
                                         "open C:\\a.xlsx", "quit"}));
  EXPECT_EQ(FormatAt("C:\\a.xlsx", 0, 1, 1), "dd-mm-yyyy");
  EXPECT_EQ(FormatAt("C:\\b.xlsx", 0, 1, 1), "dd-mm-yyyy");
  EXPECT_EQ(FormatAt("C:\\b.xlsx", 0, 2, 1), "General");
  EXPECT_EQ(prompts.Texts(), std::vector<std::string>{"Done."});
  EXPECT_EQ(pointer.values.front(), kHourglassPointer);
  EXPECT_EQ(pointer.values.back(), kDefaultPointer);
  EXPECT_EQ(files.Count(), 3);  // the list is left as it was
}

// Says where the run is, and stops it after file `stopAfter` (0: never).
class StoppingProgress : public RunProgress {
 public:
  void Working(int position, int, std::string_view) override { at = position; }
  void Finished(int cells, int files, int failed) override {
    log.push_back("finished " + std::to_string(cells) + " " + std::to_string(files) + " " +
                  std::to_string(failed));
  }
  bool StopAfterFile() override {
    log.push_back("asked after " + std::to_string(at));
    return at == stopAfter;
  }
  void Stopped(int cells, int files, int failed, int untouched) override {
    log.push_back("stopped " + std::to_string(cells) + " " + std::to_string(files) + " " +
                  std::to_string(failed) + " " + std::to_string(untouched));
  }
  int stopAfter = 0;
  int at = 0;
  std::vector<std::string> log;
};

TEST_F(BatchRunTest, AStopAfterAFileLeavesTheRestUntouchedAndEndsWithoutDone) {
  AddDatedFile("a.xlsx");
  files.Append("missing.xlsx");
  AddDatedFile("c.xlsx");
  AddDatedFile("d.xlsx");
  StoppingProgress progress;
  progress.stopAfter = 2;  // the failing file: asked about too
  BatchRun(files, choices, hosts, prompts, pointer, &progress).Run();
  EXPECT_EQ(progress.log, (std::vector<std::string>{"asked after 1", "asked after 2",
                                                    "stopped 1 1 1 2"}));
  EXPECT_EQ(FormatAt("a.xlsx", 0, 1, 1), "dd-mm-yyyy");
  EXPECT_EQ(FormatAt("c.xlsx", 0, 1, 1), "General") << "not opened after the stop";
  EXPECT_EQ(hosts.log.back(), "open missing.xlsx") << "no host made after the stop";
  for (const std::string& text : prompts.Texts()) EXPECT_NE(text, "Done.");
  EXPECT_EQ(pointer.values.back(), kDefaultPointer);
}

TEST_F(BatchRunTest, AStopAfterTheLastFileIsAStoppedRunWithNothingLeft) {
  AddDatedFile("a.xlsx");
  AddDatedFile("b.xlsx");
  StoppingProgress progress;
  progress.stopAfter = 2;
  BatchRun(files, choices, hosts, prompts, pointer, &progress).Run();
  EXPECT_EQ(progress.log.back(), "stopped 2 2 0 0");
  progress.stopAfter = 0;
  progress.log.clear();
  BatchRun(files, choices, hosts, prompts, pointer, &progress).Run();
  EXPECT_EQ(progress.log, (std::vector<std::string>{"asked after 1", "asked after 2",
                                                    "finished 2 2 0"}));
  EXPECT_EQ(prompts.Texts().back(), "Done.");
}

TEST_F(BatchRunTest, MissingFileReportsEveryLaterStepOfItsPassAndTheOthersAreConverted) {
  AddDatedFile("C:\\a.xlsx");
  files.Append("C:\\gone.xlsx");
  AddDatedFile("C:\\c.xlsx");
  Run();
  const std::string notFound =
      "Sorry, we couldn't find C:\\gone.xlsx. Is it possible it was moved, renamed or deleted?";
  EXPECT_EQ(Reports(), (std::vector<std::string>{Report(notFound, 114), Report(kNoObject, 118),
                                                 Report(kNoObject, 124), Report(kNoObject, 142),
                                                 Report(kNoObject, 144)}));
  EXPECT_EQ(
      Reports().front(),
      "Sorry, we couldn't find C:\\gone.xlsx. Is it possible it was moved, renamed or deleted?\r\n"
      "in Orvandel11/7/2013.Form1.PushButton2_Click at line 114\r\r"
      "Please email screenshot of this message to support@orvandel.example");
  EXPECT_EQ(prompts.shown[0].icon, Icon::Exclamation);
  EXPECT_EQ(prompts.shown[0].buttons, Buttons::Ok);
  EXPECT_EQ(FormatAt("C:\\a.xlsx", 0, 1, 1), "dd-mm-yyyy");
  EXPECT_EQ(FormatAt("C:\\c.xlsx", 0, 1, 1), "dd-mm-yyyy");
  EXPECT_EQ(prompts.Texts().back(), "Done.");
}

TEST_F(BatchRunTest, MissingFileInBlockScopeReportsTheBlockSteps) {
  choices.scope = Scope::Block;
  files.Append("C:\\gone.xlsx");
  Run();
  std::vector<int> lines;
  for (const std::string& text : Reports())
    lines.push_back(std::stoi(text.substr(text.find("at line ") + 8)));
  EXPECT_EQ(lines, (std::vector<int>{114, 118, 136, 138, 140, 142, 144}));
  EXPECT_EQ(prompts.Texts().back(), "Done.");  // also when every file failed
}

TEST_F(BatchRunTest, NoToTheRunningHostWarningEndsTheRunWithoutDone) {
  AddDatedFile("C:\\a.xlsx");
  hosts.running = "Microsoft Excel";
  prompts.answers = {Answer::No};
  Run();
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].text,
            "Excel may be open. It is recommended that you close Excel first.\r"
            "Use Ctrl+Alt+Del > Task Manager > EXCEL.EXE if necessary.\r\n\r\n"
            "Would you like to proceed anyway?");
  EXPECT_EQ(prompts.shown[0].buttons, Buttons::YesNo);
  EXPECT_EQ(prompts.shown[0].title, "Orvandel");
  EXPECT_EQ(pointer.values, (std::vector<int>{kHourglassPointer, kDefaultPointer}));
  EXPECT_EQ(hosts.log, testing::CallLog{"attach Excel.Application"});
  EXPECT_EQ(FormatAt("C:\\a.xlsx", 0, 1, 1), "General");
}

TEST_F(BatchRunTest, YesToTheWarningRunsInInstancesOfItsOwn) {
  AddDatedFile("C:\\a.xlsx");
  hosts.running = "Microsoft Excel";
  prompts.answers = {Answer::Yes};
  Run();
  EXPECT_EQ(prompts.Texts().back(), "Done.");
  EXPECT_EQ(FormatAt("C:\\a.xlsx", 0, 1, 1), "dd-mm-yyyy");
}

TEST_F(BatchRunTest, ReadOnlyWorkbookReportsTheSaveAndTheHostStillQuits) {
  AddFile("C:\\ro.xlsx",
          FakeWorkbookData{{Sheet("S", {{1, 1, "1/1/2020"}})}, 0, /*readOnly=*/true});
  AddDatedFile("C:\\b.xlsx");
  Run();
  EXPECT_EQ(Reports(), std::vector<std::string>{
                           Report("Cannot access read-only document 'C:\\ro.xlsx'.", 142)});
  EXPECT_EQ(hosts.log[3], "quit");
  EXPECT_EQ(FormatAt("C:\\ro.xlsx", 0, 1, 1), "General");
  EXPECT_EQ(FormatAt("C:\\b.xlsx", 0, 1, 1), "dd-mm-yyyy");
}

TEST_F(BatchRunTest, ProtectedSheetMidWorkbookStopsItsConversionButTheWorkbookIsSaved) {
  AddFile("C:\\p.xlsx",
          FakeWorkbookData{{Sheet("One", {{1, 1, "1/1/2020"}}),
                            Sheet("Two", {{1, 1, "1/2/2020"}, {2, 1, "1/3/2020"}}, true),
                            Sheet("Three", {{1, 1, "1/4/2020"}})},
                           0,
                           false});
  Run();
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_NE(Reports()[0].find("at line 124\r\r"), std::string::npos);
  EXPECT_EQ(FormatAt("C:\\p.xlsx", 0, 1, 1), "dd-mm-yyyy");
  EXPECT_EQ(FormatAt("C:\\p.xlsx", 1, 1, 1), "General");
  EXPECT_EQ(FormatAt("C:\\p.xlsx", 2, 1, 1), "General");
  EXPECT_EQ(hosts.log.back(), "quit");
}

TEST_F(BatchRunTest, TextModeWritesTheApostropheLedCode) {
  choices.mode = convert::OutputMode::Text;
  AddDatedFile("C:\\a.xlsx");
  Run();
  EXPECT_EQ(FormatAt("C:\\a.xlsx", 0, 1, 1), "'dd-mm-yyyy");
}

TEST_F(BatchRunTest, BlockScopeShowsTheHostAndPromptsOncePerFile) {
  choices.scope = Scope::Block;
  for (const char* path : {"C:\\1.xlsx", "C:\\2.xlsx", "C:\\3.xlsx"}) {
    AddFile(path, FakeWorkbookData{{Sheet("A", {{1, 1, "1/1/2020"}}),
                                    Sheet("B", {{1, 1, "1/1/2020"}, {5, 5, "1/1/2020"}})},
                                   0,
                                   false});
  }
  // The first user marks A1:B2 on the second sheet, the second cancels, the third marks B5:F9.
  hosts.marks = {testing::MarkedBlock{1, 1, 1, 2, 2}, std::nullopt,
                 testing::MarkedBlock{1, 5, 2, 5, 5}};
  Run();
  int prompts_shown = 0;
  for (const std::string& call : hosts.log)
    prompts_shown += call == "inputbox Highlight a block of cells with mouse 8";
  EXPECT_EQ(prompts_shown, 3);
  EXPECT_EQ(FormatAt("C:\\1.xlsx", 1, 1, 1), "dd-mm-yyyy");
  EXPECT_EQ(FormatAt("C:\\1.xlsx", 0, 1, 1), "General");  // the active sheet is not the block's
  EXPECT_EQ(FormatAt("C:\\1.xlsx", 1, 5, 5), "General");
  EXPECT_EQ(FormatAt("C:\\2.xlsx", 1, 1, 1), "General");
  EXPECT_EQ(FormatAt("C:\\3.xlsx", 1, 5, 5), "dd-mm-yyyy");
  EXPECT_EQ(FormatAt("C:\\3.xlsx", 1, 1, 1), "General");
  EXPECT_EQ(Reports(),
            (std::vector<std::string>{Report("Object required", 138), Report(kNoObject, 140)}));
  EXPECT_EQ(prompts.Texts().back(), "Done.");
}

TEST_F(BatchRunTest, ScopeIsReadForEveryFileAndNoneSavesUnchanged) {
  AddDatedFile("C:\\a.xlsx");
  AddDatedFile("C:\\b.xlsx");
  // Workbook for the first file; no option set for the second.
  choices.scopeFor = [](int read) { return read == 1 ? Scope::Workbook : Scope::None; };
  Run();
  EXPECT_EQ(FormatAt("C:\\a.xlsx", 0, 1, 1), "dd-mm-yyyy");
  EXPECT_EQ(FormatAt("C:\\b.xlsx", 0, 1, 1), "General");
  EXPECT_EQ(hosts.log.back(), "quit");
  EXPECT_TRUE(Reports().empty());
  EXPECT_EQ(prompts.Texts().back(), "Done.");
}

}  // namespace
}  // namespace orv::batch
