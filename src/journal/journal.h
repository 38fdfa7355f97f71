#pragma once

// The journal of runs: before a run replaces a file it keeps what is needed to give the file
// back exactly as it was, and syncs it to disk. Each run has a folder of its own under the
// journal folder, named by the run's id (its start, "20261209-193801-123", so that names sort
// as runs began):
//   run      the run's manifest: id, time, process, the pickers, output, scope
//   records  each replaced file's record (see record.h), appended as the run goes
//   end      written when the run has been through its list: files and cells changed
//   undo     written by an undo: files restored and refused
// A run killed in the middle leaves its records of the files it replaced, each synced before
// its file was, so undo needs nothing else.

#include <array>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/object_model.h"

namespace orv::journal {

// The journal cannot be written or read; what() says why, for a person.
class JournalError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// How much the journal keeps.
struct Limits {
  bool enabled = true;
  int runs = 20;                                 // the newest runs kept
  std::uint64_t bytes = std::uint64_t{1} << 30;  // and together no more than this
};

// What a run was asked to do, for the manifest.
struct RunDescription {
  std::array<std::string, 5> pickers;
  std::string output;  // "formatted" or "text"
  std::string scope;   // "workbook", "sheet" or "block"
};

// The journal of one run (the SaveJournal of every host instance the run creates). Saves may
// come from several threads at once.
class Journal final : public host::SaveJournal {
 public:
  Journal(std::filesystem::path folder, Limits limits = {});
  ~Journal() override;
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;

  // Starts the run (a run begun before and not ended is left as it is): its folder and manifest,
  // synced. Throws JournalError when they cannot be written; then no save of this run may go ahead.
  // Does nothing with the journal off.
  void BeginRun(const RunDescription& description);
  // Keeps the original of `path` before it becomes `bytes`: the record is written at once and
  // synced on a thread of its own; the answer waits for that sync. Throws host::HostError (the
  // save stops, the file as it was) when the journal cannot be written, and so does the
  // answer when the sync fails; from then on every save of the run is refused. Saves outside a
  // begun run are not journaled (the answer does nothing).
  std::function<void()> BeforeReplace(const std::string& path, std::string_view bytes) override;
  // The run has been through its list: the summary is written and older runs are pruned to the
  // limits. A run that replaced no file leaves nothing behind.
  void EndRun(int cells, int files);

  // The limits for runs begun from now on.
  void SetLimits(const Limits& limits) { limits_ = limits; }
  bool Enabled() const { return limits_.enabled; }
  // A record could not be written: the run should stop.
  bool Broken() const;
  // The run's id once begun.
  const std::string& RunId() const { return id_; }
  const std::filesystem::path& Folder() const { return folder_; }

 private:
  // Leaves the run begun: its records file closed, its folder removed when no file was replaced.
  // Returns how many were.
  int CloseRun();

  std::filesystem::path folder_;
  Limits limits_;
  std::string id_;
  std::filesystem::path runFolder_;
  mutable std::mutex mutex_;
  int records_ = -1;  // the records file's descriptor
  std::uint64_t recordsSize_ = 0;
  int replaced_ = 0;
  std::string broken_;
};

// One run as the journal holds it.
struct RunSummary {
  enum class State { NotUndone, Undone, PartlyUndone };
  std::string id;
  std::string time;  // UTC, "2026-12-09T19:38:01Z"
  int files = 0;     // replaced, as recorded
  int cells = -1;    // changed; -1 when the run did not get to its end
  bool ended = false;
  State state = State::NotUndone;
  std::uint64_t bytes = 0;  // the journal's size for it
};

// The runs in the journal folder, oldest first.
std::vector<RunSummary> ListRuns(const std::filesystem::path& folder);

// Removes the oldest runs beyond the limits; the newest run stays whatever its size, and a run
// still going on in another process is left alone.
void Prune(const std::filesystem::path& folder, const Limits& limits);

enum class UndoResult {
  Restored,         // given back as it was
  WouldRestore,     // a dry run: would be given back
  AlreadyOriginal,  // already as it was before the run (also: the run never replaced it)
  ChangedSince,     // changed since the run: left alone
  Missing,          // removed or moved since the run: nothing done
  Failed,           // the restore failed; the file is as it was before the undo
};

struct FileUndo {
  std::string path;
  UndoResult result = UndoResult::Failed;
  std::string message;  // for a person: why a file was not restored
};

// Gives back every file run `id` replaced, the last replaced first. Throws JournalError when the
// run is not in the journal. With `dryRun` nothing is written.
std::vector<FileUndo> UndoRun(const std::filesystem::path& folder, const std::string& id,
                              bool dryRun);

}  // namespace orv::journal
