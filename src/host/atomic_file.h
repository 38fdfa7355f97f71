#pragma once

// Replacing a file's contents so that the file is either as it was or completely new.

#include <sys/stat.h>

#include <functional>
#include <string>
#include <string_view>

namespace orv::host {

// The file a workbook was read from, as it was when it was opened: its device, inode, size and
// modification time, and a descriptor held on it. Before a save replaces the file, the name and
// the descriptor are both compared with it, so that a version another program wrote meanwhile
// (renamed over it or rewritten in place) is never overwritten.
class OpenedFile {
 public:
  OpenedFile() = default;  // nothing noted: every file passes
  // Notes `path` (the file a symbolic link names). A file that cannot be opened notes nothing;
  // reading it then fails on its own.
  explicit OpenedFile(const std::string& path);
  ~OpenedFile();
  OpenedFile(OpenedFile&& other) noexcept;
  OpenedFile& operator=(OpenedFile&& other) noexcept;

  // Why `path` is no longer the file noted; "" while it is (or when nothing was noted).
  std::string Changed(const std::string& path) const;

 private:
  friend class AtomicFile;
  // Takes descriptor `fd` of the file that now has the name, after a save.
  void Adopt(int fd);
  int fd_ = -1;
  struct stat noted_ {};
};

class AtomicFile {
 public:
  // Writes `bytes` to a new file in the folder of `path` (of the file a symbolic link
  // names), flushes it to disk, gives it the original's permissions (and owner and group where
  // the process may) and renames it over the original. A read-only file, folder or file
  // system, a file with other hard links, a file that is no longer `opened` (when given), a
  // full disk or any other failure throws HostError; the original is then untouched and the
  // temporary file removed. After the save `opened` notes the new file. `failAfterBytes` >= 0
  // makes the write fail after that many bytes, as a full disk does (for tests).
  // `beforeRename`, when given, is called once the new file is on disk and before it takes the
  // original's place; what it throws leaves the original and removes the new file.
  // The new file is unnamed (O_TMPFILE) until it is complete where the file system allows,
  // named ".~NAME.orvPID.XXXXXX" only for the moment before the rename (or, elsewhere, from
  // the start). Such files of processes that are gone are removed first.
  static void Replace(const std::string& path, std::string_view bytes, long long failAfterBytes,
                      OpenedFile* opened = nullptr,
                      const std::function<void()>& beforeRename = {});
  // The checks Replace makes before it writes anything, for a caller with work to do first.
  static void CheckReplaceable(const std::string& path, const OpenedFile* opened = nullptr);
  // The reason a save of `needed` bytes into `folder` failed with errno `error`: a full disk
  // or quota says so, with the size needed and the space free.
  static std::string FailureReason(const std::string& what, int error, std::size_t needed,
                                   const std::string& folder);

  // The start of the temporary names this process gives the new file for `name`.
  static std::string TemporaryPrefix(const std::string& name);
  // Whether folder entry `entry` is a temporary file of this program whose process, as
  // `alive` says, is gone.
  static bool IsStaleTemporary(std::string_view entry, const std::function<bool(long)>& alive);
  // Removes the stale temporary files of this program in `folder`.
  static void RemoveStaleTemporaries(const std::string& folder);
};

}  // namespace orv::host
