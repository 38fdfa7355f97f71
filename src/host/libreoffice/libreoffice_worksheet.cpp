#include "host/libreoffice/libreoffice_worksheet.h"

#include <algorithm>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/sheet/CellFlags.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XCellRangesQuery.hpp>
#include <com/sun/star/sheet/XSheetCellRangeContainer.hpp>
#include <com/sun/star/sheet/XSheetCellRanges.hpp>
#include <com/sun/star/sheet/XUniqueCellFormatRangesSupplier.hpp>
#include <com/sun/star/table/CellRangeAddress.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/util/CellProtection.hpp>
#include <com/sun/star/util/XProtectable.hpp>

#include "host/libreoffice/libreoffice_process.h"
#include "host/libreoffice/uno_names.h"
#include "host/libreoffice/libreoffice_text_counts.h"
#include "host/libreoffice/libreoffice_workbook.h"
#include "host/worksheet_part.h"

namespace orv::host {


namespace {

bool CellBefore(int row, int column, int otherRow, int otherColumn) {
  return row != otherRow ? row < otherRow : column < otherColumn;
}

}  // namespace

LibreOfficeWorksheet::LibreOfficeWorksheet(LibreOfficeWorkbook& book, std::string name,
                                           Reference<css::sheet::XSpreadsheet> sheet)
    : book_(book), name_(std::move(name)), sheet_(std::move(sheet)) {}

::orv::host::Workbook& LibreOfficeWorksheet::Parent() { return book_; }

void LibreOfficeWorksheet::CheckCell(int row, int column) const {
  if (row < 1 || column < 1 || row > kMaxRows || column > kMaxColumns) {
    throw HostError("Application-defined or object-defined error: cell outside the sheet");
  }
}

void LibreOfficeWorksheet::Load() {
  if (loaded_) return;
  try {
    book_.Call([this] {
      ReadValues();
      ReadFormats();
    });
  } catch (const css::uno::Exception& e) {
    cells_.clear();
    strings_.clear();
    unlocked_.clear();
    throw HostError("LibreOffice could not read sheet \"" + name_ + "\" of \"" +
                        book_.FullName() + "\": " + UnoMessage(e),
                    book_.FullName());
  }
  loaded_ = true;
}

void LibreOfficeWorksheet::ReadValues() {
  namespace flags = css::sheet::CellFlags;
  const Reference<css::sheet::XCellRangesQuery> query(sheet_, UNO_QUERY_THROW);
  const Reference<css::sheet::XSheetCellRanges> content = query->queryContentCells(
      flags::VALUE | flags::DATETIME | flags::STRING | flags::FORMULA);
  const Sequence<css::table::CellRangeAddress> ranges = content->getRangeAddresses();
  for (const css::table::CellRangeAddress& a : ranges) {
    const Reference<css::sheet::XCellRangeData> data(
        sheet_->getCellRangeByPosition(a.StartColumn, a.StartRow, a.EndColumn, a.EndRow),
        UNO_QUERY_THROW);
    const Sequence<Sequence<Any>> rows = data->getDataArray();
    for (sal_Int32 r = 0; r < rows.getLength(); ++r) {
      const Sequence<Any>& row = rows[r];
      for (sal_Int32 c = 0; c < row.getLength(); ++c) {
        Cell cell{static_cast<int>(a.StartRow + r) + 1, static_cast<int>(a.StartColumn + c) + 1,
                  Kind::Error};
        const Any& value = row[c];
        double number = 0;
        rtl::OUString text;
        if (value >>= number) {
          cell.kind = Kind::Number;
          cell.number = number;
        } else if (value >>= text) {
          cell.kind = Kind::Text;
          cell.text = static_cast<std::uint32_t>(strings_.size());
          strings_.push_back(ToUtf8(text));
        }
        cells_.push_back(cell);
      }
    }
  }
  std::sort(cells_.begin(), cells_.end(), [](const Cell& a, const Cell& b) {
    return CellBefore(a.row, a.column, b.row, b.column);
  });
  const Sequence<css::table::CellRangeAddress> formulas =
      query->queryContentCells(flags::FORMULA)->getRangeAddresses();
  for (const css::table::CellRangeAddress& a : formulas) {
    ForEachCellIn(a.StartRow + 1, a.StartColumn + 1, a.EndRow + 1, a.EndColumn + 1,
                  [](Cell& cell) { cell.formula = true; });
  }
}

void LibreOfficeWorksheet::ReadFormats() {
  const Reference<css::util::XProtectable> protectable(sheet_, UNO_QUERY);
  protected_ = protectable.is() && protectable->isProtected();
  const Reference<css::sheet::XUniqueCellFormatRangesSupplier> supplier(sheet_, UNO_QUERY_THROW);
  const Reference<css::container::XIndexAccess> groups = supplier->getUniqueCellFormatRanges();
  const sal_Int32 count = groups->getCount();
  for (sal_Int32 g = 0; g < count; ++g) {
    const Reference<css::sheet::XSheetCellRanges> group(groups->getByIndex(g), UNO_QUERY_THROW);
    const Reference<css::beans::XPropertySet> properties(group, UNO_QUERY_THROW);
    sal_Int32 key = 0;
    properties->getPropertyValue("NumberFormat") >>= key;
    bool locked = true;
    if (protected_) {
      css::util::CellProtection protection;
      if (properties->getPropertyValue("CellProtection") >>= protection) {
        locked = protection.IsLocked;
      }
    }
    const Sequence<css::table::CellRangeAddress> ranges = group->getRangeAddresses();
    for (const css::table::CellRangeAddress& a : ranges) {
      const int firstRow = a.StartRow + 1, lastRow = a.EndRow + 1;
      const int firstColumn = a.StartColumn + 1, lastColumn = a.EndColumn + 1;
      if (!locked) unlocked_.push_back({firstRow, firstColumn, lastRow, lastColumn});
      if (key == 0) continue;  // the standard format every cell starts with
      ForEachCellIn(firstRow, firstColumn, lastRow, lastColumn,
                    [key](Cell& cell) { cell.key = key; });
    }
  }
}

template <typename Fn>
void LibreOfficeWorksheet::ForEachCellIn(int firstRow, int firstColumn, int lastRow,
                                         int lastColumn, Fn fn) {
  const auto before = [](const Cell& cell, const std::pair<int, int>& at) {
    return CellBefore(cell.row, cell.column, at.first, at.second);
  };
  auto it = std::lower_bound(cells_.begin(), cells_.end(), std::make_pair(firstRow, firstColumn),
                             before);
  while (it != cells_.end() && it->row <= lastRow) {
    if (it->column < firstColumn) {
      it = std::lower_bound(it, cells_.end(), std::make_pair(it->row, firstColumn), before);
    } else if (it->column > lastColumn) {
      it = std::lower_bound(it, cells_.end(), std::make_pair(it->row + 1, firstColumn), before);
    } else {
      fn(*it);
      ++it;
    }
  }
}

LibreOfficeWorksheet::Cell* LibreOfficeWorksheet::Find(int row, int column) {
  auto it = std::lower_bound(cells_.begin(), cells_.end(), std::make_pair(row, column),
                             [](const Cell& cell, const std::pair<int, int>& at) {
                               return CellBefore(cell.row, cell.column, at.first, at.second);
                             });
  if (it == cells_.end() || it->row != row || it->column != column) return nullptr;
  return &*it;
}

bool LibreOfficeWorksheet::IsLocked(int row, int column) const {
  return std::none_of(unlocked_.begin(), unlocked_.end(), [&](const Box& b) {
    return row >= b.firstRow && row <= b.lastRow && column >= b.firstColumn &&
           column <= b.lastColumn;
  });
}

Range LibreOfficeWorksheet::UsedRange() {
  Load();
  if (cells_.empty()) return Range(this, 1, 1, 1, 1);
  int firstColumn = cells_.front().column, lastColumn = firstColumn;
  for (const Cell& cell : cells_) {
    firstColumn = std::min(firstColumn, cell.column);
    lastColumn = std::max(lastColumn, cell.column);
  }
  const int firstRow = cells_.front().row, lastRow = cells_.back().row;
  return Range(this, firstRow, firstColumn, lastRow - firstRow + 1, lastColumn - firstColumn + 1);
}

std::string LibreOfficeWorksheet::OfficeText(Cell& cell) {
  if (!cell.fromOffice) {
    try {
      std::string shown;
      book_.Call([&] {
        const Reference<css::text::XTextRange> text(
            sheet_->getCellByPosition(cell.column - 1, cell.row - 1), UNO_QUERY_THROW);
        shown = ToUtf8(text->getString());
      });
      cell.text = static_cast<std::uint32_t>(strings_.size());
      strings_.push_back(std::move(shown));
      cell.fromOffice = true;
    } catch (const css::uno::Exception& e) {
      throw HostError("LibreOffice could not show cell " + WorksheetPart::ColumnName(static_cast<std::uint32_t>(cell.column)) +
                          std::to_string(cell.row) + " of sheet \"" + name_ + "\" in \"" +
                          book_.FullName() + "\": " + UnoMessage(e),
                      book_.FullName());
    }
  }
  return strings_[cell.text];
}

std::string LibreOfficeWorksheet::CellText(int row, int column) {
  CheckCell(row, column);
  Load();
  Cell* cell = Find(row, column);
  if (cell == nullptr) return {};
  if (cell->kind == Kind::Error) return OfficeText(*cell);
  const LibreOfficeWorkbook::Format& format = book_.FormatOf(cell->key);
  // A formula in the standard format shows its result in the format of its type, which only
  // LibreOffice knows: a comparison's 1 shows as TRUE. Only 0 and 1 can read differently.
  const bool typedResult = cell->formula && cell->key == 0 && cell->kind == Kind::Number &&
                           (cell->number == 0 || cell->number == 1);
  NoteRenderedText(format.compiled == nullptr || typedResult);
  if (format.compiled == nullptr || typedResult) return OfficeText(*cell);
  numfmt::CellValue value;
  if (cell->kind == Kind::Text) {
    value = numfmt::CellValue::Text(strings_[cell->text]);
  } else if (format.logical) {
    value = numfmt::CellValue::Boolean(cell->number != 0);
  } else {
    value = numfmt::CellValue::Number(format.compiled->IsDateFormat() ? book_.DateSerial(cell->number, format)
                                                                      : cell->number);
  }
  std::string text;
  format.compiled->RenderTo(value, book_.renderContext(), text);
  return text;
}

void LibreOfficeWorksheet::SetCellNumberFormat(int row, int column, std::string_view code) {
  CheckCell(row, column);
  Load();
  try {
    book_.formats().Get(code);
  } catch (const numfmt::FormatError& e) {
    throw HostError(
        std::string("Unable to set the NumberFormat property of the Range class: ") + e.what(),
        book_.FullName());
  }
  if (protected_ && IsLocked(row, column)) {
    throw HostError("The cell or chart you're trying to change is on a protected sheet (cell " +
                        WorksheetPart::ColumnName(static_cast<std::uint32_t>(column)) +
                        std::to_string(row) + " of sheet \"" + name_ + "\" in \"" +
                        book_.FullName() + "\"). To make a change, unprotect the sheet.",
                    book_.FullName());
  }
  const int key = book_.KeyOf(code);
  if (Cell* cell = Find(row, column)) {
    if (cell->key == key) return;
    cell->key = key;
    cell->fromOffice = false;
  }
  writes_.push_back({row, column, key});
}

void LibreOfficeWorksheet::ForEachValueCell(
    int firstRow, int firstColumn, int lastRow, int lastColumn,
    const std::function<void(int row, int column)>& visit) {
  Load();
  auto it = std::lower_bound(cells_.begin(), cells_.end(), std::make_pair(firstRow, firstColumn),
                             [](const Cell& cell, const std::pair<int, int>& at) {
                               return CellBefore(cell.row, cell.column, at.first, at.second);
                             });
  // Indices, not iterators: the visit may read the office's text of a cell, which adds a
  // string but never a cell.
  for (std::size_t i = static_cast<std::size_t>(it - cells_.begin());
       i < cells_.size() && cells_[i].row <= lastRow; ++i) {
    const Cell& cell = cells_[i];
    if (cell.column < firstColumn || cell.column > lastColumn) continue;
    visit(cell.row, cell.column);
  }
}

void LibreOfficeWorksheet::Flush() {
  if (writes_.empty()) return;
  // The last write to a cell wins; then cells are grouped by format, and each format's cells
  // become runs along rows, merged down while consecutive rows have the same run.
  std::stable_sort(writes_.begin(), writes_.end(), [](const Write& a, const Write& b) {
    return CellBefore(a.row, a.column, b.row, b.column);
  });
  std::vector<Write> last;
  for (std::size_t i = 0; i < writes_.size(); ++i) {
    if (i + 1 < writes_.size() && writes_[i + 1].row == writes_[i].row &&
        writes_[i + 1].column == writes_[i].column) {
      continue;
    }
    last.push_back(writes_[i]);
  }
  std::stable_sort(last.begin(), last.end(),
                   [](const Write& a, const Write& b) { return a.key < b.key; });
  try {
    const Reference<css::sheet::XCellRangeAddressable> addressable(sheet_, UNO_QUERY_THROW);
    const sal_Int16 sheetIndex = addressable->getRangeAddress().Sheet;
    const Reference<css::lang::XMultiServiceFactory> factory(book_.document(), UNO_QUERY_THROW);
    for (std::size_t begin = 0; begin < last.size();) {
      const int key = last[begin].key;
      std::size_t end = begin;
      std::vector<css::table::CellRangeAddress> boxes;
      while (end < last.size() && last[end].key == key) {
        const Write& first = last[end];
        int lastColumn = first.column;
        ++end;
        while (end < last.size() && last[end].key == key && last[end].row == first.row &&
               last[end].column == lastColumn + 1) {
          ++lastColumn;
          ++end;
        }
        css::table::CellRangeAddress box;
        box.Sheet = sheetIndex;
        box.StartRow = first.row - 1;
        box.EndRow = first.row - 1;
        box.StartColumn = first.column - 1;
        box.EndColumn = lastColumn - 1;
        // Runs come row by row; a run equal to the one of the row above extends its box.
        bool merged = false;
        for (auto b = boxes.rbegin(); b != boxes.rend() && b->EndRow >= box.StartRow - 1; ++b) {
          if (b->EndRow == box.StartRow - 1 && b->StartColumn == box.StartColumn &&
              b->EndColumn == box.EndColumn) {
            b->EndRow = box.EndRow;
            merged = true;
            break;
          }
        }
        if (!merged) boxes.push_back(box);
      }
      const Reference<css::sheet::XSheetCellRangeContainer> container(
          factory->createInstance("com.sun.star.sheet.SheetCellRanges"), UNO_QUERY_THROW);
      container->addRangeAddresses(
          Sequence<css::table::CellRangeAddress>(boxes.data(), static_cast<sal_Int32>(boxes.size())),
          false);
      const Reference<css::beans::XPropertySet> properties(container, UNO_QUERY_THROW);
      properties->setPropertyValue("NumberFormat", Any(static_cast<sal_Int32>(key)));
      begin = end;
    }
  } catch (const css::uno::Exception& e) {
    throw HostError("LibreOffice could not give the cells of sheet \"" + name_ + "\" of \"" +
                        book_.FullName() + "\" their new formats: " + UnoMessage(e),
                    book_.FullName());
  }
  writes_.clear();
}

}  // namespace orv::host
