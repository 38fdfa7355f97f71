// The user's copies of the installed samples, on real folders: made when missing or changed,
// left alone when still the same, writable whatever the installed file's mode, and a failure
// named without harm to the copy that was there.

#include "filelist/sample_copies.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace orv::filelist {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class SampleCopiesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/orv-sample-copies-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    installed_ = root_ / "usr/lib/orvandel/Samples";
    copies_ = root_ / "home/.local/share/Orvandel/Samples";
    fs::create_directories(installed_);
    // The bytes of a workbook: a zip's leading bytes and a zero, so the copy is no text copy.
    Write(installed_ / "Orders.xlsx", std::string("PK\x03\x04\x00orders", 11));
    Write(installed_ / "~hidden.xlsx", "second");
    fs::permissions(installed_ / "Orders.xlsx", fs::perms::owner_read | fs::perms::group_read |
                                                    fs::perms::others_read);
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root_, ec);
  }
  std::string Refresh(std::string_view name) {
    return RefreshSampleCopy(installed_.string(), copies_.string(), name);
  }

  fs::path root_;
  fs::path installed_;
  fs::path copies_;
};

TEST_F(SampleCopiesTest, MissingCopiesAreMadeWritableInAFolderMadeForThem) {
  // A copy is made in a folder that did not exist, with the installed file's bytes.
  const std::string copy = Refresh("Orders.xlsx");
  EXPECT_EQ(copy, (copies_ / "Orders.xlsx").string());
  EXPECT_EQ(Read(copy), Read(installed_ / "Orders.xlsx"));
  // The installed file is read-only; the user's copy must take a run's save.
  struct stat st {};
  ASSERT_EQ(::stat(copy.c_str(), &st), 0);
  EXPECT_NE(st.st_mode & S_IWUSR, 0u) << "the copy is the user's to change";
  EXPECT_EQ(Read(Refresh("~hidden.xlsx")), "second") << "any name, as the folder lists it";
  // Nothing but the copies is left in the folder.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(copies_)) ++entries;
  EXPECT_EQ(entries, 2);
}

TEST_F(SampleCopiesTest, AChangedCopyIsReplacedAndAnUnchangedOneLeftAlone) {
  const std::string copy = Refresh("Orders.xlsx");
  struct stat first {};
  ASSERT_EQ(::stat(copy.c_str(), &first), 0);
  EXPECT_EQ(Refresh("Orders.xlsx"), copy);
  struct stat again {};
  ASSERT_EQ(::stat(copy.c_str(), &again), 0);
  EXPECT_EQ(again.st_ino, first.st_ino) << "a copy still the same is not written again";

  // A run saved the copy with new formats (same size, other bytes), then a longer one.
  Write(copy, std::string("PK\x03\x04\x00ORDERS", 11));
  EXPECT_EQ(Read(Refresh("Orders.xlsx")), Read(installed_ / "Orders.xlsx"));
  Write(copy, "a much longer workbook than the sample");
  EXPECT_EQ(Read(Refresh("Orders.xlsx")), Read(installed_ / "Orders.xlsx"));
  EXPECT_EQ(Read(installed_ / "Orders.xlsx"), std::string("PK\x03\x04\x00orders", 11));
}

TEST_F(SampleCopiesTest, TheInstalledFolderItselfIsNotCopiedOntoItself) {
  const std::string path = RefreshSampleCopy(installed_.string(), (installed_ / ".").string(),
                                             "Orders.xlsx");
  EXPECT_EQ(path, (installed_ / "Orders.xlsx").string());
  EXPECT_EQ(Read(path), std::string("PK\x03\x04\x00orders", 11));
}

TEST_F(SampleCopiesTest, FailuresNameTheFileAndKeepWhatWasThere) {
  // An installed sample gone since the folder was listed.
  try {
    Refresh("Gone.xlsx");
    FAIL() << "no error for a missing sample";
  } catch (const SampleCopyError& e) {
    EXPECT_NE(std::string(e.what()).find("Gone.xlsx"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(fs::exists(copies_ / "Gone.xlsx"));

  // A folder where the copy would go: it stays, and no half-written file is left beside it.
  fs::create_directories(copies_ / "Orders.xlsx");
  Write(copies_ / "Orders.xlsx" / "inside", "kept");
  EXPECT_THROW(Refresh("Orders.xlsx"), SampleCopyError);
  EXPECT_EQ(Read(copies_ / "Orders.xlsx" / "inside"), "kept");
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(copies_)) ++entries;
  EXPECT_EQ(entries, 1);

  // A file where the folder of copies would be.
  fs::create_directories(root_ / "blocked");
  Write(root_ / "blocked/Samples", "a file");
  try {
    RefreshSampleCopy(installed_.string(), (root_ / "blocked/Samples").string(), "Orders.xlsx");
    FAIL() << "no error for a folder that cannot be made";
  } catch (const SampleCopyError& e) {
    EXPECT_NE(std::string(e.what()).find("blocked/Samples"), std::string::npos) << e.what();
  }
  EXPECT_EQ(Read(root_ / "blocked/Samples"), "a file");

  // No data folder at all: not the root of the file system.
  EXPECT_THROW(RefreshSampleCopy(installed_.string(), "", "Orders.xlsx"), SampleCopyError);
  EXPECT_FALSE(fs::exists("/Orders.xlsx"));
}

}  // namespace
}  // namespace orv::filelist
