// The walk's order, links, failures and yields, on an in-memory tree whose listing order is
// deliberately not alphabetical.

#include "filelist/folder_walk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "filelist/folder_scan.h"
#include "filelist/fake_directories.h"

namespace orv::filelist {
namespace {

using testing::Dir;
using testing::FakeDirectories;
using testing::File;
using ::testing::ElementsAre;

class FolderWalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_.AddFolder("/r/", {Dir("zeta"), File("top.xlsx"), Dir("alpha"), Dir(".hidden"),
                            Dir("what?"), Dir("mid")});
    fake_.AddFolder("/r/zeta/", {Dir("b"), File("z.XLSX"), Dir("a")});
    fake_.AddFolder("/r/alpha/", {Dir("c"), File("~$lock.xlsx"), File("a.xlsx")});
    fake_.AddFolder("/r/mid/", {});
    fake_.AddFolder("/r/zeta/b/", {Dir("deep")});
    fake_.AddFolder("/r/zeta/a/", {File("q?.xlsx")});
    fake_.AddFolder("/r/alpha/c/", {});
    fake_.AddFolder("/r/zeta/b/deep/", {File("d.xlsm")});
    fake_.AddFolder("/r/.hidden/", {File("h.xlsx")});
    fake_.AddFolder("/r/what?/", {File("w.xlsx")});
    hooks_.reader = &fake_;
    hooks_.folderFailed = [this](const FolderListingError& e) { failures_.push_back(e.what()); };
  }

  std::vector<std::string> Scan(const std::string& folder, std::string_view pattern = "*.xl*") {
    std::vector<std::string> out;
    ScanFolder(folder, pattern, true, hooks_, [&](const std::string& p) { out.push_back(p); });
    return out;
  }

  FakeDirectories fake_;
  WalkHooks hooks_;
  std::vector<std::string> failures_;
};

TEST_F(FolderWalkTest, BreadthFirstGroupedByParentInListingOrder) {
  FolderSet set = NewFolderSet("/r");
  ASSERT_TRUE(CollectSubfolders(set, true, hooks_));
  EXPECT_THAT(set, ElementsAre("/r/", "/r/zeta/", "/r/alpha/", "/r/mid/", "/r/zeta/b/",
                               "/r/zeta/a/", "/r/alpha/c/", "/r/zeta/b/deep/"))
      << "no hidden folder, no name holding ?, nothing sorted";

  FolderSet direct = NewFolderSet("/r");
  CollectSubfolders(direct, false, hooks_);
  EXPECT_THAT(direct, ElementsAre("/r/", "/r/zeta/", "/r/alpha/", "/r/mid/"));

  FolderSet two = {"/r/zeta/", "/r/alpha/"};
  CollectSubfolders(two, true, hooks_);
  EXPECT_THAT(two, ElementsAre("/r/zeta/", "/r/alpha/", "/r/zeta/b/", "/r/zeta/a/",
                               "/r/alpha/c/", "/r/zeta/b/deep/"));
  EXPECT_TRUE(failures_.empty());
}

TEST_F(FolderWalkTest, ScanListsFolderByFolderLeavingOutTildeNames) {
  EXPECT_THAT(Scan("/r"), ElementsAre("/r/top.xlsx", "/r/zeta/z.XLSX", "/r/alpha/a.xlsx",
                                      "/r/zeta/a/q?.xlsx", "/r/zeta/b/deep/d.xlsm"));
}

TEST_F(FolderWalkTest, LinksBackOrToAFolderAlreadyWalkedAreNotFollowed) {
  fake_.AddFolder("/r/mid/", {Dir("up", "/r/"), Dir("again", "/r/zeta/a/"),
                              Dir("elsewhere", "/x/")});
  fake_.AddFolder("/x/", {Dir("back", "/r/mid/"), File("x.xlsx")});
  FolderSet set = NewFolderSet("/r");
  CollectSubfolders(set, true, hooks_);
  EXPECT_THAT(set, ElementsAre("/r/", "/r/zeta/", "/r/alpha/", "/r/mid/", "/r/zeta/b/",
                               "/r/zeta/a/", "/r/alpha/c/", "/r/mid/elsewhere/",
                               "/r/zeta/b/deep/"));
}

