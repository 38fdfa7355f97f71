// A batch run journaled, then undone: through the batch run and the built-in host on the
// samples and real-world workbooks, with files edited, removed and a journal without room.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "batch/batch_fakes.h"
#include "batch/batch_run.h"
#include "batch/builtin_host.h"
#include "common/test_folder.h"
#include "journal/journal.h"
#include "journal/sha256.h"

namespace orv::journal {
namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class BatchUndo : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = orv::testing::FreshTestFolder("orv-batch-undo", {"books", "registry"});
    journalFolder_ = root_ / "journal";
  }
  void TearDown() override {
    if (mounted_) ::umount2(journalFolder_.c_str(), MNT_DETACH);
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // Copies a workbook into the run's folder and lists it; remembers its digest.
  std::string Add(const fs::path& from, const std::string& name = {}) {
    const fs::path to = root_ / "books" / (name.empty() ? from.filename().string() : name);
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    files_.Append(to.string());
    before_[to.string()] = Sha256(Bytes(to));
    return to.string();
  }

  // The batch run of the listed files, journaled.
  void Run(Journal& journal, batch::RunProgress* progress = nullptr) {
    host::HostOptions options{numfmt::Locale::EnglishUS(), nullptr};
    options.journal = &journal;
    batch::BuiltinHostProvider hosts(options, batch::InstanceRegistry(root_ / "registry"));
    batch::BatchRun(files_, choices_, hosts, prompts_, pointer_, progress)
        .WithJournal(&journal)
        .Run();
  }

  std::vector<std::string> Changed() const {
    std::vector<std::string> out;
    for (const auto& [path, digest] : before_)
      if (Sha256(Bytes(path)) != digest) out.push_back(path);
    return out;
  }

  fs::path root_;
  fs::path journalFolder_;
  bool mounted_ = false;
  filelist::FileList files_;
  ::orv::testing::WindowChoices choices_;
  ::orv::testing::ScriptedPrompts prompts_;
  ::orv::testing::PointerLog pointer_;
  std::map<std::string, std::string> before_;
};

const std::vector<std::string> kWorkbooks = {
    "regular/opx-formats.xlsx", "regular/lo-macro.xlsm",    "regular/lo-1904.xlsx",
    "regular/opx-1904.xlsx",    "realworld/rw-dates.xlsx",  "realworld/rw-features.xlsx",
    "realworld/xl-shaped.xlsx", "realworld/rw-quirks.xlsx", "realworld/lo-multi.xlsx",
};

TEST_F(BatchUndo, EverySampleAndRealWorkbookComesBackByteForByte) {
  for (const auto& entry : fs::directory_iterator(fs::path(ORV_FIXTURES_DIR) / "../../samples"))
    Add(entry.path());
  for (const std::string& f : kWorkbooks) Add(fs::path(ORV_FIXTURES_DIR) / f);
  const std::string locked = Add(fs::path(ORV_FIXTURES_DIR) / kWorkbooks[0], "kept-mode.xlsx");
  ::chmod(locked.c_str(), 0640);
  const fs::path dated = root_ / "books" / "rw-dates.xlsx";
  const auto lastChanged = fs::last_write_time(dated) - std::chrono::hours(24 * 400);
  fs::last_write_time(dated, lastChanged);
  choices_.pickers = {"mm", "-", "dd", "-", "yy"};
  Journal journal(journalFolder_);
  Run(journal);
  ASSERT_EQ(prompts_.Texts().back(), "Done.");
  const std::vector<std::string> changed = Changed();
  EXPECT_GE(changed.size(), before_.size() - 1) << "the run changed the workbooks";

  const std::vector<RunSummary> runs = ListRuns(journalFolder_);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].files, static_cast<int>(changed.size()));
  EXPECT_GT(runs[0].cells, 0);
  std::uint64_t total = 0;
  for (const auto& [path, digest] : before_) total += fs::file_size(path);
  EXPECT_LT(runs[0].bytes, total) << "untouched entries are referred to, not copied";

  for (const FileUndo& r : UndoRun(journalFolder_, runs[0].id, true))
    EXPECT_EQ(r.result, UndoResult::WouldRestore) << r.path;
  EXPECT_EQ(Changed(), changed) << "a dry run writes nothing";
  for (const FileUndo& r : UndoRun(journalFolder_, runs[0].id, false))
    EXPECT_EQ(r.result, UndoResult::Restored) << r.path << ": " << r.message;
  EXPECT_TRUE(Changed().empty());
  struct stat st {};
  ASSERT_EQ(::stat(locked.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u) << "permissions kept";
  EXPECT_EQ(fs::last_write_time(dated), lastChanged)
      << "the time it last changed is the user's again";
  EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "books"), fs::directory_iterator()),
            static_cast<long>(before_.size()))
      << "no leftovers beside the workbooks";
  EXPECT_EQ(ListRuns(journalFolder_)[0].state, RunSummary::State::Undone);
  // Again: nothing left to do, nothing refused.
  for (const FileUndo& r : UndoRun(journalFolder_, runs[0].id, false))
    EXPECT_EQ(r.result, UndoResult::AlreadyOriginal) << r.path;
}

