// orvandel-cli: the headless companion of the window. `show` prints what the host sees in a
// workbook; `convert` changes its date formats as "Start Changing" does; `list` prints the
// paths a folder stands for.

#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.h"

namespace {

constexpr const char* kUsage =
    "usage: orvandel-cli show [--locale NAME] [--extension EXT] PATH...\n"
    "       orvandel-cli convert [--format CODE | --parts P1 P2 P3 P4 P5] [--text-dates]\n"
    "                            [--scope workbook|sheet] [--skip-first-row | --no-skip-first-row]\n"
    "                            [--dry-run] [--locale NAME] [--jobs N] [--extension EXT] PATH...\n"
    "       orvandel-cli list [--extension EXT] PATH...\n"
    "       orvandel-cli undo [--dry-run] [RUN]\n"
    "       orvandel-cli runs\n"
    "A PATH that is a folder stands for the workbooks in its tree, as \"Add All Excel Files In\n"
    "Folder\" finds them for the extension EXT (default xl*).\n";

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    (args.empty() ? std::cerr : std::cout) << kUsage;
    return args.empty() ? orv::cli::kExitUsage : orv::cli::kExitOk;
  }
  if (args[0] == "--version") {
    std::cout << "orvandel-cli " << ORV_VERSION << "\n";
    return orv::cli::kExitOk;
  }
  const std::string command = args[0];
  args.erase(args.begin());
  if (command == "show") return orv::cli::RunShow(args);
  if (command == "convert") return orv::cli::RunConvert(args);
  if (command == "list") return orv::cli::RunList(args);
  if (command == "undo") return orv::cli::RunUndo(args);
  if (command == "runs") return orv::cli::RunRuns(args);
  std::cerr << "orvandel-cli: unknown command '" << command << "'\n" << kUsage;
  return orv::cli::kExitUsage;
}
