// The scan, the drop and the listing on real folder trees in a temporary folder.

#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "filelist/folder_scan.h"

namespace orv::filelist {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

class FolderTreeTest : public ::testing::Test {
 protected:
  FolderTreeTest() {
    std::string pattern = (fs::temp_directory_path() / "orv-tree-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
  }
  ~FolderTreeTest() override {
    std::error_code ec;
    for (const auto& p : restore_) fs::permissions(p, fs::perms::owner_all, ec);
    fs::remove_all(root_, ec);
  }

  std::string Path(const std::string& relative) const { return root_ + "/" + relative; }
  void Touch(const std::string& relative) {
    fs::create_directories(fs::path(Path(relative)).parent_path());
    std::ofstream(Path(relative)) << "x";
  }
  void Folder(const std::string& relative) { fs::create_directories(Path(relative)); }

  std::vector<std::string> Scan(const std::string& folder, std::string_view answer = "xl*") {
    std::vector<std::string> out;
    ExpandPath(folder, answer, hooks_, [&](const std::string& p) { out.push_back(p); });
    return out;
  }
  std::vector<std::string> Drop(const std::vector<std::string>& items) {
    std::vector<std::string> out;
    DropItems(items, hooks_, [&](const std::string& p) { out.push_back(p); });
    return out;
  }

  // The tree most tests walk.
  void MakeMixedTree() {
    Touch("Book.xlsx");
    Touch("OLD.XLS");
    Touch(".hidden-book.xlsx");
    Touch("~$Book.xlsx");
    Touch("notes.txt");
    Touch("Makefile");
    Touch("what?.xlsx");
    Folder("folder.xlsx");
    Touch(".hidden/inside.xlsx");
    Touch("~tmp/kept.xlsm");
    Touch("~tmp/~lock.xlsm");
    Touch("odd?name/skipped.xlsx");
    Touch("sub/deeper/deep.xltx");
  }

  std::string root_;
  WalkHooks hooks_;
  std::vector<std::string> restore_;
};

TEST_F(FolderTreeTest, ScanTakesMatchingFilesOfEveryListedFolder) {
  MakeMixedTree();
  EXPECT_THAT(Scan(root_), UnorderedElementsAre(Path("Book.xlsx"), Path("OLD.XLS"),
                                                Path(".hidden-book.xlsx"), Path("what?.xlsx"),
                                                Path("~tmp/kept.xlsm"),
                                                Path("sub/deeper/deep.xltx")));
  EXPECT_THAT(Scan(root_, "txt"), ElementsAre(Path("notes.txt")));
  const std::vector<std::string> all = Scan(root_, "*");
  EXPECT_EQ(all.size(), 8u);
  EXPECT_NE(std::find(all.begin(), all.end(), Path("Makefile")), all.end())
      << "\"*.*\" takes names without a dot";
  EXPECT_EQ(std::find(all.begin(), all.end(), Path("folder.xlsx")), all.end()) << "not a file";
  EXPECT_THAT(Scan(Path("missing")), ElementsAre(Path("missing"))) << "not a folder: as given";
}

TEST_F(FolderTreeTest, ScanOfAFolderGivenWithATrailingSeparatorHasNoDoubledOne) {
  Touch("a/b.xlsx");
  EXPECT_THAT(Scan(root_ + "/"), ElementsAre(Path("a/b.xlsx")));
  EXPECT_THAT(Scan(root_ + "//a//"), ElementsAre(Path("a/b.xlsx")));
}

TEST_F(FolderTreeTest, TenLevelsComeOutLevelByLevel) {
  // Two chains of ten levels: every file of level n comes before any of level n + 1.
  std::string left = "L", right = "R";
  for (int level = 1; level <= 10; ++level) {
    Touch(left + "/l" + std::to_string(level) + ".xlsx");
    Touch(right + "/r" + std::to_string(level) + ".xlsx");
    left += "/L";
    right += "/R";
  }
  const std::vector<std::string> found = Scan(root_);
  ASSERT_EQ(found.size(), 20u);
  for (size_t i = 0; i < found.size(); ++i) {
    const std::string name = fs::path(found[i]).filename().string();
    EXPECT_EQ(std::stoi(name.substr(1)), static_cast<int>(i / 2 + 1)) << found[i];
  }
}

TEST_F(FolderTreeTest, GroupsFollowTheListingOrderOfTheirParents) {
  for (const char* top : {"m", "c", "x", "a"}) {
    for (const char* sub : {"2", "1"}) Touch(std::string(top) + "/" + sub + "/f.xlsx");
  }
  // The listing order is by name, whatever order the folders were made in; each parent's
  // group of subfolders comes in its parent's place.
  std::vector<std::string> expected;
  for (const char* top : {"a", "c", "m", "x"}) {
    for (const char* sub : {"1", "2"}) expected.push_back(Path(top) + "/" + sub + "/f.xlsx");
  }
  EXPECT_EQ(Scan(root_), expected);
}

TEST_F(FolderTreeTest, LinksNeverMakeALoopOrAFolderTwice) {
  Touch("a/one.xlsx");
  Touch("b/two.xlsx");
  fs::create_directory_symlink(root_, Path("a/back-to-root"));
  fs::create_directory_symlink(Path("b"), Path("a/to-b"));
  fs::create_directory_symlink(Path("nowhere"), Path("dangling.xlsx"));
  fs::create_symlink(Path("b/two.xlsx"), Path("b/link.xlsx"));
  std::string outside = (fs::temp_directory_path() / "orv-out-XXXXXX").string();
  outside = ::mkdtemp(outside.data());
  std::ofstream(outside + "/out.xlsx") << "x";
  fs::create_directory_symlink(outside, Path("z-outside"));
  fs::create_directory_symlink(outside, Path("a/outside-again"));

  const std::vector<std::string> found = Scan(root_);
  std::set<std::string> names;
  for (const auto& p : found) names.insert(fs::path(p).filename().string());
  EXPECT_EQ(found.size(), 4u) << ::testing::PrintToString(found);
  EXPECT_EQ(names, (std::set<std::string>{"one.xlsx", "two.xlsx", "link.xlsx", "out.xlsx"}))
      << "a link to a file is a file; the outside folder is walked once";
  fs::remove_all(outside);
}

// Runs `work` in a child process under the unprivileged user "nobody" when the test runs as
// root (for whom permission bits do not stop a listing); its lines come back through a pipe.
std::vector<std::string> Unprivileged(const std::function<std::vector<std::string>()>& work) {
  if (::geteuid() != 0) return work();
  int fds[2];
  if (::pipe(fds) != 0) return {"pipe failed"};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    std::string out;
    for (const std::string& line : work()) out += line + "\n";
    const bool written = ::write(fds[1], out.data(), out.size()) == static_cast<ssize_t>(out.size());
    ::_exit(written ? 0 : 4);
  }
  ::close(fds[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {"child failed"};
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_F(FolderTreeTest, AnUnreadableFolderIsReportedOnceAndTheScanGoesOn) {
  Touch("open/a.xlsx");
  Touch("closed/b.xlsx");
  Touch("closed/inner/c.xlsx");
  Touch("z/d.xlsx");
  for (const char* folder : {"", "open", "z"}) {
    fs::permissions(Path(folder), fs::perms::owner_all | fs::perms::others_read |
                                      fs::perms::others_exec | fs::perms::group_read |
                                      fs::perms::group_exec);
  }
  fs::permissions(Path("closed"), fs::perms::none);
  restore_.push_back(Path("closed"));
  const std::vector<std::string> lines = Unprivileged([this] {
    std::vector<std::string> out;
    hooks_.folderFailed = [&](const FolderListingError& e) { out.push_back(std::string("failed ") + e.what()); };
    for (const std::string& path : Scan(root_)) out.push_back(path);
    return out;
  });
  EXPECT_THAT(lines, UnorderedElementsAre(
                         "failed Cannot list the folder '" + Path("closed/") + "': Permission denied",
                         Path("open/a.xlsx"), Path("z/d.xlsx")));
}

TEST_F(FolderTreeTest, DropTakesItemsInOrderFoldersWalkedOthersAsGiven) {
  MakeMixedTree();
  Touch("second/s.doc");
  const std::vector<std::string> dropped =
      Drop({Path("notes.txt"), Path("sub"), Path("~$Book.xlsx"), Path(".hidden"),
            Path("second"), Path("not there.xlsx")});
  EXPECT_THAT(dropped, ElementsAre(Path("notes.txt"), Path("sub/deeper/deep.xltx"),
                                   Path("~$Book.xlsx"), Path(".hidden"), Path("second/s.doc"),
                                   Path("not there.xlsx")));
}

TEST_F(FolderTreeTest, ADroppedFolderGivesEveryFileOfItsTreeButTildeNames) {
  MakeMixedTree();
  const std::vector<std::string> dropped = Drop({root_});
  EXPECT_EQ(dropped.size(), 8u);
  EXPECT_EQ(std::count(dropped.begin(), dropped.end(), Path("~tmp/~lock.xlsm")), 0);
  EXPECT_EQ(std::count(dropped.begin(), dropped.end(), Path("notes.txt")), 1);
  EXPECT_EQ(dropped.back(), Path("sub/deeper/deep.xltx"));
  EXPECT_THAT(Drop({root_, root_}).size(), 16u) << "each dropped folder walked on its own";
}

TEST_F(FolderTreeTest, ListFolderFilesGivesNamesOnly) {
  MakeMixedTree();
  std::vector<std::string> names = ListFolderFiles(root_, "*.XL*");
  std::sort(names.begin(), names.end());
  EXPECT_THAT(names, ElementsAre(".hidden-book.xlsx", "Book.xlsx", "OLD.XLS", "what?.xlsx",
                                 "~$Book.xlsx"));
  EXPECT_THAT(ListFolderFiles(root_ + "/", "*.none"), IsEmpty());
  EXPECT_THAT(ListFolderFiles(Path("missing"), "*.*"), IsEmpty());
}

}  // namespace
}  // namespace orv::filelist
