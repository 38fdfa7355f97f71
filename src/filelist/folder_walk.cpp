#include "filelist/folder_walk.h"

#include <set>

#include "filelist/wildcard.h"

namespace orv::filelist {
namespace {

bool IsHiddenName(std::string_view name) { return !name.empty() && name[0] == '.'; }

// One walk's state: the folders it has been to, by identity.
class Walk {
 public:
  explicit Walk(const WalkHooks& hooks) : hooks_(hooks), reader_(hooks.Reader()) {}

  void Visit(const std::string& folder) {
    if (auto id = reader_.IdOf(folder)) seen_.insert(*id);
  }

  // Appends the subfolders of `folder` to `found`; false when it could not be listed (nothing
  // is appended then). `stopped` is set when the caller asked the walk to end.
  bool Children(const std::string& folder, FolderSet& found, bool& stopped) {
    const size_t before = found.size();
    try {
      reader_.List(
          folder, true, [&] { stopped = stopped || !hooks_.Yield(); },
          [&](const DirectoryEntry& entry) {
            if (stopped || !hooks_.Yield()) {
              stopped = true;
              return;
            }
            if (entry.kind != EntryKind::Folder || IsHiddenName(entry.name) ||
                entry.name.find('?') != std::string_view::npos) {
              return;
            }
            // A folder already on the walk (a link back to an ancestor, or a second way to
            // one) is not taken again.
            if (!seen_.insert(entry.folder).second) return;
            std::string path = folder;
            path += entry.name;
            path += kSeparator;
            found.push_back(std::move(path));
          });
    } catch (const FolderListingError& error) {
      found.resize(before);
      if (hooks_.folderFailed) hooks_.folderFailed(error);
      return false;
    }
    return true;
  }

 private:
  const WalkHooks& hooks_;
  DirectoryReader& reader_;
  std::set<FolderId> seen_;
};

}  // namespace

FolderSet NewFolderSet(const std::string& folder) { return {folder + kSeparator}; }

bool CollectSubfolders(FolderSet& set, bool recursive, const WalkHooks& hooks) {
  Walk walk(hooks);
  for (const std::string& entry : set) walk.Visit(entry);

  bool stopped = false;
  FolderSet found;
  std::vector<bool> listable;  // of `found`: false for a folder that could not be listed
  FolderSet kept;
  for (const std::string& entry : set) {
    if (stopped) return false;
    if (walk.Children(entry, found, stopped)) kept.push_back(entry);
  }
  listable.assign(found.size(), true);
  // Each level is the run of `found` the level above appended.
  for (size_t levelStart = 0; recursive && levelStart < found.size() && !stopped;) {
    const size_t levelEnd = found.size();
    for (size_t i = levelStart; i < levelEnd && !stopped; ++i) {
      const std::string folder = found[i];  // `found` grows under the listing
      if (!walk.Children(folder, found, stopped)) listable[i] = false;
      listable.resize(found.size(), true);
    }
    levelStart = levelEnd;
  }
  if (stopped) return false;
  FolderSet result = std::move(kept);
  for (size_t i = 0; i < found.size(); ++i) {
    if (!hooks.Yield()) return false;
    if (listable[i]) result.push_back(std::move(found[i]));
  }
  set = std::move(result);
  return true;
}

std::vector<std::string> ListFolderFiles(const std::string& folder, std::string_view pattern,
                                         DirectoryReader& reader) {
  std::string path = folder;
  if (path.empty() || path.back() != kSeparator) path += kSeparator;
  std::vector<std::string> names;
  reader.List(path, false, [] {}, [&](const DirectoryEntry& entry) {
    if (entry.kind == EntryKind::File && MatchesWildcard(pattern, entry.name)) {
      names.emplace_back(entry.name);
    }
  });
  return names;
}

std::string FolderOfEntry(const std::string& entry) {
  return entry.empty() ? entry : entry.substr(0, entry.size() - 1);
}

std::string JoinFolderName(const std::string& folder, std::string_view name) {
  std::string path;
  path.reserve(folder.size() + 1 + name.size());
  path += folder;
  path += kSeparator;
  path += name;
  return path;
}

std::string RepairRoot(std::string path) {
  size_t out = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    if (path[i] == kSeparator && out > 0 && path[out - 1] == kSeparator) continue;
    path[out++] = path[i];
  }
  path.resize(out);
  return path;
}

}  // namespace orv::filelist
