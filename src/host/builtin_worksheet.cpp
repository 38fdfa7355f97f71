#include "host/builtin_worksheet.h"

#include "host/builtin_workbook.h"
#include "host/styles.h"

namespace orv::host {

BuiltinWorksheet::BuiltinWorksheet(BuiltinWorkbook& book, std::string name,
                                   std::unique_ptr<WorksheetPart> part)
    : book_(book), name_(std::move(name)), part_(std::move(part)) {}

::orv::host::Workbook& BuiltinWorksheet::Parent() { return book_; }

Range BuiltinWorksheet::UsedRange() {
  CellStore::Box box;
  if (!part_->cells().UsedBox(box)) return Range(this, 1, 1, 1, 1);
  return Range(this, box.firstRow, box.firstColumn, box.lastRow - box.firstRow + 1,
               box.lastColumn - box.firstColumn + 1);
}

void BuiltinWorksheet::CheckCell(int row, int column) const {
  if (row < 1 || column < 1 || row > kMaxRows || column > kMaxColumns) {
    throw HostError("Application-defined or object-defined error: cell outside the sheet");
  }
}

std::string BuiltinWorksheet::CellText(int row, int column) {
  CheckCell(row, column);
  std::string text;
  const CellStore::Cell* cell =
      part_->cells().Find(static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(column));
  if (cell == nullptr || cell->kind == CellStore::Kind::Empty) return text;
  book_.styles().FormatOf(cell->style).RenderTo(part_->ValueOf(*cell), book_.renderContext(), text);
  return text;
}

const numfmt::Locale* BuiltinWorksheet::CellTextNames(int row, int column) {
  CheckCell(row, column);
  const CellStore::Cell* cell =
      part_->cells().Find(static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(column));
  if (cell == nullptr || cell->kind == CellStore::Kind::Empty) return nullptr;
  return book_.styles().FormatOf(cell->style).TaggedNames();
}

void BuiltinWorksheet::SetCellNumberFormat(int row, int column, std::string_view code) {
  CheckCell(row, column);
  Styles& styles = book_.styles();
  try {
    styles.Check(code);
  } catch (const numfmt::FormatError& e) {
    throw HostError(
        std::string("Unable to set the NumberFormat property of the Range class: ") + e.what(),
        book_.FullName(), part_->partName());
  }
  const auto r = static_cast<std::uint32_t>(row), c = static_cast<std::uint32_t>(column);
  CellStore& cells = part_->cells();
  const CellStore::Cell* existing = cells.Find(r, c);
  const std::uint32_t current = existing ? existing->style : part_->DefaultStyle(r, c);
  if (part_->protectsFormats() && styles.IsLocked(current)) {
    throw HostError("The cell or chart you're trying to change is on a protected sheet (cell " +
                        WorksheetPart::ColumnName(c) + std::to_string(r) + " of sheet \"" + name_ +
                        "\" in \"" + book_.FullName() +
                        "\"). To make a change, unprotect the sheet.",
                    book_.FullName(), part_->partName());
  }
  const std::uint32_t xf = styles.XfWithFormat(current, code);
  if (existing != nullptr && xf == existing->style) return;
  if (existing == nullptr && xf == current) return;
  cells.Restyle(r, existing != nullptr ? *existing : cells.FindOrAdd(r, c), xf);
}

void BuiltinWorksheet::ForEachValueCell(int firstRow, int firstColumn, int lastRow, int lastColumn,
                                        const std::function<void(int row, int column)>& visit) {
  part_->cells().ForEachValueCell(firstRow, firstColumn, lastRow, lastColumn, visit);
}

}  // namespace orv::host
