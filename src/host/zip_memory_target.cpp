#include "host/zip_memory_target.h"

#include <algorithm>
#include <cstring>

namespace orv::host {

zip_source_t* ZipMemoryTarget::Source(zip_error_t* error) {
  zip_error_init(&error_);
  return zip_source_function_create(&ZipMemoryTarget::Callback, this, error);
}

zip_int64_t ZipMemoryTarget::Callback(void* state, void* data, zip_uint64_t length,
                                      zip_source_cmd_t command) {
  return static_cast<ZipMemoryTarget*>(state)->Handle(data, length, command);
}

zip_int64_t ZipMemoryTarget::Handle(void* data, zip_uint64_t length, zip_source_cmd_t command) {
  switch (command) {
    case ZIP_SOURCE_SUPPORTS:
      return ZIP_SOURCE_SUPPORTS_WRITABLE;
    case ZIP_SOURCE_STAT: {
      auto* st = static_cast<zip_stat_t*>(data);
      zip_stat_init(st);
      st->size = data_.size();
      st->valid |= ZIP_STAT_SIZE;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&error_, data, length);
    case ZIP_SOURCE_OPEN:
      readAt_ = 0;
      return 0;
    case ZIP_SOURCE_READ: {
      const std::uint64_t n = std::min<std::uint64_t>(length, data_.size() - readAt_);
      std::memcpy(data, data_.data() + readAt_, n);
      readAt_ += n;
      return static_cast<zip_int64_t>(n);
    }
    case ZIP_SOURCE_SEEK: {
      const zip_int64_t at =
          zip_source_seek_compute_offset(readAt_, data_.size(), data, length, &error_);
      if (at < 0) return -1;
      readAt_ = static_cast<std::uint64_t>(at);
      return 0;
    }
    case ZIP_SOURCE_TELL:
      return static_cast<zip_int64_t>(readAt_);
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:
      return 0;
    case ZIP_SOURCE_BEGIN_WRITE:
      writing_.clear();
      writing_.reserve(expected_);
      writeAt_ = 0;
      return 0;
    case ZIP_SOURCE_WRITE: {
      const auto* bytes = static_cast<const char*>(data);
      if (writeAt_ > writing_.size()) writing_.resize(writeAt_, '\0');
      const std::uint64_t over = std::min<std::uint64_t>(length, writing_.size() - writeAt_);
      writing_.replace(writeAt_, over, bytes, over);
      writing_.append(bytes + over, length - over);
      writeAt_ += length;
      return static_cast<zip_int64_t>(length);
    }
    case ZIP_SOURCE_SEEK_WRITE: {
      const zip_int64_t at =
          zip_source_seek_compute_offset(writeAt_, writing_.size(), data, length, &error_);
      if (at < 0) return -1;
      writeAt_ = static_cast<std::uint64_t>(at);
      return 0;
    }
    case ZIP_SOURCE_TELL_WRITE:
      return static_cast<zip_int64_t>(writeAt_);
    case ZIP_SOURCE_COMMIT_WRITE:
      data_ = std::move(writing_);
      writing_ = std::string();
      return 0;
    case ZIP_SOURCE_ROLLBACK_WRITE:
      writing_ = std::string();
      return 0;
    case ZIP_SOURCE_REMOVE:
      data_ = std::string();
      return 0;
    default:
      zip_error_set(&error_, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

}  // namespace orv::host
