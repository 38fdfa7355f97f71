#pragma once

// The bytes a new zip package is written into by libzip: one string, grown in place, so the
// package is held in memory once (libzip's own buffer source would be copied out again).

#include <zip.h>

#include <cstdint>
#include <string>

namespace orv::host {

class ZipMemoryTarget {
 public:
  // `expected` bytes are reserved when writing begins.
  explicit ZipMemoryTarget(std::uint64_t expected) : expected_(expected) {}

  // A libzip source writing into this target (which must outlive it); null on failure.
  zip_source_t* Source(zip_error_t* error);
  // The committed package, taken out of the target.
  std::string Take() { return std::move(data_); }

 private:
  static zip_int64_t Callback(void* state, void* data, zip_uint64_t length,
                              zip_source_cmd_t command);
  zip_int64_t Handle(void* data, zip_uint64_t length, zip_source_cmd_t command);

  std::uint64_t expected_;
  std::string data_;     // committed
  std::string writing_;  // between begin and commit
  std::uint64_t writeAt_ = 0;
  std::uint64_t readAt_ = 0;
  zip_error_t error_{};
};

}  // namespace orv::host
