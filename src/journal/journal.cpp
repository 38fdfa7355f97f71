#include "journal/journal.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <sstream>
#include <thread>

#include "host/atomic_file.h"
#include "host/package_error.h"
#include "journal/delta.h"
#include "journal/record.h"
#include "journal/sha256.h"

namespace orv::journal {
namespace fs = std::filesystem;

namespace {

constexpr const char* kManifest = "run";
constexpr const char* kRecords = "records";
constexpr const char* kEnd = "end";
constexpr const char* kUndo = "undo";
constexpr std::uint64_t kOwnThreadBytes = std::uint64_t{1} << 20;

std::string Errno() { return std::strerror(errno); }

// Closes a descriptor when it goes.
struct Descriptor {
  explicit Descriptor(int fd) : fd(fd) {}
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int fd;
};

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void SyncFolder(const fs::path& folder) {
  const Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.fd >= 0) ::fsync(dir.fd);
}

// Writes a small file whole and syncs it; throws JournalError.
void WriteSynced(const fs::path& path, std::string_view text) {
  const Descriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (file.fd < 0 || !WriteAll(file.fd, text) || ::fsync(file.fd) != 0) {
    const std::string reason = Errno();
    throw JournalError(path.string() + " cannot be written: " + reason);
  }
}

// A whole file read into memory, or mapped where it is large.
class FileBytes {
 public:
  // Opens `path`; false with errno set when it cannot be read.
  bool Open(const fs::path& path, struct stat* st = nullptr) {
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.fd < 0) return false;
    struct stat own {};
    if (st == nullptr) st = &own;
    if (::fstat(file.fd, st) != 0) return false;
    const auto size = static_cast<std::size_t>(st->st_size);
    if (size == 0) return true;
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file.fd, 0);
    if (mapped == MAP_FAILED) return false;
    map_ = mapped;
    size_ = size;
    return true;
  }
  ~FileBytes() {
    if (map_ != nullptr) ::munmap(map_, size_);
  }
  std::string_view view() const { return {static_cast<const char*>(map_), size_}; }

 private:
  void* map_ = nullptr;
  std::size_t size_ = 0;
};

std::string TextOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The value of "key value" lines of a small file.
std::map<std::string, std::string> Fields(const fs::path& path) {
  std::map<std::string, std::string> fields;
  std::istringstream in(TextOf(path));
  for (std::string line; std::getline(in, line);) {
    const std::size_t space = line.find(' ');
    if (space != std::string::npos) fields[line.substr(0, space)] = line.substr(space + 1);
  }
  return fields;
}

int NumberField(const std::map<std::string, std::string>& fields, const std::string& key,
                int fallback) {
  const auto it = fields.find(key);
  if (it == fields.end()) return fallback;
  try {
    return std::stoi(it->second);
  } catch (const std::exception&) {
    return fallback;
  }
}

std::string FormatTime(std::time_t t, const char* format) {
  std::tm tm{};
  ::gmtime_r(&t, &tm);
  char text[64];
  std::strftime(text, sizeof text, format, &tm);
  return text;
}

std::uint64_t FolderBytes(const fs::path& folder) {
  std::uint64_t total = 0;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    std::error_code sizeError;
    const auto size = entry.file_size(sizeError);
    if (!sizeError) total += size;
  }
  return total;
}

// Calls `visit` with every whole record of a run's records file and its kept bytes.
template <class Visit>
bool EachRecord(const fs::path& runFolder, FileBytes& bytes, Visit visit) {
  if (!bytes.Open(runFolder / kRecords)) return false;
  const std::string_view all = bytes.view();
  std::size_t offset = 0, keptAt = 0;
  while (auto record = ReadRecord(all, offset, keptAt)) {
    visit(*record, all.substr(keptAt, record->keptBytes));
  }
  return true;
}

bool ProcessAlive(int pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

}  // namespace

Journal::Journal(fs::path folder, Limits limits) : folder_(std::move(folder)), limits_(limits) {}

