#include <iostream>

#include "cli/commands.h"

namespace orv::cli {

int RunConvert(const std::vector<std::string>&) {
  std::cerr << "orvandel-cli: convert is not available yet\n";
  return kExitUsage;
}

}  // namespace orv::cli
