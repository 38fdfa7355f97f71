#include "host/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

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

}  // namespace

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

void AtomicFile::Replace(const std::string& path, std::string_view bytes,
                         long long failAfterBytes) {
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
  if (!real) throw SaveError(path, Reason("The file can no longer be found"));
  const std::string target = real.get();
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0)
    throw SaveError(path, Reason("The file can no longer be found"));
  if (!Writable(target, st)) throw SaveError(path, "The file is read-only.");
  const std::size_t slash = target.rfind('/');
  const std::string folder = slash == 0 ? "/" : target.substr(0, slash);
  struct stat folderStat {};
  if (::stat(folder.c_str(), &folderStat) != 0 || !Writable(folder, folderStat)) {
    throw SaveError(path, "Its folder is read-only.");
  }
  RemoveStaleTemporaries(folder);
  // The new file is made unnamed where the file system can (O_TMPFILE), so that a save killed
  // while writing leaves nothing; it gets a name only just before it replaces the original.
  // Elsewhere it is a named temporary file from the start.
  std::string temp = folder + "/" + TemporaryPrefix(target.substr(slash + 1)) + "XXXXXX";
  bool unnamed = true;
  int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) {
    unnamed = false;
    fd = ::mkstemp(temp.data());
  }
  if (fd < 0) throw SaveError(path, Reason("A file cannot be created in its folder"));
  const auto fail = [&](const std::string& reason) {
    ::close(fd);
    if (!unnamed) ::unlink(temp.c_str());
    throw SaveError(path, reason);
  };
  std::size_t done = 0;
  while (done < bytes.size()) {
    std::size_t chunk = std::min<std::size_t>(bytes.size() - done, std::size_t{1} << 20);
    if (failAfterBytes >= 0 && done + chunk > static_cast<std::size_t>(failAfterBytes)) {
      chunk = static_cast<std::size_t>(failAfterBytes) -
              std::min(done, static_cast<std::size_t>(failAfterBytes));
      if (chunk == 0) {
        errno = ENOSPC;
        fail(Reason("Writing the new file failed"));
      }
    }
    const ssize_t n = ::write(fd, bytes.data() + done, chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(Reason("Writing the new file failed"));
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fchmod(fd, st.st_mode & 07777) != 0) fail(Reason("The file's permissions cannot be kept"));
  // Ownership follows when the process may give it; otherwise the saver owns the new file.
  [[maybe_unused]] const int owned = ::fchown(fd, st.st_uid, st.st_gid);
  if (::fsync(fd) != 0) fail(Reason("Flushing the new file to disk failed"));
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
    if (!linked) fail(Reason("The new file cannot be given a name in its folder"));
    unnamed = false;
  }
  if (::close(fd) != 0) {
    ::unlink(temp.c_str());
    throw SaveError(path, Reason("Closing the new file failed"));
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    const std::string reason = Reason("The new file cannot replace the old one");
    ::unlink(temp.c_str());
    throw SaveError(path, reason);
  }
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

}  // namespace orv::host
