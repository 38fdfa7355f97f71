#pragma once

// The whole of a folder scan and of a drop, for the callers that have no step table of their
// own: the drop handler and orvandel-cli. They are built from the same pieces as the window's
// "Add All Excel Files In Folder", so all of them append the same paths for the same tree.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "filelist/folder_walk.h"

namespace orv::filelist {

using PathSink = std::function<void(const std::string& path)>;

// Appends every file of `folder`'s tree whose name matches `pattern`, folder by folder in the
// walk's breadth-first order, leaving out names starting with "~". With `repairRoot` (the
// scan) doubled separators are mended; the drop appends the joined paths as they are. A folder
// whose files cannot be listed is reported through `hooks.folderFailed` and contributes none.
// False when `hooks.yield` stopped the walk (nothing is appended then).
bool ScanFolder(const std::string& folder, std::string_view pattern, bool repairRoot,
                const WalkHooks& hooks, const PathSink& append);

// Whether a dropped item is walked: a folder that the listing admits (not hidden).
bool IsWalkedDropItem(const std::string& item, DirectoryReader& reader);

// The drop: each item in order; a walked folder contributes every file of its tree (pattern
// "*.*") but the "~" names, anything else (a file, a hidden folder, a path that is not there)
// is appended exactly as given. Stops when `hooks.yield` stops a walk.
void DropItems(const std::vector<std::string>& items, const WalkHooks& hooks,
               const PathSink& append);

// The default answer of the folder scan's extension prompt.
inline constexpr std::string_view kDefaultExtension = "xl*";

// What the window would append for one path named on the command line: a folder is scanned as
// "Add All Excel Files In Folder" scans it with the extension answer `answer`; anything else is
// appended as given.
void ExpandPath(const std::string& path, std::string_view answer, const WalkHooks& hooks,
                const PathSink& append);

}  // namespace orv::filelist
