#pragma once

// Header-only, so that the batch run reads the list without a link to the folder-scan code.

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace orv::filelist {

// The ordered list of workbook paths a batch run converts: positions from 1, always appended at
// the end, duplicates allowed, nothing validated.
class FileList {
 public:
  // Adds `path`, unchanged, as the last entry.
  void Append(std::string path) { entries_.push_back(std::move(path)); }
  // The number of entries.
  int Count() const { return static_cast<int>(entries_.size()); }
  // The path at `position` (1..Count()); throws std::out_of_range outside.
  const std::string& EntryAt(int position) const {
    if (position < 1 || position > Count()) {
      throw std::out_of_range("Index out of bounds: no entry " + std::to_string(position));
    }
    return entries_[static_cast<size_t>(position - 1)];
  }
  // Removes the entry at `position`, closing the gap; nothing happens outside 1..Count().
  void RemoveAt(int position) {
    if (position >= 1 && position <= Count()) entries_.erase(entries_.begin() + (position - 1));
  }
  // Removes every entry.
  void Clear() { entries_.clear(); }

 private:
  std::vector<std::string> entries_;
};

}  // namespace orv::filelist
