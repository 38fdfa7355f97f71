#pragma once

// A sheet of a LibreOffice document, read in bulk on first use: the cells that hold content
// (their ranges queried at once, their values fetched one range at a time) and their number
// formats (one query for the ranges that share a format). Format writes are kept and written
// one range list per format at Save.

#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "host/object_model.h"

namespace orv::host {

class LibreOfficeWorkbook;

class LibreOfficeWorksheet : public Worksheet {
 public:
  LibreOfficeWorksheet(LibreOfficeWorkbook& book, std::string name,
                       css::uno::Reference<css::sheet::XSpreadsheet> sheet);

  const std::string& Name() const override { return name_; }
  ::orv::host::Workbook& Parent() override;
  Range UsedRange() override;
  std::string CellText(int row, int column) override;
  void SetCellNumberFormat(int row, int column, std::string_view code) override;
  void ForEachValueCell(int firstRow, int firstColumn, int lastRow, int lastColumn,
                        const std::function<void(int row, int column)>& visit) override;

  // Writes the kept format changes to the document.
  void Flush();
  // Some cell got a format that is not yet written to the document.
  bool HasChanges() const { return !writes_.empty(); }

 private:
  enum class Kind : std::uint8_t { Number, Text, Error };
  struct Cell {
    int row, column;
    Kind kind;
    bool fromOffice = false;  // `text` holds LibreOffice's own rendering
    bool formula = false;
    int key = 0;
    double number = 0;
    std::uint32_t text = 0;  // index into strings_
  };
  struct Box {
    int firstRow, firstColumn, lastRow, lastColumn;
  };
  struct Write {
    int row, column, key;
  };

  void Load();
  void ReadValues();
  void ReadFormats();
  Cell* Find(int row, int column);
  // Calls fn for each cell with content inside the box (rows and columns from 1).
  template <typename Fn>
  void ForEachCellIn(int firstRow, int firstColumn, int lastRow, int lastColumn, Fn fn);
  std::string OfficeText(Cell& cell);
  void CheckCell(int row, int column) const;
  bool IsLocked(int row, int column) const;

  LibreOfficeWorkbook& book_;
  std::string name_;
  css::uno::Reference<css::sheet::XSpreadsheet> sheet_;
  bool loaded_ = false;
  bool protected_ = false;
  std::vector<Cell> cells_;  // by row, then column
  std::vector<std::string> strings_;
  std::vector<Box> unlocked_;  // on a protected sheet, the cells that may still change
  std::vector<Write> writes_;
};

}  // namespace orv::host
