#pragma once

// A worksheet of the built-in host: the object-model face of a WorksheetPart.

#include <memory>
#include <string>

#include "host/object_model.h"
#include "host/worksheet_part.h"

namespace orv::host {

class BuiltinWorkbook;

class BuiltinWorksheet : public Worksheet {
 public:
  BuiltinWorksheet(BuiltinWorkbook& book, std::string name, std::unique_ptr<WorksheetPart> part);

  const std::string& Name() const override { return name_; }
  ::orv::host::Workbook& Parent() override;
  Range UsedRange() override;
  std::string CellText(int row, int column) override;
  const numfmt::Locale* CellTextNames(int row, int column) override;
  void SetCellNumberFormat(int row, int column, std::string_view code) override;
  void ForEachValueCell(int firstRow, int firstColumn, int lastRow, int lastColumn,
                        const std::function<void(int row, int column)>& visit) override;
  // Judges bands of cells on several threads (HostOptions::visitThreads), applies in order.
  void ForEachValueCellJudged(int firstRow, int firstColumn, int lastRow, int lastColumn,
                              const CellJudge& judge, const CellApply& apply) override;

  WorksheetPart& part() { return *part_; }

 private:
  void CheckCell(int row, int column) const;

  BuiltinWorkbook& book_;
  std::string name_;
  std::unique_ptr<WorksheetPart> part_;
};

}  // namespace orv::host
