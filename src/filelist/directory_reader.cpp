#include "filelist/directory_reader.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "filelist/name_order.h"

namespace orv::filelist {
namespace {

class DirCloser {
 public:
  explicit DirCloser(DIR* dir) : dir_(dir) {}
  ~DirCloser() { ::closedir(dir_); }
  DirCloser(const DirCloser&) = delete;
  DirCloser& operator=(const DirCloser&) = delete;

 private:
  DIR* dir_;
};

EntryKind KindOf(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return EntryKind::Folder;
  if (S_ISREG(st.st_mode)) return EntryKind::File;
  return EntryKind::Other;
}

class SystemReader final : public DirectoryReader {
 public:
  std::optional<FolderId> IdOf(const std::string& path) override {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
    return FolderId{st.st_dev, st.st_ino};
  }

  void List(const std::string& folder, bool withIds, const std::function<void()>& opened,
            const std::function<void(const DirectoryEntry&)>& visit) override {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
      if (errno == ENOENT || errno == ENOTDIR) return;
      throw FolderListingError(folder, std::strerror(errno));
    }
    DirCloser closer(dir);
    const int fd = ::dirfd(dir);
    opened();
    // The names are handed on in name order, the way the desktop platform's file system keeps
    // a folder; readdir's own order here is the hashing's, which reads as random.
    struct Named {
      std::string name;
      EntryKind kind;
      FolderId folder;
    };
    std::vector<Named> entries;
    for (;;) {
      errno = 0;
      const dirent* d = ::readdir(dir);
      if (d == nullptr) {
        if (errno != 0) throw FolderListingError(folder, std::strerror(errno));
        break;
      }
      const char* name = d->d_name;
      if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
      DirectoryEntry entry;
      entry.name = name;
      // The entry's own type saves a status call for everything but links, unknown types and
      // folders whose identity is wanted.
      const bool needStat = d->d_type == DT_LNK || d->d_type == DT_UNKNOWN ||
                            (withIds && d->d_type == DT_DIR);
      if (needStat) {
        struct stat st {};
        if (::fstatat(fd, name, &st, 0) == 0) {
          entry.kind = KindOf(st);
          entry.folder = FolderId{st.st_dev, st.st_ino};
        }
      } else if (d->d_type == DT_DIR) {
        entry.kind = EntryKind::Folder;
      } else if (d->d_type == DT_REG) {
        entry.kind = EntryKind::File;
      }
      entries.push_back({name, entry.kind, entry.folder});
    }
    std::sort(entries.begin(), entries.end(),
              [](const Named& a, const Named& b) { return NameBefore(a.name, b.name); });
    for (const Named& named : entries) visit(DirectoryEntry{named.name, named.kind, named.folder});
  }
};

}  // namespace

DirectoryReader& SystemDirectories() {
  static SystemReader reader;
  return reader;
}

}  // namespace orv::filelist