TEST_F(FolderWalkTest, AFolderThatCannotBeListedIsReportedOnceAndLeftOut) {
  fake_.FailListing("/r/zeta/");       // its subfolders are never found
  fake_.FailListing("/r/alpha/c/", 0);
  EXPECT_THAT(Scan("/r"), ElementsAre("/r/top.xlsx", "/r/alpha/a.xlsx"));
  EXPECT_THAT(failures_, ElementsAre("Cannot list the folder '/r/zeta/': Permission denied",
                                     "Cannot list the folder '/r/alpha/c/': Permission denied"));
}

TEST_F(FolderWalkTest, AListingThatFailsPartWayContributesNothing) {
  fake_.FailListing("/r/zeta/", 2);  // "b" was seen before the failure
  FolderSet set = NewFolderSet("/r");
  CollectSubfolders(set, true, hooks_);
  EXPECT_THAT(set, ElementsAre("/r/", "/r/alpha/", "/r/mid/", "/r/alpha/c/"));
  EXPECT_EQ(failures_.size(), 1u);

  fake_.FailListing("/r/", 0);
  FolderSet root = NewFolderSet("/r");
  CollectSubfolders(root, true, hooks_);
  EXPECT_TRUE(root.empty()) << "the chosen folder itself is left out, so it is not listed again";
}

TEST_F(FolderWalkTest, TheRootJoinIsRepairedForTheScanButNotForTheDrop) {
  // "/" and "//" are one folder.
  fake_.AddFolder("/", {File("a.xlsx"), Dir("sub")});
  fake_.AddFolder("//", {File("a.xlsx"), Dir("sub")});
  fake_.AddFolder("//sub/", {File("b.xlsx")});
  EXPECT_THAT(Scan("/"), ElementsAre("/a.xlsx", "/sub/b.xlsx"));
  std::vector<std::string> dropped;
  DropItems({"/"}, hooks_, [&](const std::string& p) { dropped.push_back(p); });
  EXPECT_THAT(dropped, ElementsAre("//a.xlsx", "//sub/b.xlsx"));
  EXPECT_EQ(RepairRoot("dir//x//y.xlsx"), "dir/x/y.xlsx");
  EXPECT_EQ(RepairRoot("///"), "/");
}

TEST_F(FolderWalkTest, YieldsWhileWalkingAndStopsWhenAsked) {
  int yields = 0;
  hooks_.yield = [&] { return ++yields > 0; };
  FolderSet set = NewFolderSet("/r");
  CollectSubfolders(set, true, hooks_);
  // Once per opened listing, once per name, once per folder added to the set.
  EXPECT_EQ(yields, 8 + 15 + 7);

  int left = 5;
  hooks_.yield = [&] { return --left > 0; };
  FolderSet stopped = NewFolderSet("/r");
  EXPECT_FALSE(CollectSubfolders(stopped, true, hooks_));
  EXPECT_THAT(stopped, ElementsAre("/r/"));
  EXPECT_TRUE(Scan("/r").empty());
}

TEST_F(FolderWalkTest, AWalkStartedDuringAnotherKeepsItsOwnState) {
  // The window lets events run inside a walk: a second scan can start and finish there.
  std::vector<std::string> inner;
  bool started = false;
  hooks_.yield = [&] {
    if (!started) {
      started = true;
      WalkHooks other;
      other.reader = &fake_;
      ScanFolder("/r/zeta", "*.*", true, other, [&](const std::string& p) { inner.push_back(p); });
    }
    return true;
  };
  EXPECT_THAT(Scan("/r"), ElementsAre("/r/top.xlsx", "/r/zeta/z.XLSX", "/r/alpha/a.xlsx",
                                      "/r/zeta/a/q?.xlsx", "/r/zeta/b/deep/d.xlsm"));
  EXPECT_THAT(inner, ElementsAre("/r/zeta/z.XLSX", "/r/zeta/a/q?.xlsx", "/r/zeta/b/deep/d.xlsm"));
}

}  // namespace
}  // namespace orv::filelist
