#pragma once

#include <string_view>

namespace orv::filelist {

// File-name wildcard matching as the folder scan uses it, without regard to case: "*" stands
// for any run of characters (none included), "?" for exactly one character (not one byte of
// UTF-8). A pattern ending in ".*" also matches every name the pattern matches without that
// ending, so "*.*" matches every name, also one without a dot, and "report.*" matches "report".
bool MatchesWildcard(std::string_view pattern, std::string_view name);

}  // namespace orv::filelist
