#include "host/libreoffice/libreoffice_contents.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/sheet/CellFlags.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XCellRangeFormula.hpp>
#include <com/sun/star/sheet/XCellRangesQuery.hpp>
#include <com/sun/star/sheet/XSheetCellRanges.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/table/CellRangeAddress.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "host/libreoffice/libreoffice_process.h"
#include "host/worksheet_part.h"

namespace orv::host {

namespace {

OfficeSheet ReadSheet(const Reference<css::sheet::XSpreadsheet>& sheet) {
  namespace flags = css::sheet::CellFlags;
  OfficeSheet result;
  result.name = ToUtf8(Reference<css::container::XNamed>(sheet, UNO_QUERY_THROW)->getName());
  const Reference<css::sheet::XCellRangesQuery> query(sheet, UNO_QUERY_THROW);
  const Sequence<css::table::CellRangeAddress> ranges =
      query->queryContentCells(flags::VALUE | flags::DATETIME | flags::STRING | flags::FORMULA)
          ->getRangeAddresses();
  for (const css::table::CellRangeAddress& a : ranges) {
    const Reference<css::table::XCellRange> range =
        sheet->getCellRangeByPosition(a.StartColumn, a.StartRow, a.EndColumn, a.EndRow);
    const Sequence<Sequence<Any>> data =
        Reference<css::sheet::XCellRangeData>(range, UNO_QUERY_THROW)->getDataArray();
    const Sequence<Sequence<rtl::OUString>> formulas =
        Reference<css::sheet::XCellRangeFormula>(range, UNO_QUERY_THROW)->getFormulaArray();
    for (sal_Int32 r = 0; r < data.getLength(); ++r) {
      for (sal_Int32 c = 0; c < data[r].getLength(); ++c) {
        OfficeCell cell;
        cell.row = static_cast<int>(a.StartRow + r) + 1;
        cell.column = static_cast<int>(a.StartColumn + c) + 1;
        const Any& value = data[r][c];
        rtl::OUString text;
        if (value >>= cell.number) {
          cell.kind = OfficeCell::Kind::Number;
        } else if (value >>= text) {
          cell.kind = OfficeCell::Kind::Text;
          cell.text = ToUtf8(text);
        } else {
          cell.kind = OfficeCell::Kind::Error;
          cell.error = sheet->getCellByPosition(a.StartColumn + c, a.StartRow + r)->getError();
        }
        if (r < formulas.getLength() && c < formulas[r].getLength() &&
            formulas[r][c].startsWith("=")) {
          cell.formula = ToUtf8(formulas[r][c]);
        }
        result.cells.push_back(std::move(cell));
      }
    }
  }
  std::sort(result.cells.begin(), result.cells.end(), [](const OfficeCell& x, const OfficeCell& y) {
    return x.row != y.row ? x.row < y.row : x.column < y.column;
  });
  return result;
}

// The office's codes of the errors a cell shows.
std::string ErrorText(int code) {
  switch (code) {
    case 503: return "#NUM!";
    case 519: return "#VALUE!";
    case 521: return "#NULL!";
    case 524: return "#REF!";
    case 525: return "#NAME?";
    case 532: return "#DIV/0!";
    case 32767: return "#N/A";
    default: return "error " + std::to_string(code);
  }
}

std::string Shown(const OfficeCell* cell) {
  if (cell == nullptr) return "nothing";
  std::string text;
  switch (cell->kind) {
    case OfficeCell::Kind::Number: {
      char number[40];
      std::snprintf(number, sizeof number, "%.17g", cell->number);
      text = number;
      break;
    }
    case OfficeCell::Kind::Text:
      text = "\"" + (cell->text.size() > 40 ? cell->text.substr(0, 40) + "..." : cell->text) + "\"";
      break;
    case OfficeCell::Kind::Error:
      text = ErrorText(cell->error);
      break;
  }
  return cell->formula.empty() ? text : cell->formula + " = " + text;
}

bool SameResult(const OfficeCell& a, const OfficeCell& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case OfficeCell::Kind::Number:
      // Bit for bit: NaN never comes from a cell.
      return a.number == b.number;
    case OfficeCell::Kind::Text:
      return a.text == b.text;
    case OfficeCell::Kind::Error:
      return a.error == b.error;
  }
  return false;
}

bool NamesVolatileFunction(const std::string& formula) {
  static constexpr std::array<std::string_view, 9> kVolatile = {
      "NOW(", "TODAY(", "RAND(", "RANDBETWEEN(", "RANDARRAY(", "OFFSET(", "INDIRECT(", "INFO(",
      "CELL("};
  std::string upper = formula;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  for (std::string_view name : kVolatile) {
    for (std::size_t at = upper.find(name); at != std::string::npos;
         at = upper.find(name, at + 1)) {
      // A whole name: not the end of a longer one (MYRAND().
      if (at == 0 || (!std::isalnum(static_cast<unsigned char>(upper[at - 1])) &&
                      upper[at - 1] != '_' && upper[at - 1] != '.')) {
        return true;
      }
    }
  }
  return false;
}

bool HasVolatileFunction(const OfficeContents& contents) {
  for (const OfficeSheet& sheet : contents) {
    for (const OfficeCell& cell : sheet.cells) {
      if (!cell.formula.empty() && NamesVolatileFunction(cell.formula)) return true;
    }
  }
  return false;
}

// OpenDocument files store numbers in decimal, LibreOffice's with 15 significant digits: a
// result that reads back as the stored text is the one the file keeps.
bool SameAtFileDigits(double held, double stored) {
  char text[40];
  std::snprintf(text, sizeof text, "%.15g", held);
  return std::strtod(text, nullptr) == stored;
}

std::string Place(const std::string& sheet, int row, int column) {
  return sheet + "!" + WorksheetPart::ColumnName(static_cast<std::uint32_t>(column)) +
         std::to_string(row);
}

}  // namespace

