#include "app/cell_reference.h"

#include <algorithm>
#include <cctype>

namespace orv::app {
namespace {

constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;

bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// One end of a reference: a cell, a whole column ("C") or a whole row ("3"). Zero marks the
// part that is missing.
struct End {
  int row = 0;
  int column = 0;
};

std::optional<End> ParseEnd(std::string_view s) {
  End e;
  size_t i = 0;
  if (i < s.size() && s[i] == '$') ++i;
  const size_t lettersStart = i;
  long column = 0;
  while (i < s.size() && IsLetter(s[i])) {
    column = column * 26 + (std::toupper(static_cast<unsigned char>(s[i])) - 'A' + 1);
    if (column > kMaxColumns) return std::nullopt;
    ++i;
  }
  const bool hasColumn = i > lettersStart;
  if (i < s.size() && s[i] == '$') {
    if (!hasColumn) return std::nullopt;
    ++i;
  }
  const size_t digitsStart = i;
  long row = 0;
  while (i < s.size() && IsDigit(s[i])) {
    row = row * 10 + (s[i] - '0');
    if (row > kMaxRows) return std::nullopt;
    ++i;
  }
  const bool hasRow = i > digitsStart;
  if (i != s.size() || (!hasColumn && !hasRow) || (hasRow && row == 0)) return std::nullopt;
  e.row = static_cast<int>(row);
  e.column = static_cast<int>(column);
  return e;
}

}  // namespace

std::string ColumnLetters(int column) {
  std::string out;
  while (column > 0) {
    out.insert(out.begin(), static_cast<char>('A' + (column - 1) % 26));
    column = (column - 1) / 26;
  }
  return out;
}

std::optional<CellReference> ParseCellReference(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (!text.empty() && text.front() == '=') text.remove_prefix(1);
  CellReference ref;
  const size_t bang = text.rfind('!');
  if (bang != std::string_view::npos) {
    std::string_view sheet = text.substr(0, bang);
    if (sheet.size() >= 2 && sheet.front() == '\'' && sheet.back() == '\'') {
      sheet = sheet.substr(1, sheet.size() - 2);
      std::string unquoted;
      for (size_t i = 0; i < sheet.size(); ++i) {
        unquoted += sheet[i];
        if (sheet[i] == '\'' && i + 1 < sheet.size() && sheet[i + 1] == '\'') ++i;
      }
      ref.sheet = unquoted;
    } else {
      ref.sheet = std::string(sheet);
    }
    if (ref.sheet.empty()) return std::nullopt;
    text = text.substr(bang + 1);
  }
  const size_t colon = text.find(':');
  const auto first = ParseEnd(text.substr(0, colon));
  const auto last = colon == std::string_view::npos ? first : ParseEnd(text.substr(colon + 1));
  if (!first || !last) return std::nullopt;
  // A whole column or row is written with both ends ("C:C", "3:3").
  if (colon == std::string_view::npos && !(first->row && first->column)) return std::nullopt;
  // Both ends are cells, or both whole columns, or both whole rows.
  const bool cells = first->row && first->column && last->row && last->column;
  const bool columns = !first->row && !last->row && first->column && last->column;
  const bool rows = !first->column && !last->column && first->row && last->row;
  if (!cells && !columns && !rows) return std::nullopt;
  ref.firstRow = rows || cells ? std::min(first->row, last->row) : 1;
  ref.lastRow = rows || cells ? std::max(first->row, last->row) : kMaxRows;
  ref.firstColumn = columns || cells ? std::min(first->column, last->column) : 1;
  ref.lastColumn = columns || cells ? std::max(first->column, last->column) : kMaxColumns;
  return ref;
}

std::string FormatCellReference(const CellReference& ref) {
  std::string out;
  if (!ref.sheet.empty()) {
    const bool plain = std::all_of(ref.sheet.begin(), ref.sheet.end(), [](char c) {
      return IsLetter(c) || IsDigit(c) || c == '_' || c == '.';
    }) && !IsDigit(ref.sheet.front());
    if (plain) {
      out += ref.sheet;
    } else {
      out += '\'';
      for (char c : ref.sheet) out += (c == '\'') ? std::string("''") : std::string(1, c);
      out += '\'';
    }
    out += '!';
  }
  auto cell = [](int row, int column) {
    return "$" + ColumnLetters(column) + "$" + std::to_string(row);
  };
  out += cell(ref.firstRow, ref.firstColumn);
  if (ref.lastRow != ref.firstRow || ref.lastColumn != ref.firstColumn) {
    out += ':' + cell(ref.lastRow, ref.lastColumn);
  }
  return out;
}

}  // namespace orv::app
