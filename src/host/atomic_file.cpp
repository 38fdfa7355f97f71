#include "host/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "host/package_error.h"

namespace orv::host {

namespace {

std::string Reason(const char* what) {
  return std::string(what) + " (" + std::strerror(errno) + ").";
}

// Without any write permission bit a file or folder counts as read-only, also for an
// administrator whom the system would let write.
bool Writable(const std::string& path, const struct stat& st) {
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && ::access(path.c_str(), W_OK) == 0;
}

// "4.2 MB (4212345 bytes)", or "812 bytes".
std::string Size(std::uint64_t bytes) {
  const std::string exact = std::to_string(bytes) + " bytes";
  if (bytes < 1000) return exact;
  const char* unit = bytes >= 1000000000 ? "GB" : bytes >= 1000000 ? "MB" : "kB";
  const double scale = bytes >= 1000000000 ? 1e9 : bytes >= 1000000 ? 1e6 : 1e3;
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", static_cast<double>(bytes) / scale, unit);
  return std::string(text) + " (" + exact + ")";
}

bool SameContents(const struct stat& a, const struct stat& b) {
  return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Where a save goes: the file a symbolic link names, its state and its folder.
struct Place {
  std::string target;
  std::string folder;
  std::string name;
  struct stat st {};
};

Place Examine(const std::string& path, const OpenedFile* opened) {
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
  if (!real) throw SaveError(path, Reason("The file can no longer be found"));
  Place place;
  place.target = real.get();
  if (::stat(place.target.c_str(), &place.st) != 0)
    throw SaveError(path, Reason("The file can no longer be found"));
  const std::size_t slash = place.target.rfind('/');
  place.folder = slash == 0 ? "/" : place.target.substr(0, slash);
  place.name = place.target.substr(slash + 1);
  struct statvfs volume {};
  if (::statvfs(place.folder.c_str(), &volume) == 0 && (volume.f_flag & ST_RDONLY) != 0) {
    throw SaveError(path, "It is on a read-only file system.");
  }
  if (!S_ISREG(place.st.st_mode)) throw SaveError(path, "It is not a regular file.");
  if (!Writable(place.target, place.st)) throw SaveError(path, "The file is read-only.");
  // The new file would take this name only: the file's other names would keep the old
  // contents, unnoticed. Refused rather than written in place, which is not atomic.
  if (place.st.st_nlink > 1) {
    throw SaveError(path, "It has " + std::to_string(place.st.st_nlink) +
                              " names (hard links to the same file), which a save would part: "
                              "only this name would get the new contents. Copy it to a name "
                              "of its own to convert it.");
  }
  struct stat folderStat {};
  if (::stat(place.folder.c_str(), &folderStat) != 0 || !Writable(place.folder, folderStat)) {
    throw SaveError(path, "Its folder is read-only, and a save writes the new file beside it.");
  }
  if (opened != nullptr) {
    if (const std::string changed = opened->Changed(place.target); !changed.empty())
      throw SaveError(path, changed);
  }
  return place;
}

}  // namespace

OpenedFile::OpenedFile(const std::string& path) {
  // Non-blocking, so that a named pipe in a workbook's place does not hold the run.
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd_ >= 0 && (::fstat(fd_, &noted_) != 0 || !S_ISREG(noted_.st_mode))) {
    ::close(fd_);
    fd_ = -1;
  }
}

OpenedFile::~OpenedFile() {
  if (fd_ >= 0) ::close(fd_);
}

OpenedFile::OpenedFile(OpenedFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), noted_(other.noted_) {}

OpenedFile& OpenedFile::operator=(OpenedFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    noted_ = other.noted_;
  }
  return *this;
}