Journal::~Journal() { CloseRun(); }

int Journal::CloseRun() {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (records_ < 0) return 0;
  ::close(records_);
  records_ = -1;
  if (replaced_ == 0) {
    std::error_code ec;
    fs::remove_all(runFolder_, ec);
  }
  return replaced_;
}

void Journal::BeginRun(const RunDescription& d) {
  CloseRun();
  if (!limits_.enabled) return;
  std::error_code ec;
  fs::create_directories(folder_, ec);
  if (ec) {
    throw JournalError("The undo journal folder " + folder_.string() +
                       " cannot be made: " + ec.message());
  }
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  char suffix[8];
  std::snprintf(suffix, sizeof suffix, "-%03d", static_cast<int>(millis));
  const std::string stem = FormatTime(seconds, "%Y%m%d-%H%M%S") + suffix;
  for (int n = 1;; ++n) {
    id_ = n == 1 ? stem : stem + "-" + std::to_string(n);
    runFolder_ = folder_ / id_;
    if (::mkdir(runFolder_.c_str(), 0700) == 0) break;
    if (errno != EEXIST) {
      const std::string reason = Errno();
      throw JournalError("The undo journal folder " + folder_.string() +
                         " cannot be written: " + reason);
    }
  }
  std::string manifest = "run " + id_ + "\n";
  manifest += "time " + FormatTime(seconds, "%Y-%m-%dT%H:%M:%SZ") + "\n";
  manifest += "pid " + std::to_string(::getpid()) + "\n";
  for (std::size_t i = 0; i < d.pickers.size(); ++i)
    manifest += "picker" + std::to_string(i + 1) + " " + EscapeLine(d.pickers[i]) + "\n";
  manifest += "output " + d.output + "\n";
  manifest += "scope " + d.scope + "\n";
  try {
    WriteSynced(runFolder_ / kManifest, manifest);
    records_ = ::open((runFolder_ / kRecords).c_str(),
                      O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
    if (records_ < 0 || ::fsync(records_) != 0) {
      const std::string reason = Errno();
      throw JournalError((runFolder_ / kRecords).string() + " cannot be written: " + reason);
    }
  } catch (const JournalError&) {
    if (records_ >= 0) ::close(records_);
    records_ = -1;
    fs::remove_all(runFolder_, ec);
    throw;
  }
  SyncFolder(runFolder_);
  SyncFolder(folder_);
  recordsSize_ = 0;
  replaced_ = 0;
  broken_.clear();
}

std::function<void()> Journal::BeforeReplace(const std::string& path, std::string_view bytes) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (records_ < 0) return [] {};
    if (!broken_.empty())
      throw host::SaveError(path, "The undo journal cannot be written (" + broken_ + ").");
  }
  FileRecord record;
  // Undo may come from another working folder.
  std::error_code absoluteError;
  record.path = fs::absolute(path, absoluteError).string();
  if (absoluteError) record.path = path;
  struct stat st {};
  FileBytes original;
  if (!original.Open(path, &st)) {
    const std::string reason = Errno();
    throw host::SaveError(path, "It cannot be read for the undo journal (" + reason + ").");
  }
  record.size = static_cast<std::uint64_t>(st.st_size);
  record.mtimeSeconds = st.st_mtim.tv_sec;
  record.mtimeNanoseconds = st.st_mtim.tv_nsec;
  // A large file is described on a thread of its own while this one takes the digests.
  Delta delta;
  std::thread describe;
  std::exception_ptr failure;
  if (record.size + bytes.size() >= kOwnThreadBytes) {
    describe = std::thread([&] {
      try {
        delta = Describe(original.view(), bytes);
      } catch (...) {
        failure = std::current_exception();
      }
    });
  } else {
    delta = Describe(original.view(), bytes);
  }
  try {
    record.originalSha256 = Sha256(original.view());
    record.writtenSha256 = Sha256(bytes);
  } catch (...) {
    if (describe.joinable()) describe.join();
    throw;
  }
  record.writtenSize = bytes.size();
  if (describe.joinable()) describe.join();
  if (failure) std::rethrow_exception(failure);
  record.segments = std::move(delta.segments);
  record.keptBytes = delta.kept.size();
  const std::string text = RecordText(record);

  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!broken_.empty())
      throw host::SaveError(path, "The undo journal cannot be written (" + broken_ + ").");
    if (!WriteAll(records_, text) || !WriteAll(records_, delta.kept)) {
      broken_ = Errno() + std::string(", in ") + (runFolder_ / kRecords).string();
      // A part-written record is cut off, so that the records before it read as they were.
      if (::ftruncate(records_, static_cast<off_t>(recordsSize_)) == 0) ::fdatasync(records_);
      throw host::SaveError(path, "The undo journal cannot be written (" + broken_ + ").");
    }
    recordsSize_ += text.size() + delta.kept.size();
    ++replaced_;
  }
  // Synced outside the lock, while the save writes its new file to disk: saves on other
  // threads write their records meanwhile, and one sync may carry several. The records file
  // stays open until the run ends, after every save has waited for its sync.
  const int records = records_;
  std::shared_future<int> synced =
      std::async(std::launch::async, [records] { return ::fdatasync(records) == 0 ? 0 : errno; })
          .share();
  return [this, path, synced] {
    const int error = synced.get();
    if (error == 0) return;
    const std::lock_guard<std::mutex> lock(mutex_);
    broken_ = std::string(std::strerror(error)) + ", in " + (runFolder_ / kRecords).string();
    throw host::SaveError(path, "The undo journal cannot be written (" + broken_ + ").");
  };
}

