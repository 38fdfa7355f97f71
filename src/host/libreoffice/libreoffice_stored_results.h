#pragma once

// The results an OpenDocument spreadsheet stores for its formulas, read from the file itself
// (content.xml, or a flat document's body), to tell whether the office, loading it, kept them:
// it computes anew a formula that names a function it lacks (#NAME?) or one it computes
// otherwise, and a save would then store its result instead of the file's.

#include <string>
#include <vector>

namespace orv::host {

struct StoredResult {
  enum class Kind : char { Number, Text, Error, Other };  // Other: a date, time, ...
  int row = 0;     // from 1
  int column = 0;  // from 1
  Kind kind = Kind::Other;
  double number = 0;  // floats, percentages, currencies; booleans as 1 and 0
  std::string text;  // the text shown, for Text and Error
  std::string formula;
};

// Per sheet in document order, the formula cells with a stored result. Empty when the file is
// not an OpenDocument spreadsheet or cannot be read (the check is then the office's own).
std::vector<std::vector<StoredResult>> ReadStoredResults(const std::string& path);

}  // namespace orv::host
