#include "batch/host_checks.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "batch/builtin_host.h"
#include "batch/instance_registry.h"
#include "batch/running_instance.h"
#include "batch_fakes.h"
#include "common/test_folder.h"

namespace orv::batch {
namespace {

namespace fs = std::filesystem;

TEST(CheckHostInstalled, SaysSoOnlyWhenNoInstanceCanBeMade) {
  testing::FakeHosts hosts;
  testing::ScriptedPrompts prompts;
  CheckHostInstalled(hosts, prompts);
  EXPECT_TRUE(prompts.shown.empty());
  EXPECT_EQ(hosts.log, testing::CallLog{"create Excel.Application"});  // dropped without Quit

  hosts.installed = false;
  CheckHostInstalled(hosts, prompts);
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].text,
            "Excel is not installed on this computer. You need to have it installed to use this "
            "software.");
  EXPECT_EQ(prompts.shown[0].buttons, Buttons::Ok);
  EXPECT_EQ(prompts.shown[0].icon, Icon::None);
  EXPECT_EQ(prompts.shown[0].title, "Orvandel");
}

TEST(IsHostRunning, NeedsTheExactNameOfTheHost) {
  testing::FakeHosts hosts;
  EXPECT_FALSE(IsHostRunning(hosts));
  hosts.running = "Microsoft Excel";
  EXPECT_TRUE(IsHostRunning(hosts));
  for (const char* other : {"microsoft excel", "Microsoft Excel ", "Excel", ""}) {
    hosts.running = other;
    EXPECT_FALSE(IsHostRunning(hosts)) << other;
  }
  testing::ScriptedPrompts prompts;
  EXPECT_FALSE(WarnIfHostRunning(hosts, prompts));
  EXPECT_TRUE(prompts.shown.empty());
}

TEST(OpenWorkbookInNewHost, OpensThePathAsTheLastWorkbookOfANewInstance) {
  testing::FakeHosts hosts;
  hosts.disk["C:\\a b\\x.xlsx"] = {};
  const auto app = OpenWorkbookInNewHost(hosts, "C:\\a b\\x.xlsx");
  EXPECT_EQ(app->Workbooks()(app->Workbooks().count()).FullName(), "C:\\a b\\x.xlsx");
  EXPECT_FALSE(app->Visible());
  EXPECT_THROW(OpenWorkbookInNewHost(hosts, "C:\\nothing.xlsx"), host::HostError);
  EXPECT_EQ(hosts.log.back(), "open C:\\nothing.xlsx");  // and no quit
}

class InstanceRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = orv::testing::FreshTestFolder("orv-registry");
  }
  void TearDown() override {
    if (child > 0) KillOtherCopy();
    fs::remove_all(folder);
  }
  // Starts another copy of the program that registers an instance (named `name`, or through
  // the built-in host when empty) and then waits to be killed.
  void StartOtherCopy(const std::string& name = "") {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      const InstanceRegistry registry(folder);
      auto instance = name.empty() ? CreateObject(kHostClass, {}, registry) : nullptr;
      auto registration = name.empty() ? nullptr : registry.Register(name);
      (void)!::write(ready[1], "r", 1);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
  }
  // Ends the other copy as a crash would: no destructor runs.
  void KillOtherCopy() {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    child = -1;
  }
  size_t FilesInFolder() const {
    return static_cast<size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
  }

  fs::path folder;
  pid_t child = -1;
};

TEST_F(InstanceRegistryTest, FindsALiveInstanceOfAnotherProcessOnly) {
  const InstanceRegistry registry(folder);
  EXPECT_FALSE(registry.FindOther());
  {
    const auto own = registry.Register("Microsoft Excel");
    EXPECT_FALSE(registry.FindOther());  // this process's own instance is not "already running"
  }
  StartOtherCopy("Microsoft Excel");
  EXPECT_EQ(registry.FindOther(), "Microsoft Excel");
  const auto attached = GetObject("Excel.Application", registry);
  EXPECT_EQ(attached->Value(), "Microsoft Excel");
  EXPECT_THROW(attached->Workbooks(), host::HostError);
  EXPECT_THROW(GetObject("Word.Application", registry), host::HostError);
}

TEST_F(InstanceRegistryTest, EndedInstanceLeavesNothingBehind) {
  const InstanceRegistry registry(folder);
  registry.Register("Microsoft Excel").reset();
  EXPECT_EQ(FilesInFolder(), 0u);
  EXPECT_THROW(GetObject("Excel.Application", registry), host::HostError);
}

TEST_F(InstanceRegistryTest, CrashedProcessLeavesNoStaleInstance) {
  StartOtherCopy("Microsoft Excel");
  ASSERT_EQ(FilesInFolder(), 1u);
  KillOtherCopy();  // the file stays, its lock does not
  const InstanceRegistry registry(folder);
  EXPECT_FALSE(registry.FindOther());
  EXPECT_EQ(FilesInFolder(), 0u);
  // A file nobody locks, as an older crash may leave, counts as stale too.
  std::ofstream(folder / "1-0.instance") << "Microsoft Excel";
  EXPECT_FALSE(registry.FindOther());
  EXPECT_EQ(FilesInFolder(), 0u);
}

TEST_F(InstanceRegistryTest, BuiltinHostAnswersToTheHostClassOnly) {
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

TEST_F(InstanceRegistryTest, BuiltinInstanceIsRegisteredUntilItQuitsOrIsReleased) {
  const InstanceRegistry registry(folder);
  auto quitting = CreateObject("Excel.Application", {}, registry);
  auto released = CreateObject("Excel.Application", {}, registry);
  EXPECT_EQ(FilesInFolder(), 2u);
  quitting->Quit();
  EXPECT_EQ(FilesInFolder(), 1u);
  released.reset();
  EXPECT_EQ(FilesInFolder(), 0u);
}

TEST_F(InstanceRegistryTest, AnotherCopyInTheMiddleOfARunIsFoundAndWarnedAbout) {
  StartOtherCopy();
  BuiltinHostProvider hosts({}, InstanceRegistry(folder));
  auto own = hosts.CreateObject(kHostClass);  // this copy's instances never count
  EXPECT_TRUE(IsHostRunning(hosts));
  testing::ScriptedPrompts prompts;
  prompts.answers = {Answer::No};
  EXPECT_TRUE(WarnIfHostRunning(hosts, prompts));
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].text, HostRunningQuestion());

  KillOtherCopy();
  EXPECT_FALSE(IsHostRunning(hosts));
  EXPECT_EQ(FilesInFolder(), 1u);  // only this copy's own instance is left
}

}  // namespace
}  // namespace orv::batch
