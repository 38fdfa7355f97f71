#include "batch/instance_registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

namespace orv::batch {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kLiveSuffix = ".instance";
constexpr std::string_view kNewSuffix = ".new";

std::system_error SystemError(const std::string& what) {
  return std::system_error(errno, std::generic_category(), what);
}

// The process id a registration file name starts with ("1234-5.instance"); -1 when none.
long OwnerOf(const std::string& name) {
  char* end = nullptr;
  const long pid = std::strtol(name.c_str(), &end, 10);
  return (end != name.c_str() && *end == '-') ? pid : -1;
}

bool EndsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

std::string ReadAll(int fd) {
  std::string out;
  char buffer[256];
  ssize_t n = 0;
  while ((n = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(out.size()))) > 0) {
    out.append(buffer, static_cast<size_t>(n));
  }
  return out;
}

}  // namespace

InstanceRegistry::Registration::~Registration() {
  // Removed while still locked, so no look in between can take the file for a crashed one.
  ::unlink(file_.c_str());
  ::close(fd_);
}

fs::path InstanceRegistry::DefaultFolder() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
      runtime != nullptr && *runtime != '\0') {
    return fs::path(runtime) / "orvandel" / "instances";
  }
  const char* home = std::getenv("HOME");
  return fs::path(home != nullptr ? home : "/tmp") / ".cache" / "orvandel" / "instances";
}

InstanceRegistry::InstanceRegistry(fs::path folder) : folder_(std::move(folder)) {}

std::unique_ptr<InstanceRegistry::Registration> InstanceRegistry::Register(
    std::string_view name) const {
  static std::atomic<unsigned> sequence{0};
  std::error_code ec;
  fs::create_directories(folder_, ec);
  if (ec) throw std::system_error(ec, "cannot create " + folder_.string());
  fs::permissions(folder_, fs::perms::owner_all, ec);

  const std::string stem = std::to_string(::getpid()) + "-" + std::to_string(sequence++);
  const fs::path fresh = folder_ / (stem + std::string(kNewSuffix));
  const fs::path live = folder_ / (stem + std::string(kLiveSuffix));
  const int fd = ::open(fresh.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) throw SystemError("cannot create " + fresh.string());
  // Locked before it gets the name others look for, so a look never finds it unlocked.
  if (::flock(fd, LOCK_EX) != 0 ||
      ::write(fd, name.data(), name.size()) != static_cast<ssize_t>(name.size()) ||
      ::rename(fresh.c_str(), live.c_str()) != 0) {
    const std::system_error error = SystemError("cannot register in " + folder_.string());
    ::unlink(fresh.c_str());
    ::close(fd);
    throw error;
  }
  return std::make_unique<Registration>(live, fd);
}

std::optional<std::string> InstanceRegistry::FindOther() const {
  std::error_code ec;
  std::vector<fs::path> files;
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (EndsWith(name, kLiveSuffix) && OwnerOf(name) != static_cast<long>(::getpid())) {
      files.push_back(it->path());
    }
  }
  std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
    std::error_code ignored;
    return fs::last_write_time(a, ignored) < fs::last_write_time(b, ignored);
  });

  std::optional<std::string> found;
  for (const fs::path& file : files) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;  // ended between the listing and now
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      ::unlink(file.c_str());  // nobody holds it: its process is gone
    } else if (!found) {
      found = ReadAll(fd);
    }
    ::close(fd);
  }
  return found;
}

}  // namespace orv::batch
