#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orv::app {

// A block of cells written as the host's range prompt takes it: "B2:D9", "$B$2", "C:C", "3:5",
// "Sheet2!A1:B4", "'My sheet'!$A$1:$C$3".
struct CellReference {
  std::string sheet;  // empty: the sheet shown
  int firstRow = 1, firstColumn = 1, lastRow = 1, lastColumn = 1;
};

// Reads `text`; nothing when it is not a reference.
std::optional<CellReference> ParseCellReference(std::string_view text);

// The letters of column `column` (1 is "A", 27 is "AA").
std::string ColumnLetters(int column);

// `ref` written back in absolute A1 style, the sheet quoted when it needs to be.
std::string FormatCellReference(const CellReference& ref);

}  // namespace orv::app
