#pragma once

// How the command-line tool writes cells: one record per line, fields separated by tabs.

#include <string>
#include <string_view>

namespace orv::cli {

// Appends `text` with tab, newline, carriage return and backslash written as \t, \n, \r and
// \\, so that a record stays one line.
void AppendEscaped(std::string& out, std::string_view text);
// `text` escaped as AppendEscaped does.
std::string Escaped(std::string_view text);
// The cell's address in A1 style: column letters, then the row ("B7").
std::string CellAddress(int row, int column);

}  // namespace orv::cli
