#pragma once

// The order in which a folder's names are listed: by character, without regard to case, as the
// file system of the desktop platform keeps a folder's names (and so returns them).

#include <string_view>

namespace orv::filelist {

// True when `a` comes before `b`: character by character (code points of UTF-8; a byte that is
// no UTF-8 counts as itself), each letter taken as its capital. Names that differ only in case
// (possible here, not there) are ordered by their bytes, so the order is total.
bool NameBefore(std::string_view a, std::string_view b);

}  // namespace orv::filelist
