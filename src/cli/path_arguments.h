#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "filelist/folder_scan.h"

namespace orv::cli {

// Passes on each of `paths` as the window would append it: a folder as the files that "Add All
// Excel Files In Folder" finds in its tree for the extension answer `extension`, anything else
// as given. `failed` hears of each folder that could not be listed; the rest go on.
void ForEachListedPath(const std::vector<std::string>& paths, std::string_view extension,
                       const filelist::PathSink& take,
                       const std::function<void(const filelist::FolderListingError&)>& failed);

// Takes `--extension EXT` or `--extension=EXT` at args[i] (moving i past its value) into
// `extension`; false when args[i] is another argument. A missing or empty value is put in
// `error`.
bool TakeExtensionOption(const std::vector<std::string>& args, size_t& i, std::string& extension,
                         std::string& error);

// The same, collected.
std::vector<std::string> ListedPaths(
    const std::vector<std::string>& paths, std::string_view extension,
    const std::function<void(const filelist::FolderListingError&)>& failed);

}  // namespace orv::cli