OfficeContents ReadOfficeContents(const Reference<css::sheet::XSpreadsheetDocument>& document) {
  OfficeContents contents;
  const Reference<css::container::XIndexAccess> sheets(document->getSheets(), UNO_QUERY_THROW);
  for (sal_Int32 i = 0; i < sheets->getCount(); ++i) {
    contents.push_back(
        ReadSheet(Reference<css::sheet::XSpreadsheet>(sheets->getByIndex(i), UNO_QUERY_THROW)));
  }
  return contents;
}

std::vector<std::string> ContentDifferences(const OfficeContents& loaded,
                                            const OfficeContents& copy, std::size_t limit) {
  std::vector<std::string> found;
  const auto note = [&](std::string text) {
    if (found.size() < limit) found.push_back(std::move(text));
  };
  if (loaded.size() != copy.size()) {
    note("the sheets (" + std::to_string(loaded.size()) + " become " +
         std::to_string(copy.size()) + ")");
  }
  const bool volatileResults = HasVolatileFunction(loaded);
  for (std::size_t s = 0; s < std::min(loaded.size(), copy.size()) && found.size() < limit; ++s) {
    const OfficeSheet& before = loaded[s];
    const OfficeSheet& after = copy[s];
    if (before.name != after.name) {
      note("sheet \"" + before.name + "\" (named \"" + after.name + "\")");
      continue;
    }
    const auto place = [&](const OfficeCell& cell) {
      return Place(before.name, cell.row, cell.column);
    };
    std::size_t i = 0, j = 0;
    while ((i < before.cells.size() || j < after.cells.size()) && found.size() < limit) {
      const OfficeCell* a = i < before.cells.size() ? &before.cells[i] : nullptr;
      const OfficeCell* b = j < after.cells.size() ? &after.cells[j] : nullptr;
      if (b == nullptr || (a != nullptr && (a->row != b->row ? a->row < b->row
                                                             : a->column < b->column))) {
        note(place(*a) + " (" + Shown(a) + " becomes nothing)");
        ++i;
        continue;
      }
      if (a == nullptr || a->row != b->row || a->column != b->column) {
        note(place(*b) + " (nothing becomes " + Shown(b) + ")");
        ++j;
        continue;
      }
      const bool same = a->formula == b->formula &&
                        (SameResult(*a, *b) || (volatileResults && !a->formula.empty()));
      if (!same) note(place(*a) + " (" + Shown(a) + " becomes " + Shown(b) + ")");
      ++i;
      ++j;
    }
  }
  return found;
}

std::vector<std::string> StoredResultDifferences(const OfficeContents& loaded,
                                                 const std::vector<StoredSheet>& stored,
                                                 std::size_t limit) {
  std::vector<std::string> found;
  const bool volatileResults = HasVolatileFunction(loaded);
  for (const StoredSheet& sheet : stored) {
    const auto match = std::find_if(loaded.begin(), loaded.end(),
                                    [&](const OfficeSheet& s) { return s.name == sheet.name; });
    // A sheet the office does not show as one (a chart sheet, a macro sheet) has no cells.
    if (match == loaded.end()) continue;
    const std::vector<OfficeCell>& cells = match->cells;
    for (const StoredResult& r : sheet.results) {
      if (found.size() >= limit) return found;
      const auto it = std::lower_bound(
          cells.begin(), cells.end(), r, [](const OfficeCell& c, const StoredResult& at) {
            return c.row != at.row ? c.row < at.row : c.column < at.column;
          });
      const OfficeCell* cell =
          it != cells.end() && it->row == r.row && it->column == r.column ? &*it : nullptr;
      if (cell != nullptr && NamesVolatileFunction(cell->formula)) continue;
      bool kept = cell != nullptr;
      std::string storedText;
      if (cell != nullptr) {
        switch (r.kind) {
          case StoredResult::Kind::Number:
            kept = cell->kind == OfficeCell::Kind::Number &&
                   (cell->number == r.number || SameAtFileDigits(cell->number, r.number) ||
                    volatileResults);
            break;
          case StoredResult::Kind::Text:
            // Another producer may store an error as its text.
            kept = cell->kind == OfficeCell::Kind::Text ||
                   (cell->kind == OfficeCell::Kind::Error && r.text.rfind('#', 0) == 0);
            break;
          case StoredResult::Kind::Error:
            kept = cell->kind == OfficeCell::Kind::Error &&
                   (r.error == 0 || r.error == cell->error);
            break;
          case StoredResult::Kind::Other:
            kept = cell->kind != OfficeCell::Kind::Error;
            break;
        }
      }
      if (kept) continue;
      if (r.kind == StoredResult::Kind::Number) {
        char number[40];
        std::snprintf(number, sizeof number, "%.17g", r.number);
        storedText = number;
      } else if (r.kind == StoredResult::Kind::Error && r.error != 0) {
        storedText = ErrorText(r.error);
      } else {
        storedText = "\"" + r.text + "\"";
      }
      found.push_back(Place(sheet.name, r.row, r.column) + " (stored " + storedText +
                      ", LibreOffice has " + (cell != nullptr ? Shown(cell) : "nothing") + ")");
    }
  }
  return found;
}

}  // namespace orv::host
