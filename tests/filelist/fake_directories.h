#pragma once

// An in-memory tree with a listing order of its own (never sorted), links by identity, and
// folders that fail to list, for walks whose exact order and failures are to be checked.

#include <map>
#include <string>
#include <vector>

#include "filelist/directory_reader.h"

namespace orv::filelist::testing {

class FakeDirectories final : public DirectoryReader {
 public:
  struct Entry {
    std::string name;
    EntryKind kind;
    std::string target;  // for a folder: the folder (path ending in "/") it is or leads to
  };

  // Adds folder `path` (ending in "/") with `entries` in listing order.
  void AddFolder(const std::string& path, std::vector<Entry> entries) {
    folders_[path] = std::move(entries);
    Id(path);
  }
  // Listing `path` fails after `after` entries.
  void FailListing(const std::string& path, size_t after = 0) { failing_[path] = after; }

  std::optional<FolderId> IdOf(const std::string& path) override {
    const std::string key = path.empty() || path.back() != '/' ? path + "/" : path;
    if (!folders_.count(key)) return std::nullopt;
    return Id(key);
  }

  void List(const std::string& folder, bool, const std::function<void()>& opened,
            const std::function<void(const DirectoryEntry&)>& visit) override {
    ++listings;
    const auto alias = aliases_.find(folder);
    auto it = folders_.find(alias != aliases_.end() ? alias->second : folder);
    const auto fail = failing_.find(folder);
    if (it == folders_.end()) {
      if (fail != failing_.end()) throw FolderListingError(folder, "Permission denied");
      return;
    }
    opened();
    size_t n = 0;
    for (const Entry& e : it->second) {
      if (fail != failing_.end() && n++ == fail->second) break;
      DirectoryEntry d;
      d.name = e.name;
      d.kind = e.kind;
      if (e.kind == EntryKind::Folder) {
        if (!e.target.empty()) aliases_[folder + e.name + "/"] = e.target;
        d.folder = Id(e.target.empty() ? folder + e.name + "/" : e.target);
      }
      visit(d);
    }
    if (fail != failing_.end()) throw FolderListingError(folder, "Permission denied");
  }

  int listings = 0;

 private:
  FolderId Id(const std::string& path) {
    auto [it, added] = ids_.emplace(path, FolderId{1, static_cast<ino_t>(ids_.size() + 1)});
    return it->second;
  }

  std::map<std::string, std::vector<Entry>> folders_;
  std::map<std::string, size_t> failing_;
  std::map<std::string, FolderId> ids_;
  std::map<std::string, std::string> aliases_;  // a link's path -> the folder it leads to
};

inline FakeDirectories::Entry Dir(std::string name, std::string target = {}) {
  return {std::move(name), EntryKind::Folder, std::move(target)};
}
inline FakeDirectories::Entry File(std::string name) {
  return {std::move(name), EntryKind::File, {}};
}

}  // namespace orv::filelist::testing