bool Journal::Broken() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return !broken_.empty();
}

void Journal::EndRun(int cells, int files) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (records_ < 0) return;
  }
  if (CloseRun() == 0) return;
  try {
    WriteSynced(runFolder_ / kEnd,
                "files " + std::to_string(files) + "\ncells " + std::to_string(cells) + "\n");
  } catch (const JournalError&) {
    // The records are what undo needs; the summary only completes the listing.
  }
  Prune(folder_, limits_);
}

namespace {

// Every run folder, also those of runs that replaced no file yet.
std::vector<RunSummary> AllRuns(const fs::path& folder) {
  std::vector<RunSummary> runs;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (!entry.is_directory() || !fs::exists(entry.path() / kManifest)) continue;
    const auto manifest = Fields(entry.path() / kManifest);
    RunSummary run;
    run.id = entry.path().filename().string();
    if (const auto it = manifest.find("time"); it != manifest.end()) run.time = it->second;
    FileBytes bytes;
    EachRecord(entry.path(), bytes, [&](const FileRecord&, std::string_view) { ++run.files; });
    if (fs::exists(entry.path() / kEnd)) {
      run.ended = true;
      run.cells = NumberField(Fields(entry.path() / kEnd), "cells", -1);
    }
    if (fs::exists(entry.path() / kUndo)) {
      run.state = NumberField(Fields(entry.path() / kUndo), "refused", 0) == 0
                      ? RunSummary::State::Undone
                      : RunSummary::State::PartlyUndone;
    }
    run.bytes = FolderBytes(entry.path());
    runs.push_back(std::move(run));
  }
  std::sort(runs.begin(), runs.end(),
            [](const RunSummary& a, const RunSummary& b) { return a.id < b.id; });
  return runs;
}

// A run not ended whose process (another than this one) still runs.
bool GoingOnElsewhere(const fs::path& folder, const RunSummary& run) {
  if (run.ended) return false;
  const int pid = NumberField(Fields(folder / run.id / kManifest), "pid", 0);
  return pid != ::getpid() && ProcessAlive(pid);
}

}  // namespace

std::vector<RunSummary> ListRuns(const fs::path& folder) {
  std::vector<RunSummary> runs = AllRuns(folder);
  // A run that replaced no file (one killed before its first save) has nothing to undo.
  std::erase_if(runs, [](const RunSummary& r) { return r.files == 0; });
  return runs;
}

