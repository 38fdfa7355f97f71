#pragma once

// Replacing a file's contents so that the file is either as it was or completely new.

#include <string>
#include <string_view>

namespace orv::host {

class AtomicFile {
 public:
  // Writes `bytes` to a temporary file in the folder of `path` (of the file a symbolic link
  // names), flushes it to disk, gives it the original's permissions and renames it over the
  // original. A read-only file or folder, or any failure, throws HostError; the original is
  // then untouched and the temporary file removed. `failAfterBytes` >= 0 makes the write fail
  // after that many bytes (for tests).
  static void Replace(const std::string& path, std::string_view bytes, long long failAfterBytes);
};

}  // namespace orv::host
