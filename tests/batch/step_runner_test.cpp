#include "batch/step_runner.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "batch_fakes.h"
#include "host/object_model.h"
#include "numfmt/number_format.h"

namespace orv::batch {
namespace {

TEST(ErrorReport, TextIsTheSixPiecesWithNothingBetween) {
  EXPECT_EQ(ErrorReportText("Overflow", "PushButton5_Click", 7),
            "Overflow\r\nin Orvandel11/7/2013.Form1.PushButton5_Click at line 7\r\r"
            "Please email screenshot of this message to support@orvandel.example");
  testing::ScriptedPrompts prompts;
  ShowErrorReport(prompts, "x", "PushButton1_Click", 100);
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].title, "Application Error");
  EXPECT_EQ(prompts.shown[0].icon, Icon::Exclamation);
  EXPECT_EQ(prompts.shown[0].buttons, Buttons::Ok);
}

// Runs a table whose steps append their line to `ran`; the steps listed in `failing` throw.
class Steps : public ::testing::Test {
 protected:
  Step Plain(int line) {
    return Step(line, [this, line] {
      ran.push_back(line);
      if (line == failing) throw std::runtime_error("failed " + std::to_string(line));
    });
  }
  std::vector<int> Lines() {
    std::vector<int> out;
    for (const auto& m : prompts.shown)
      out.push_back(std::stoi(m.text.substr(m.text.find("at line ") + 8)));
    return out;
  }

  std::vector<int> ran;
  int failing = 0;
  testing::ScriptedPrompts prompts;
};

TEST_F(Steps, FailingStepIsReportedAndTheNextOneRuns) {
  failing = 20;
  RunSteps("H", {Plain(10), Plain(20), Plain(30)}, prompts);
  EXPECT_EQ(ran, (std::vector<int>{10, 20, 30}));
  EXPECT_EQ(Lines(), std::vector<int>{20});
  EXPECT_EQ(prompts.shown[0].text.substr(0, 11), "failed 20\r\n");
}

TEST_F(Steps, EveryKindOfErrorIsReportedWithItsDescription) {
  RunSteps("H",
           {Step(1, [] { throw host::HostError("host said no", "f.xlsx", "xl/workbook.xml"); }),
            Step(2, [] { throw numfmt::FormatError("bad code"); }),
            Step(3, [] { throw std::out_of_range("Subscript out of range"); }),
            Step(4, [] { throw 42; })},
           prompts);
  ASSERT_EQ(prompts.shown.size(), 4u);
  EXPECT_EQ(prompts.shown[0].text.substr(0, 14), "host said no\r\n");
  EXPECT_EQ(prompts.shown[1].text.substr(0, 10), "bad code\r\n");
  EXPECT_EQ(prompts.shown[2].text.substr(0, 24), "Subscript out of range\r\n");
  EXPECT_EQ(Lines(), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(Steps, LoopGoesOnWithTheRestOfThePassAndTheNextPass) {
  int pass = 0;
  std::vector<std::string> done;
  RunSteps("H",
           {Step(10, [&] { pass = 1; }),
            Step(20,
                 [&] {
                   if (pass == 2) throw std::runtime_error("pass 2");
                   done.push_back("20/" + std::to_string(pass));
                 }),
            Step(30, [&] { done.push_back("30/" + std::to_string(pass)); }),
            Step(40, [&] { return ++pass <= 3 ? Next::GoTo(20) : Next::GoOn(); }),
            Step(50, [&] { done.push_back("end"); })},
           prompts);
  EXPECT_EQ(done, (std::vector<std::string>{"20/1", "30/1", "30/2", "20/3", "30/3", "end"}));
  EXPECT_EQ(Lines(), std::vector<int>{20});
}

TEST_F(Steps, SuccessorIsTakenAfterTheStepAndAfterItsReport) {
  // 20 is the last step of a branch: whether it ends or fails, 40 follows.
  failing = 20;
  RunSteps("H",
           {Step(
                20, [this] { Plain(20).action(); }, Next::GoTo(40)),
            Plain(30), Plain(40)},
           prompts);
  EXPECT_EQ(ran, (std::vector<int>{20, 40}));
  ran.clear();
  failing = 0;
  RunSteps("H",
           {Step(
                20, [this] { Plain(20).action(); }, Next::End()),
            Plain(30)},
           prompts);
  EXPECT_EQ(ran, std::vector<int>{20});
}

TEST_F(Steps, JumpToALineTheTableLacksIsAFaultOfTheTable) {
  EXPECT_THROW(RunSteps("H", {Step(10, [] { return Next::GoTo(99); })}, prompts), std::logic_error);
}

}  // namespace
}  // namespace orv::batch
