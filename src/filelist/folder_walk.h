#pragma once

// The subfolder walk and the listing of one folder's files, shared by the folder scan, the drop
// and orvandel-cli. A folder set is an ordered list of folder paths, each ending in the
// separator; the walk extends it in place.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "filelist/directory_reader.h"

namespace orv::filelist {

using FolderSet = std::vector<std::string>;

// What a walk needs of its caller. Every member may be left empty.
struct WalkHooks {
  // The listing to walk; the file system's when null.
  DirectoryReader* reader = nullptr;
  // Lets the window process pending events while a deep tree is walked; answering false stops
  // the walk where it is (the window is closing).
  std::function<bool()> yield;
  // A folder of the walk that could not be listed; the walk goes on with the next one.
  std::function<void(const FolderListingError&)> folderFailed;

  DirectoryReader& Reader() const { return reader != nullptr ? *reader : SystemDirectories(); }
  bool Yield() const { return !yield || yield(); }
};

// A new folder set holding `folder` followed by the separator.
FolderSet NewFolderSet(const std::string& folder);

// Appends to `set` the subfolders of its entries, breadth-first: first the direct subfolders of
// every entry (grouped by parent in the order of the set, each group in listing order, which the
// system's reader gives sorted by name), then theirs, and so on; only the direct ones unless `recursive`. Hidden folders (a
// name starting with ".") and names holding "?" are not taken. A link to a folder is followed
// only when the folder it leads to is not already on the walk, so the walk ends and no folder is
// taken twice. A folder that cannot be listed is reported through `hooks.folderFailed` once and
// left out of the set, with what was found in it. Each call keeps its own state. Answers false,
// leaving the set as it was, when `hooks.yield` stopped the walk.
bool CollectSubfolders(FolderSet& set, bool recursive, const WalkHooks& hooks = {});

// The names of the files (not folders) of `folder` that match the wildcard `pattern`, hidden
// files included, in listing order. `folder` may end in the separator or not. A folder that does
// not exist has none; throws FolderListingError when it cannot be listed.
std::vector<std::string> ListFolderFiles(const std::string& folder, std::string_view pattern,
                                         DirectoryReader& reader = SystemDirectories());

// A folder-set entry without its trailing separator: the folder its files are listed from.
std::string FolderOfEntry(const std::string& entry);

// A listed name the scan and the drop leave out: one starting with "~" (the owner files and
// temporary copies the spreadsheet application writes beside an open workbook).
inline bool IsLeftOutName(std::string_view name) { return !name.empty() && name[0] == '~'; }

// `folder`, the separator and `name`.
std::string JoinFolderName(const std::string& folder, std::string_view name);

// Replaces every doubled separator with one: a folder set rooted at "/" (or given with a
// trailing separator) joins names with two.
std::string RepairRoot(std::string path);

// The scan's pattern for the user's extension answer, used exactly as typed.
inline std::string ScanPattern(std::string_view answer) { return "*." + std::string(answer); }

}  // namespace orv::filelist
