#include "filelist/folder_scan.h"

namespace orv::filelist {

bool ScanFolder(const std::string& folder, std::string_view pattern, bool repairRoot,
                const WalkHooks& hooks, const PathSink& append) {
  FolderSet set = NewFolderSet(folder);
  if (!CollectSubfolders(set, true, hooks)) return false;
  for (const std::string& entry : set) {
    const std::string listed = FolderOfEntry(entry);
    std::vector<std::string> names;
    try {
      names = ListFolderFiles(listed, pattern, hooks.Reader());
    } catch (const FolderListingError& error) {
      if (hooks.folderFailed) hooks.folderFailed(error);
      continue;
    }
    for (const std::string& name : names) {
      if (IsLeftOutName(name)) continue;
      std::string path = JoinFolderName(listed, name);
      append(repairRoot ? RepairRoot(std::move(path)) : path);
    }
  }
  return true;
}

bool IsWalkedDropItem(const std::string& item, DirectoryReader& reader) {
  std::string_view name(item);
  while (name.size() > 1 && name.back() == kSeparator) name.remove_suffix(1);
  const size_t slash = name.rfind(kSeparator);
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  const bool listed = !(name.size() > 0 && name[0] == '.');
  // Both tests are made for every item, as the drop always has.
  const bool folder = reader.IdOf(item).has_value();
  return listed && folder;
}

void DropItems(const std::vector<std::string>& items, const WalkHooks& hooks,
               const PathSink& append) {
  for (const std::string& item : items) {
    if (IsWalkedDropItem(item, hooks.Reader())) {
      if (!ScanFolder(item, "*.*", false, hooks, append)) return;
    } else {
      append(item);
    }
  }
}

void ExpandPath(const std::string& path, std::string_view answer, const WalkHooks& hooks,
                const PathSink& append) {
  if (hooks.Reader().IdOf(path)) {
    ScanFolder(path, ScanPattern(answer), true, hooks, append);
  } else {
    append(path);
  }
}

}  // namespace orv::filelist