void Prune(const fs::path& folder, const Limits& limits) {
  std::vector<RunSummary> runs = AllRuns(folder);
  int kept = 0;
  std::uint64_t total = 0;
  for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
    if (GoingOnElsewhere(folder, *it)) continue;
    std::error_code ec;
    if (it->files == 0) {
      fs::remove_all(folder / it->id, ec);
      continue;
    }
    const bool fits = kept == 0 || (kept < limits.runs && total + it->bytes <= limits.bytes);
    if (fits) {
      ++kept;
      total += it->bytes;
      continue;
    }
    fs::remove_all(folder / it->id, ec);
  }
}

namespace {

FileUndo UndoFile(const FileRecord& record, std::string_view kept, bool dryRun) {
  FileUndo result;
  result.path = record.path;
  FileBytes current;
  struct stat st {};
  if (!current.Open(record.path, &st)) {
    if (errno == ENOENT || errno == ENOTDIR) {
      result.result = UndoResult::Missing;
      result.message = "It is no longer there (removed or moved since the run); nothing was done.";
    } else {
      result.message = "It cannot be read (" + Errno() + ").";
    }
    return result;
  }
  const std::string digest = Sha256(current.view());
  if (digest == record.originalSha256) {
    result.result = UndoResult::AlreadyOriginal;
    return result;
  }
  if (digest != record.writtenSha256 || current.view().size() != record.writtenSize) {
    result.result = UndoResult::ChangedSince;
    result.message =
        "It has changed since the run (it is not the file the run wrote); it was left as it is.";
    return result;
  }
  std::string original;
  if (!Rebuild(record.segments, kept, current.view(), original) || original.size() != record.size ||
      Sha256(original) != record.originalSha256) {
    result.message = "The undo journal's copy of it is damaged; it was left as it is.";
    return result;
  }
  if (dryRun) {
    result.result = UndoResult::WouldRestore;
    return result;
  }
  try {
    host::AtomicFile::Replace(record.path, original, -1);
  } catch (const host::HostError& e) {
    result.message = e.what();
    return result;
  }
  // The file is the user's again, with the time it last changed at their hands.
  struct timespec times[2];
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(record.mtimeSeconds);
  times[1].tv_nsec = static_cast<long>(record.mtimeNanoseconds);
  ::utimensat(AT_FDCWD, record.path.c_str(), times, 0);
  result.result = UndoResult::Restored;
  return result;
}

}  // namespace

std::vector<FileUndo> UndoRun(const fs::path& folder, const std::string& id, bool dryRun) {
  const fs::path runFolder = folder / id;
  if (id.empty() || id.find('/') != std::string::npos || !fs::exists(runFolder / kManifest))
    throw JournalError("There is no run " + id + " in the undo journal.");
  FileBytes bytes;
  std::vector<std::pair<FileRecord, std::string_view>> records;
  if (!EachRecord(runFolder, bytes, [&](const FileRecord& r, std::string_view kept) {
        records.emplace_back(r, kept);
      })) {
    throw JournalError("The records of run " + id + " cannot be read: " + Errno());
  }
  std::vector<FileUndo> results;
  for (auto it = records.rbegin(); it != records.rend(); ++it)
    results.push_back(UndoFile(it->first, it->second, dryRun));
  std::reverse(results.begin(), results.end());
  if (!dryRun) {
    int restored = 0, refused = 0;
    for (const FileUndo& r : results) {
      if (r.result == UndoResult::Restored || r.result == UndoResult::AlreadyOriginal) {
        ++restored;
      } else {
        ++refused;
      }
    }
    try {
      WriteSynced(runFolder / kUndo, "restored " + std::to_string(restored) + "\nrefused " +
                                         std::to_string(refused) + "\n");
    } catch (const JournalError&) {
      // The files are back; only the listing will not say so.
    }
  }
  return results;
}

}  // namespace orv::journal
