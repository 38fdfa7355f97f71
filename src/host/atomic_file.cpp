#include "host/atomic_file.h"

#include <fcntl.h>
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
  std::string temp = folder + "/.~" + target.substr(slash + 1) + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) throw SaveError(path, Reason("A file cannot be created in its folder"));
  const auto fail = [&](const std::string& reason) {
    ::close(fd);
    ::unlink(temp.c_str());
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
