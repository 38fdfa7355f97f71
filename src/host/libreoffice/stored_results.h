#pragma once

// The results a workbook stores for its formulas, read from the file itself, to tell whether
// the office, loading it, kept them: it computes anew a formula that names a function it lacks
// (#NAME?) or one it computes otherwise, and it computes every formula of a .xls anew (its
// binary import has no setting against that); a save would then store its result instead of
// the file's. OpenDocument files are read from content.xml (or a flat document's body), legacy
// .xls files from the FORMULA records of their Workbook or Book stream.

#include <string>
#include <vector>

namespace orv::host {

struct StoredResult {
  enum class Kind : char { Number, Text, Error, Other };  // Other: a date, time, ...
  int row = 0;     // from 1
  int column = 0;  // from 1
  Kind kind = Kind::Other;
  double number = 0;  // floats, percentages, currencies; booleans as 1 and 0
  std::string text;  // the text shown, for Text and Error (OpenDocument)
  int error = 0;     // for Error: the office's code of the error, 0 when not known
};

struct StoredSheet {
  std::string name;
  std::vector<StoredResult> results;  // by row, then column
};

// The formula cells with a stored result, per sheet. Empty when the file is neither of the two
// formats or cannot be read (the check of the saved copy is then the only one).
std::vector<StoredSheet> ReadStoredResults(const std::string& path);

}  // namespace orv::host
