#include "filelist/sample_copies.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "filelist/folder_walk.h"

namespace orv::filelist {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const std::string& what, const std::string& reason) {
  throw SampleCopyError(what + ": " + reason);
}

// The whole file, or nothing when it cannot be read.
bool ReadAll(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool SameBytes(const std::string& path, const std::string& bytes) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return false;
  const auto size = fs::file_size(path, ec);
  if (ec || size != bytes.size()) return false;
  std::string existing;
  return ReadAll(path, existing) && existing == bytes;
}

// Writes `bytes` to a new file beside `target` and renames it over `target`. The file is made
// with mode 0666 and the process's umask, as any file the user saves.
void WriteReplacing(const std::string& folder, const std::string& target,
                    const std::string& bytes) {
  static std::atomic<unsigned> serial{0};
  const std::string temp = JoinFolderName(
      folder, ".orvandel-sample-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) Fail("Cannot write the sample copy '" + target + "'", std::strerror(errno));
  const char* at = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, at, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int err = n < 0 ? errno : EIO;
      ::close(fd);
      ::unlink(temp.c_str());
      Fail("Cannot write the sample copy '" + target + "'", std::strerror(err));
    }
    at += n;
    left -= static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    Fail("Cannot write the sample copy '" + target + "'", std::strerror(err));
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    Fail("Cannot write the sample copy '" + target + "'", std::strerror(err));
  }
}

}  // namespace

std::string RefreshSampleCopy(const std::string& installed, const std::string& copies,
                              std::string_view name) {
  const std::string source = JoinFolderName(installed, name);
  if (copies.empty()) Fail("Cannot copy the sample '" + source + "'", "the user has no data folder");
  std::error_code ec;
  if (fs::equivalent(installed, copies, ec) && !ec) return source;

  const std::string target = JoinFolderName(copies, name);
  std::string bytes;
  if (!fs::exists(source, ec)) Fail("Cannot read the sample '" + source + "'", "no such file");
  if (!fs::is_regular_file(source, ec)) Fail("Cannot read the sample '" + source + "'", "not a file");
  if (!ReadAll(source, bytes)) Fail("Cannot read the sample '" + source + "'", std::strerror(errno));
  fs::create_directories(copies, ec);
  if (ec) Fail("Cannot make the folder of sample copies '" + copies + "'", ec.message());
  if (!SameBytes(target, bytes)) WriteReplacing(copies, target, bytes);
  return target;
}

}  // namespace orv::filelist
