#include "cli/path_arguments.h"

namespace orv::cli {

bool TakeExtensionOption(const std::vector<std::string>& args, size_t& i, std::string& extension,
                         std::string& error) {
  const std::string& arg = args[i];
  if (arg.rfind("--extension=", 0) == 0) {
    extension = arg.substr(12);
  } else if (arg == "--extension") {
    if (i + 1 == args.size()) {
      error = "--extension needs a value";
      return true;
    }
    extension = args[++i];
  } else {
    return false;
  }
  if (extension.empty()) error = "--extension needs a value";
  return true;
}

void ForEachListedPath(const std::vector<std::string>& paths, std::string_view extension,
                       const filelist::PathSink& take,
                       const std::function<void(const filelist::FolderListingError&)>& failed) {
  filelist::WalkHooks hooks;
  hooks.folderFailed = failed;
  for (const std::string& path : paths) filelist::ExpandPath(path, extension, hooks, take);
}

std::vector<std::string> ListedPaths(
    const std::vector<std::string>& paths, std::string_view extension,
    const std::function<void(const filelist::FolderListingError&)>& failed) {
  std::vector<std::string> out;
  ForEachListedPath(
      paths, extension, [&](const std::string& path) { out.push_back(path); }, failed);
  return out;
}

}  // namespace orv::cli
