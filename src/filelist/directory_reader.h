#pragma once

// The platform's directory listing as the folder walk uses it: entries in listing order (the
// file system's listing sorted as the desktop platform keeps names: NameBefore), each with its kind after following links, and the identity of a folder
// so that a walk can tell a folder it has already been to.

#include <sys/types.h>

#include <compare>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orv::filelist {

// The separator of this platform's paths.
inline constexpr char kSeparator = '/';

// A folder's identity on this machine: the same folder reached by two paths (through a link)
// has one identity.
struct FolderId {
  dev_t device = 0;
  ino_t inode = 0;
  auto operator<=>(const FolderId&) const = default;
};

enum class EntryKind {
  Folder,  // a folder, or a link to one
  File,    // a regular file, or a link to one
  Other,   // anything else: a device, a pipe, a socket, a link that leads nowhere
};

struct DirectoryEntry {
  std::string_view name;
  EntryKind kind = EntryKind::Other;
  FolderId folder;  // of a Folder, when the listing was asked for identities
};

// A folder that exists but cannot be listed (no permission, an input/output error).
class FolderListingError : public std::runtime_error {
 public:
  FolderListingError(const std::string& folder, const std::string& reason)
      : std::runtime_error("Cannot list the folder '" + folder + "': " + reason),
        folder_(folder) {}
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
};

class DirectoryReader {
 public:
  virtual ~DirectoryReader() = default;

  // The identity of the folder at `path` (links followed); none when it is no folder.
  virtual std::optional<FolderId> IdOf(const std::string& path) = 0;

  // Lists `folder` without "." and "..": `opened` once the listing has started, then `visit`
  // for each entry in listing order, with folder identities when `withIds`. A folder that does
  // not exist lists nothing. Throws FolderListingError when the folder cannot be listed; some
  // entries may have been visited before.
  virtual void List(const std::string& folder, bool withIds, const std::function<void()>& opened,
                    const std::function<void(const DirectoryEntry&)>& visit) = 0;
};

// The file system's own listing (opendir/readdir), each folder's names sorted by NameBefore.
DirectoryReader& SystemDirectories();

}  // namespace orv::filelist
