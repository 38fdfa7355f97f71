#include "host/object_model.h"

namespace orv::host {

Range::Range(::orv::host::Worksheet* sheet, int row, int column, int rows, int columns)
    : sheet_(sheet), row_(row), column_(column), rows_(rows), columns_(columns) {
  if (sheet_ != nullptr &&
      (row < 1 || column < 1 || rows < 1 || columns < 1 || row + rows - 1 > Worksheet::kMaxRows ||
       column + columns - 1 > Worksheet::kMaxColumns)) {
    throw HostError("Application-defined or object-defined error: cell outside the sheet");
  }
}

void Range::Require() const {
  // What the automation layer says when a member is called on no object.
  if (sheet_ == nullptr) throw HostError("Object variable or With block variable not set");
}

RangeCollection::RangeCollection(const Range& range, bool rows)
    : sheet_(&range.Worksheet()),
      row_(range.Row()),
      column_(range.Column()),
      rows_(range.RowCount()),
      columns_(range.ColumnCount()),
      isRows_(rows) {}

int RangeCollection::count() const { return isRows_ ? rows_ : columns_; }

Range RangeCollection::operator()(int index) const {
  if (index < 1) throw HostError("Application-defined or object-defined error: index below 1");
  if (isRows_) return Range(sheet_, row_ + index - 1, column_, 1, columns_);
  return Range(sheet_, row_, column_ + index - 1, rows_, 1);
}

RangeCollection Range::Rows() const { return RangeCollection(*this, true); }

RangeCollection Range::Columns() const { return RangeCollection(*this, false); }

int Range::Row() const {
  Require();
  return row_;
}

int Range::Column() const {
  Require();
  return column_;
}

int Range::RowCount() const {
  Require();
  return rows_;
}

int Range::ColumnCount() const {
  Require();
  return columns_;
}

::orv::host::Worksheet& Range::Worksheet() const {
  Require();
  return *sheet_;
}

std::string Range::Text() const {
  Require();
  return sheet_->CellText(row_, column_);
}

const numfmt::Locale* Range::TextNames() const {
  Require();
  return sheet_->CellTextNames(row_, column_);
}

void Range::NumberFormat(std::string_view code) const {
  Require();
  for (int r = row_; r < row_ + rows_; ++r) {
    for (int c = column_; c < column_ + columns_; ++c) sheet_->SetCellNumberFormat(r, c, code);
  }
}

void Worksheet::ForEachValueCellJudged(int firstRow, int firstColumn, int lastRow,
                                       int lastColumn, const CellJudge& judge,
                                       const CellApply& apply) {
  std::string text;
  ForEachValueCell(firstRow, firstColumn, lastRow, lastColumn, [&](int row, int column) {
    text.clear();
    if (judge(row, column, text)) apply(row, column, text);
  });
}

}  // namespace orv::host