// Stops the run after its first file.
class StopAfterFirst : public batch::RunProgress {
 public:
  void Working(int, int, std::string_view) override {}
  void Finished(int, int, int) override {}
  bool StopAfterFile() override { return true; }
};

TEST_F(BatchUndo, AStoppedRunIsRecordedAndUndoneLikeAnyOther) {
  const std::string first = Add(fs::path(ORV_FIXTURES_DIR) / "regular/opx-formats.xlsx");
  Add(fs::path(ORV_FIXTURES_DIR) / "realworld/rw-dates.xlsx");
  Journal journal(journalFolder_);
  StopAfterFirst stop;
  Run(journal, &stop);
  EXPECT_EQ(Changed(), std::vector<std::string>{first}) << "the file after the stop is untouched";
  const std::vector<RunSummary> runs = ListRuns(journalFolder_);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].files, 1);
  EXPECT_GT(runs[0].cells, 0) << "ended, not taken for a killed run";
  for (const FileUndo& r : UndoRun(journalFolder_, runs[0].id, false))
    EXPECT_EQ(r.result, UndoResult::Restored) << r.path;
  EXPECT_TRUE(Changed().empty());
}

TEST_F(BatchUndo, AFileEditedSinceOrRemovedIsLeftAndTheOthersComeBack) {
  const std::string edited = Add(fs::path(ORV_FIXTURES_DIR) / "regular/opx-formats.xlsx");
  const std::string removed = Add(fs::path(ORV_FIXTURES_DIR) / "realworld/rw-dates.xlsx");
  const std::string plain = Add(fs::path(ORV_FIXTURES_DIR) / "regular/lo-1904.xlsx");
  Journal journal(journalFolder_);
  Run(journal);
  ASSERT_EQ(Changed().size(), 3u);
  const std::string script =
      "import openpyxl, sys\n"
      "b = openpyxl.load_workbook(sys.argv[1])\n"
      "b.worksheets[0]['A1'] = 'edited after the run'\n"
      "b.save(sys.argv[1])\n";
  std::ofstream(root_ / "edit.py") << script;
  ASSERT_EQ(
      std::system(
          ("/usr/bin/python3 '" + (root_ / "edit.py").string() + "' '" + edited + "'").c_str()),
      0);
  const std::string editedBytes = Bytes(edited);
  fs::rename(removed, root_ / "moved.xlsx");

  const std::vector<FileUndo> results =
      UndoRun(journalFolder_, ListRuns(journalFolder_)[0].id, false);
  std::map<std::string, UndoResult> by;
  for (const FileUndo& r : results) by[r.path] = r.result;
  EXPECT_EQ(by[edited], UndoResult::ChangedSince);
  EXPECT_EQ(by[removed], UndoResult::Missing);
  EXPECT_EQ(by[plain], UndoResult::Restored);
  EXPECT_EQ(Bytes(edited), editedBytes) << "the edit is kept";
  EXPECT_FALSE(fs::exists(removed)) << "nothing made in the moved file's place";
  EXPECT_EQ(Sha256(Bytes(plain)), before_[plain]);
  EXPECT_EQ(ListRuns(journalFolder_)[0].state, RunSummary::State::PartlyUndone);
}