void OpenedFile::Adopt(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  if (fd_ >= 0 && ::fstat(fd_, &noted_) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

std::string OpenedFile::Changed(const std::string& path) const {
  if (fd_ < 0) return "";
  // The name tells a file put in its place; the descriptor, a file rewritten where it is.
  struct stat now {};
  const char* how = nullptr;
  if (::stat(path.c_str(), &now) != 0) {
    how = "it was removed or renamed";
  } else if (now.st_dev != noted_.st_dev || now.st_ino != noted_.st_ino) {
    how = "another file was put in its place";
  } else if (!SameContents(now, noted_) || ::fstat(fd_, &now) != 0 ||
             !SameContents(now, noted_)) {
    how = "it was written to";
  }
  if (how == nullptr) return "";
  return std::string("It was changed by another program while it was converted (") + how +
         "); that program's version was kept.";
}

std::string AtomicFile::FailureReason(const std::string& what, int error, std::size_t needed,
                                      const std::string& folder) {
  if (error != ENOSPC && error != EDQUOT) return what + " (" + std::strerror(error) + ").";
  std::string free;
  struct statvfs volume {};
  if (::statvfs(folder.c_str(), &volume) == 0) {
    free = ", and " + Size(static_cast<std::uint64_t>(volume.f_bavail) * volume.f_frsize) +
           " are free there";
  }
  return what + ": " + (error == ENOSPC ? "the disk is full" : "the disk quota is used up") +
         " (" + std::strerror(error) + "). The save needed " + Size(needed) +
         " for the new file beside the original" + free + ".";
}

std::string AtomicFile::TemporaryPrefix(const std::string& name) {
  return ".~" + name + ".orv" + std::to_string(::getpid()) + ".";
}

bool AtomicFile::IsStaleTemporary(std::string_view entry, const std::function<bool(long)>& alive) {
  // ".~NAME.orvPID.XXXXXX": six characters from mkstemp after the process id.
  if (entry.rfind(".~", 0) != 0 || entry.size() < 2 + 1 + 4 + 1 + 1 + 6) return false;
  const std::size_t dot = entry.size() - 7;
  if (entry[dot] != '.') return false;
  const std::size_t tag = entry.rfind(".orv", dot - 1);
  if (tag == std::string_view::npos || tag < 3 || tag + 4 >= dot) return false;
  long pid = 0;
  for (std::size_t i = tag + 4; i < dot; ++i) {
    if (entry[i] < '0' || entry[i] > '9' || pid > 100000000) return false;
    pid = pid * 10 + (entry[i] - '0');
  }
  return pid > 0 && !alive(pid);
}

void AtomicFile::RemoveStaleTemporaries(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const auto alive = [](long pid) {
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
  };
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) continue;
    if (IsStaleTemporary(entry->d_name, alive)) ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

void AtomicFile::CheckReplaceable(const std::string& path, const OpenedFile* opened) {
  Examine(path, opened);
}

void AtomicFile::Replace(const std::string& path, std::string_view bytes, long long failAfterBytes,
                         OpenedFile* opened, const std::function<void()>& beforeRename) {
  const Place place = Examine(path, opened);
  const std::string& target = place.target;
  const std::string& folder = place.folder;
  RemoveStaleTemporaries(folder);
  // The new file is made unnamed where the file system can (O_TMPFILE), so that a save killed
  // while writing leaves nothing; it gets a name only just before it replaces the original.
  // Elsewhere (FAT, FUSE, network shares) it is a named temporary file from the start.
  std::string temp = folder + "/" + TemporaryPrefix(place.name) + "XXXXXX";
  bool unnamed = true;
  int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) {
    unnamed = false;
    fd = ::mkstemp(temp.data());
  }
  if (fd < 0) {
    throw SaveError(path, FailureReason("A file cannot be created in its folder", errno,
                                        bytes.size(), folder));
  }
  // Cleans up first, so that the free space named is what is left without the new file.
  const auto fail = [&](const std::string& what) {
    const int error = errno;
    if (fd >= 0) ::close(fd);
    if (!unnamed) ::unlink(temp.c_str());
    throw SaveError(path, FailureReason(what, error, bytes.size(), folder));
  };
  std::size_t done = 0;
  while (done < bytes.size()) {
    std::size_t chunk = std::min<std::size_t>(bytes.size() - done, std::size_t{1} << 20);
    if (failAfterBytes >= 0 && done + chunk > static_cast<std::size_t>(failAfterBytes)) {
      chunk = static_cast<std::size_t>(failAfterBytes) -
              std::min(done, static_cast<std::size_t>(failAfterBytes));
      if (chunk == 0) {
        errno = ENOSPC;
        fail("Writing the new file failed");
      }
    }
    const ssize_t n = ::write(fd, bytes.data() + done, chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("Writing the new file failed");
    }
    done += static_cast<std::size_t>(n);
  }
  // Ownership follows when the process may give it (the group alone when it may give that);
  // otherwise the saver owns the new file. Before the permissions: a change of owner clears
  // set-id bits.
  const struct stat& st = place.st;
  if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
    [[maybe_unused]] const int grouped = ::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
  }
  if (::fchmod(fd, st.st_mode & 07777) != 0) {
    // A file system without permissions (FAT through FUSE) refuses any change but gives
    // every file the same ones: the original's are then kept as they were.
    const int error = errno;
    struct stat made {};
    if (::fstat(fd, &made) != 0 || (made.st_mode & 07777) != (st.st_mode & 07777)) {
      char mode[8];
      std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
      errno = error;
      fail(std::string("The file's permissions (") + mode + ") cannot be kept");
    }
  }
  if (::fsync(fd) != 0) fail("Flushing the new file to disk failed");
  // What must be on disk before the original goes (the undo journal's record) was written to
  // disk while this file was.
  if (beforeRename) {
    try {
      beforeRename();
    } catch (...) {
      ::close(fd);
      if (!unnamed) ::unlink(temp.c_str());
      throw;
    }
  }
  if (unnamed) {
    // linkat cannot replace a file, so the new one is linked under a free temporary name and
    // renamed over the original from there.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    bool linked = false;
    for (int attempt = 0; attempt < 100 && !linked; ++attempt) {
      std::string name = temp;
      const int made = ::mkstemp(name.data());  // reserves a free name
      if (made < 0) break;
      ::close(made);
      ::unlink(name.c_str());
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        temp = name;
        linked = true;
      } else if (errno != EEXIST) {
        break;
      }
    }
    if (!linked) fail("The new file cannot be given a name in its folder");
    unnamed = false;
  }
  struct stat written {};
  if (::fstat(fd, &written) != 0) fail("The new file cannot be examined");
  const int closed = ::close(fd);
  fd = -1;
  if (closed != 0) fail("Closing the new file failed");
  // The new file, held so that the next save of the same workbook can tell its own file.
  int kept = -1;
  if (opened != nullptr) {
    kept = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    struct stat held {};
    if (kept >= 0 && (::fstat(kept, &held) != 0 || held.st_ino != written.st_ino)) {
      ::close(kept);
      kept = -1;
    }
  }
  // Another program may have written the file while this one was saved.
  if (opened != nullptr) {
    if (const std::string changed = opened->Changed(target); !changed.empty()) {
      if (kept >= 0) ::close(kept);
      ::unlink(temp.c_str());
      throw SaveError(path, changed);
    }
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    const int error = errno;
    if (kept >= 0) ::close(kept);
    ::unlink(temp.c_str());
    throw SaveError(path, FailureReason("The new file cannot replace the old one", error,
                                        bytes.size(), folder));
  }
  if (opened != nullptr) opened->Adopt(kept);
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

}  // namespace orv::host
