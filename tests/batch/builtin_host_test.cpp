#include "batch/builtin_host.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "batch/host_checks.h"
#include "batch_fakes.h"

namespace orv::batch {
namespace {

namespace fs = std::filesystem;

class BuiltinHost : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() /
             ("orv-builtin-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
  }
  void TearDown() override {
    if (child > 0) {
      ::kill(child, SIGKILL);
      ::waitpid(child, nullptr, 0);
    }
    fs::remove_all(folder);
  }
  size_t Registered() const {
    std::error_code ec;
    size_t n = 0;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) ++n;
    return n;
  }

  fs::path folder;
  pid_t child = -1;
};

TEST_F(BuiltinHost, AnswersToTheHostClassOnly) {
  const InstanceRegistry registry(folder);
  auto app = CreateObject("Excel.Application", {}, registry);
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(app->Value(), "Microsoft Excel");
  EXPECT_FALSE(app->Visible());
  EXPECT_EQ(app->Workbooks().count(), 0);
  try {
    CreateObject("Excel.Sheet", {}, registry);
    FAIL() << "another class was created";
  } catch (const host::HostError& e) {
    EXPECT_STREQ(e.what(), "ActiveX component can't create object");
  }
}

TEST_F(BuiltinHost, InstanceIsRegisteredUntilItQuitsOrIsReleased) {
  const InstanceRegistry registry(folder);
  auto quitting = CreateObject("Excel.Application", {}, registry);
  auto released = CreateObject("Excel.Application", {}, registry);
  EXPECT_EQ(Registered(), 2u);
  quitting->Quit();
  EXPECT_EQ(Registered(), 1u);
  released.reset();
  EXPECT_EQ(Registered(), 0u);
}

TEST_F(BuiltinHost, AnotherCopyInTheMiddleOfARunIsFoundAndWarnedAbout) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    auto app = CreateObject("Excel.Application", {}, InstanceRegistry(folder));
    (void)!::write(ready[1], "r", 1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ::close(ready[0]);

  BuiltinHostProvider hosts({}, InstanceRegistry(folder));
  auto own = hosts.CreateObject(kHostClass);  // this copy's instances never count
  EXPECT_TRUE(IsHostRunning(hosts));
  testing::ScriptedPrompts prompts;
  prompts.answers = {Answer::No};
  EXPECT_TRUE(WarnIfHostRunning(hosts, prompts));
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].text, HostRunningQuestion());

  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  child = -1;
  EXPECT_FALSE(IsHostRunning(hosts));
  EXPECT_EQ(Registered(), 1u);  // only this copy's own instance is left
}

}  // namespace
}  // namespace orv::batch