TEST_F(BatchUndo, RunsOverTheSameFileAreUndoneNewestFirstOnly) {
  const std::string book = Add(fs::path(ORV_FIXTURES_DIR) / "regular/opx-formats.xlsx");
  Journal journal(journalFolder_);
  choices_.pickers = {"yyyy", "-", "mm", "-", "dd"};
  Run(journal);
  const std::string afterFirst = Bytes(book);
  choices_.pickers = {"dd", "/", "mm", "/", "yy"};
  Run(journal);
  const std::vector<RunSummary> runs = ListRuns(journalFolder_);
  ASSERT_EQ(runs.size(), 2u);
  // The older run wrote a file the newer one has replaced since.
  EXPECT_EQ(UndoRun(journalFolder_, runs[0].id, false).at(0).result, UndoResult::ChangedSince);
  EXPECT_EQ(UndoRun(journalFolder_, runs[1].id, false).at(0).result, UndoResult::Restored);
  EXPECT_EQ(Bytes(book), afterFirst);
  EXPECT_EQ(UndoRun(journalFolder_, runs[0].id, false).at(0).result, UndoResult::Restored);
  EXPECT_TRUE(Changed().empty());
}

TEST_F(BatchUndo, AJournalWithoutRoomStopsTheRunBeforeAnyFileChanges) {
  fs::create_directories(journalFolder_);
  if (::mount("tmpfs", journalFolder_.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "a tmpfs cannot be mounted here: " << std::strerror(errno);
  mounted_ = true;
  for (int i = 0; i < 3; ++i)
    Add(fs::path(ORV_FIXTURES_DIR) / "realworld/rw-features.xlsx",
        "book" + std::to_string(i) + ".xlsx");
  // Room for the run's manifest, not for a file's record.
  {
    std::ofstream fill(journalFolder_ / "fill", std::ios::binary);
    fill << std::string(60 << 10, 'x');
  }
  Journal journal(journalFolder_);
  Run(journal);
  EXPECT_TRUE(Changed().empty());
  const std::vector<std::string> texts = prompts_.Texts();
  ASSERT_FALSE(texts.empty());
  EXPECT_NE(texts.back(), "Done.");
  EXPECT_NE(texts.front().find("undo journal cannot be written"), std::string::npos)
      << texts.front();
  EXPECT_EQ(texts.size(), 1u) << "one report: the run stops at the first file";

  // Quite full: the run does not even start.
  fs::remove(journalFolder_ / "fill");
  std::ofstream(journalFolder_ / "fill", std::ios::binary) << std::string(64 << 10, 'x');
  prompts_.shown.clear();
  Run(journal);
  EXPECT_TRUE(Changed().empty());
  ASSERT_EQ(prompts_.Texts().size(), 1u);
  EXPECT_EQ(prompts_.shown[0].title, "Application Error");
}

TEST_F(BatchUndo, PruningKeepsTheNewestRunsWithinBothLimits) {
  const std::string book = Add(fs::path(ORV_FIXTURES_DIR) / "regular/opx-formats.xlsx");
  const std::vector<convert::PickerValues> pickers = {{"dd", "-", "mm", "-", "yyyy"},
                                                      {"mm", "/", "dd", "/", "yy"},
                                                      {"yyyy", "-", "mm", "-", "dd"},
                                                      {"d", ".", "m", ".", "yy"},
                                                      {"dd", "/", "mm", "/", "yyyy"}};
  Journal journal(journalFolder_, Limits{true, 3, std::uint64_t{1} << 30});
  std::vector<std::string> ids;
  for (const auto& p : pickers) {
    choices_.pickers = p;
    Run(journal);
    ids.push_back(journal.RunId());
  }
  std::vector<std::string> kept;
  for (const RunSummary& r : ListRuns(journalFolder_)) kept.push_back(r.id);
  EXPECT_EQ(kept, std::vector<std::string>(ids.end() - 3, ids.end()));

  // A size limit below two runs keeps the newest alone.
  journal.SetLimits(Limits{true, 20, ListRuns(journalFolder_).back().bytes + 1});
  choices_.pickers = pickers[0];
  Run(journal);
  ASSERT_EQ(ListRuns(journalFolder_).size(), 1u);
  EXPECT_EQ(ListRuns(journalFolder_)[0].id, journal.RunId());

  Journal off(journalFolder_, Limits{false});
  Run(off);
  EXPECT_EQ(ListRuns(journalFolder_).size(), 1u) << "the journal turned off keeps nothing";
}

}  // namespace
}  // namespace orv::journal
