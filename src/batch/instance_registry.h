#pragma once

// Per-user registrations of live built-in host instances, so that one copy of the program can
// tell that another is in the middle of a run. An instance is a file in the registry folder,
// locked for as long as the instance lives; the lock dies with its process, so a file whose
// lock can be taken was left by a crash and is removed by the next look.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace orv::batch {

class InstanceRegistry {
 public:
  // The registration of one instance; ends (file removed) when destroyed.
  class Registration {
   public:
    Registration(std::filesystem::path file, int fd) : file_(std::move(file)), fd_(fd) {}
    ~Registration();
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;
    const std::filesystem::path& file() const { return file_; }

   private:
    std::filesystem::path file_;
    int fd_;
  };

  // $XDG_RUNTIME_DIR/orvandel/instances, or ~/.cache/orvandel/instances without one.
  static std::filesystem::path DefaultFolder();

  explicit InstanceRegistry(std::filesystem::path folder = DefaultFolder());

  // Registers a live instance whose default property reads `name`; throws std::system_error
  // when the folder cannot be written.
  std::unique_ptr<Registration> Register(std::string_view name) const;

  // The default-property text of a live instance registered by another process, the oldest
  // first; nothing when there is none. Files left by crashed processes are removed on the way.
  std::optional<std::string> FindOther() const;

  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
};

}  // namespace orv::batch
