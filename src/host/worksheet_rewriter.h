#pragma once

// Writes a worksheet part anew with its changed cell formats: pieces of the sheet data without
// a change are copied byte for byte, the others are parsed, given the new formats and the cells
// that had no element, and written again.

#include <string>

namespace orv::host {

class WorksheetPart;

class WorksheetRewriter {
 public:
  // `xml` is the part's text as it was read (in UTF-8); the result is the part as it now stands.
  static std::string Rewrite(const WorksheetPart& part, const std::string& xml);
};

}  // namespace orv::host
