#pragma once

// A zip package opened for reading: its entries by part name and their inflated bytes.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/atomic_file.h"

struct zip;
struct zip_file;

namespace orv::host {

class Package {
 public:
  // No part is inflated beyond this size, nor all parts read together beyond it.
  static constexpr std::uint64_t kMaxInflated = std::uint64_t{1} << 30;
  // A part over kRatioFloor bytes that inflates more than this many times its compressed size
  // is refused: deflate cannot reach it with real content.
  static constexpr std::uint64_t kMaxRatio = 1000;
  static constexpr std::uint64_t kRatioFloor = std::uint64_t{16} << 20;

  struct Entry {
    std::string name;         // as stored in the zip
    std::string partName;     // "/xl/workbook.xml": leading slash, forward slashes
    std::uint64_t index = 0;  // in the zip
    bool shadowed = false;    // a later entry of a name already present
  };

  // Opens the zip at `path` read-only; throws HostError naming the file and the reason.
  static std::unique_ptr<Package> Open(const std::string& path);
  ~Package();
  Package(const Package&) = delete;
  Package& operator=(const Package&) = delete;

  const std::string& path() const { return path_; }
  const std::vector<Entry>& entries() const { return entries_; }
  // The entry of part `partName` (case-insensitive, either slash); null when absent.
  const Entry* Find(std::string_view partName) const;
  // The part's bytes; throws HostError when it is missing, too large or damaged.
  std::string Read(std::string_view partName);
  // Reads a part in order, a stretch at a time, within the same limits as Read.
  class Reader {
   public:
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    // The bytes from where the last call ended up to offset `end` (npos: to the end); valid
    // until the next call. Throws HostError when the data is damaged.
    std::string_view Take(std::size_t end);
    // The part's size as the zip records it, which the data may contradict.
    std::uint64_t size() const { return size_; }

   private:
    friend class Package;
    // How far reading goes at a time beyond the recorded size.
    static constexpr std::uint64_t kBeyondStep = std::uint64_t{1} << 16;
    Reader(Package& package, std::string partName, struct zip_file* file, std::uint64_t size,
           std::uint64_t packed);
    // Counts the bytes inflated beyond the recorded size against the limits.
    void CountBeyond(std::uint64_t inflated);
    Package& package_;
    std::string partName_;
    struct zip_file* file_;
    std::uint64_t size_;
    std::uint64_t packed_;
    std::uint64_t position_ = 0;
    std::uint64_t beyond_ = 0;  // bytes beyond size_ already counted
    bool finished_ = false;
    std::string buffer_;
  };
  // A reader of part `partName`; throws HostError as Read does.
  std::unique_ptr<Reader> OpenReader(std::string_view partName);

  // The file as it was opened, which a save must still find in its place.
  OpenedFile& opened() { return opened_; }

  // The zip, for copying entries raw when saving.
  struct zip* archive() const {
    return zip_;
  }

  // The part name a zip entry name stands for ("xl\a.xml" -> "/xl/a.xml").
  static std::string PartNameOf(std::string_view entryName);
  // The lookup key of a part name: lower case, forward slashes, one leading slash.
  static std::string KeyOf(std::string_view partName);

 private:
  Package(std::string path, struct zip* archive);
  // Opens entry `partName` after checking its sizes; `size` is set to its recorded inflated size,
  // `packed` to its compressed size.
  struct zip_file* OpenChecked(std::string_view partName, std::uint64_t& size,
                               std::uint64_t& packed);

  std::string path_;
  OpenedFile opened_;
  struct zip* zip_ = nullptr;
  std::vector<Entry> entries_;
  std::unordered_map<std::string, std::size_t> byKey_;
  std::vector<bool> counted_;  // entries whose size is in inflatedTotal_
  std::uint64_t inflatedTotal_ = 0;
};

}  // namespace orv::host
