#pragma once

#include <string>
#include <vector>

namespace orv::cli {

// Exit codes of the command-line tool.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // some file failed
inline constexpr int kExitUsage = 2;

// `show [--locale NAME] [--extension EXT] PATH...`: every non-empty cell's displayed text.
int RunShow(const std::vector<std::string>& args);
// `convert [options] PATH...`: the date conversion without a window.
int RunConvert(const std::vector<std::string>& args);
// `list [--extension EXT] PATH...`: the paths the window's list would get.
int RunList(const std::vector<std::string>& args);
// `undo [--dry-run] [RUN]`: gives back the files a run replaced.
int RunUndo(const std::vector<std::string>& args);
// `runs`: the runs the undo journal holds.
int RunRuns(const std::vector<std::string>& args);

}  // namespace orv::cli
