// `orvandel-cli list`: the paths the window's list would get for each PATH.

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "cli/cell_output.h"
#include "cli/commands.h"
#include "cli/path_arguments.h"

namespace orv::cli {
namespace {

constexpr const char* kListUsage =
    "usage: orvandel-cli list [--extension EXT] PATH...\n"
    "Prints, one per line, the paths the window's list gets for each PATH: a folder as \"Add All\n"
    "Excel Files In Folder\" adds it with the extension answer EXT (default xl*, used as typed in\n"
    "the pattern *.EXT: every file of the folder and its subfolders whose name matches, without\n"
    "regard to case, breadth-first; hidden folders and folders whose names hold ? are not\n"
    "walked, files whose names start with ~ are left out), anything else as given. Tab,\n"
    "newline, carriage return and backslash are\n"
    "written as \\t, \\n, \\r and \\\\. A folder that cannot be listed gets\n"
    "FOLDER<TAB>error<TAB>MESSAGE on the error stream and the rest goes on.\n"
    "Exit status: 0 every folder was listed, 1 some folder could not be, 2 usage error.\n";

}  // namespace

int RunList(const std::vector<std::string>& args) {
  std::string extension(filelist::kDefaultExtension);
  std::vector<std::string> paths;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::string error;
    if (arg == "--help" || arg == "-h") {
      std::cout << kListUsage;
      return kExitOk;
    }
    if (TakeExtensionOption(args, i, extension, error)) {
      if (!error.empty()) {
        std::cerr << "orvandel-cli list: " << error << "\n" << kListUsage;
        return kExitUsage;
      }
    } else if (arg == "--") {
      paths.insert(paths.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
      break;
    } else if (arg.size() > 1 && arg[0] == '-') {
      std::cerr << "orvandel-cli list: unknown option '" << arg << "'\n" << kListUsage;
      return kExitUsage;
    } else {
      paths.push_back(arg);
    }
  }
  if (paths.empty()) {
    std::cerr << kListUsage;
    return kExitUsage;
  }
  std::string out;
  const auto flush = [&out] {
    std::fwrite(out.data(), 1, out.size(), stdout);
    out.clear();
  };
  bool anyFailed = false;
  ForEachListedPath(
      paths, extension,
      [&](const std::string& path) {
        AppendEscaped(out, path);
        out += '\n';
        if (out.size() > (size_t{1} << 16)) flush();
      },
      [&](const filelist::FolderListingError& e) {
        flush();
        std::fflush(stdout);
        anyFailed = true;
        std::cerr << Escaped(e.folder()) << "\terror\t" << Escaped(e.what()) << "\n";
      });
  flush();
  std::fflush(stdout);
  return anyFailed ? kExitFailed : kExitOk;
}

}  // namespace orv::cli
