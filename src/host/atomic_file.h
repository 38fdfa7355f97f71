#pragma once

// Replacing a file's contents so that the file is either as it was or completely new.

#include <functional>
#include <string>
#include <string_view>

namespace orv::host {

class AtomicFile {
 public:
  // Writes `bytes` to a new file in the folder of `path` (of the file a symbolic link
  // names), flushes it to disk, gives it the original's permissions and renames it over the
  // original. A read-only file or folder, or any failure, throws HostError; the original is
  // then untouched and the temporary file removed. `failAfterBytes` >= 0 makes the write fail
  // after that many bytes (for tests).
  // The new file is unnamed (O_TMPFILE) until it is complete where the file system allows,
  // named ".~NAME.orvPID.XXXXXX" only for the moment before the rename (or, elsewhere, from
  // the start). Such files of processes that are gone are removed first.
  static void Replace(const std::string& path, std::string_view bytes, long long failAfterBytes);

  // The start of the temporary names this process gives the new file for `name`.
  static std::string TemporaryPrefix(const std::string& name);
  // Whether folder entry `entry` is a temporary file of this program whose process, as
  // `alive` says, is gone.
  static bool IsStaleTemporary(std::string_view entry, const std::function<bool(long)>& alive);
  // Removes the stale temporary files of this program in `folder`.
  static void RemoveStaleTemporaries(const std::string& folder);
};

}  // namespace orv::host
