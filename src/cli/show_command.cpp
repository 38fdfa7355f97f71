#include <iostream>

#include "cli/commands.h"

namespace orv::cli {

int RunShow(const std::vector<std::string>&) {
  std::cerr << "orvandel-cli: show is not available yet\n";
  return kExitUsage;
}

}  // namespace orv::cli
