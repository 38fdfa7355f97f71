#include "host/cell_store.h"

#include <algorithm>
#include <bit>
#include <tuple>

namespace orv::host {

void CellStore::BeginRow(std::uint32_t row) {
  if (!rows_.empty()) {
    if (rows_.back().count == 0) {
      rows_.pop_back();  // a row element without cells holds nothing for us
    }
  }
  if (!rows_.empty() && rows_.back().number >= row) unordered_ = true;
  rows_.push_back(Row{row, static_cast<std::uint32_t>(cells_.size()), 0});
}

void CellStore::Add(std::uint16_t column, Kind kind, std::uint64_t payload, std::uint32_t style,
                    std::uint32_t spot) {
  Row& row = rows_.back();
  if (row.count > 0 && cells_.back().column >= column) unordered_ = true;
  cells_.push_back(Cell{payload, style, column, kind, 0});
  if (spotsValid_) spots_.push_back(spot);
  ++row.count;
}

std::uint64_t CellStore::AddText(std::string_view text) {
  texts_.append(text);
  textEnds_.push_back(static_cast<std::uint32_t>(texts_.size()));
  return textEnds_.size() - 1;
}

void CellStore::Append(CellStore&& later) {
  if (!later.rows_.empty() && later.rows_.back().count == 0) later.rows_.pop_back();
  if (later.rows_.empty()) return;
  if (!rows_.empty() && rows_.back().count == 0) rows_.pop_back();
  if (later.unordered_ || (!rows_.empty() && later.rows_.front().number <= rows_.back().number)) {
    unordered_ = true;
  }
  const auto cellBase = static_cast<std::uint32_t>(cells_.size());
  const std::uint64_t textBase = textEnds_.size();
  const auto byteBase = static_cast<std::uint32_t>(texts_.size());
  for (const Row& row : later.rows_)
    rows_.push_back(Row{row.number, row.first + cellBase, row.count});
  for (Cell cell : later.cells_) {
    if (cell.kind == Kind::Text || cell.kind == Kind::Error) cell.payload += textBase;
    cells_.push_back(cell);
  }
  spotsValid_ = spotsValid_ && later.spotsValid_;
  if (spotsValid_) {
    spots_.insert(spots_.end(), later.spots_.begin(), later.spots_.end());
  } else {
    std::vector<std::uint32_t>().swap(spots_);
  }
  texts_.append(later.texts_);
  for (const std::uint32_t end : later.textEnds_) textEnds_.push_back(end + byteBase);
  later = CellStore();
}

void CellStore::Finish() {
  if (!rows_.empty() && rows_.back().count == 0) rows_.pop_back();
  if (unordered_) {
    // Sorted, the cells no longer follow the file: spots would be read against the wrong text.
    spotsValid_ = false;
    std::vector<std::uint32_t>().swap(spots_);
    std::vector<std::tuple<std::uint32_t, std::uint16_t, std::uint32_t>> order;
    order.reserve(cells_.size());
    for (const Row& row : rows_) {
      for (std::uint32_t i = row.first; i < row.first + row.count; ++i) {
        order.emplace_back(row.number, cells_[i].column, i);
      }
    }
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
      return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
    });
    std::vector<Cell> cells;
    std::vector<Row> rows;
    for (const auto& [number, column, index] : order) {
      if (!rows.empty() && rows.back().number == number && cells.back().column == column) {
        cells.back() = cells_[index];
        continue;
      }
      if (rows.empty() || rows.back().number != number) {
        rows.push_back(Row{number, static_cast<std::uint32_t>(cells.size()), 0});
      }
      cells.push_back(cells_[index]);
      ++rows.back().count;
    }
    cells_ = std::move(cells);
    rows_ = std::move(rows);
    unordered_ = false;
  }
  // No shrink_to_fit: the spare capacity of a large array was never touched, so it costs no
  // memory, while shrinking would copy the whole array and briefly hold it twice.
}

void CellStore::Reserve(std::size_t cells) {
  if (cells > cells_.capacity()) cells_.reserve(cells);
  if (cells > spots_.capacity()) spots_.reserve(cells);
}

const CellStore::Row* CellStore::FindRow(std::uint32_t row) const {
  // Cells are visited row by row: the row this thread found last, and the one after it, are
  // tried first. The hint is the thread's own, so that threads reading the same store (each a
  // stretch of rows) neither race nor spoil each other's; it is only ever a guess, checked.
  thread_local std::size_t hint = 0;
  const std::size_t count = rows_.size();
  if (hint < count && rows_[hint].number == row) return &rows_[hint];
  if (hint + 1 < count && rows_[hint + 1].number == row) return &rows_[++hint];
  const auto r = std::lower_bound(rows_.begin(), rows_.end(), row,
                                  [](const Row& a, std::uint32_t n) { return a.number < n; });
  if (r == rows_.end() || r->number != row) return nullptr;
  hint = static_cast<std::size_t>(r - rows_.begin());
  return &*r;
}

std::pair<const CellStore::Cell*, const CellStore::Cell*> CellStore::RowCells(
    std::uint32_t row) const {
  const Row* r = FindRow(row);
  if (r == nullptr) return {nullptr, nullptr};
  return {cells_.data() + r->first, cells_.data() + r->first + r->count};
}

const CellStore::Cell* CellStore::FindInFile(std::uint32_t row, std::uint32_t column) const {
  const Row* r = FindRow(row);
  if (r == nullptr) return nullptr;
  const Cell* begin = cells_.data() + r->first;
  const Cell* end = begin + r->count;
  const Cell* c = std::lower_bound(begin, end, column,
                                   [](const Cell& a, std::uint32_t n) { return a.column < n; });
  return c != end && c->column == column ? c : nullptr;
}

const CellStore::Cell* CellStore::Find(std::uint32_t row, std::uint32_t column) const {
  if (const Cell* cell = FindInFile(row, column)) return cell;
  if (added_.empty()) return nullptr;
  const auto it = added_.find(KeyOf(row, column));
  return it == added_.end() ? nullptr : &it->second;
}

CellStore::Cell& CellStore::FindOrAdd(std::uint32_t row, std::uint32_t column) {
  if (const Cell* cell = FindInFile(row, column)) return const_cast<Cell&>(*cell);
  Cell& cell = added_[KeyOf(row, column)];
  cell.column = static_cast<std::uint16_t>(column);
  return cell;
}

void CellStore::Restyle(std::uint32_t row, const Cell& found, std::uint32_t style) {
  Cell& cell = const_cast<Cell&>(found);
  cell.style = style;
  cell.flags |= kStyleChanged;
  const bool inFile = &cell >= cells_.data() && &cell < cells_.data() + cells_.size();
  if (!inFile) return;
  if (row >= dirtyRows_.size())
    dirtyRows_.resize(std::max<std::size_t>(row + 1, dirtyRows_.size() * 2));
  if (!dirtyRows_[row]) {
    dirtyRows_[row] = true;
    ++changedRows_;
  }
}

bool CellStore::AnyRowChanged(std::uint32_t first, std::uint32_t last) const {
  for (std::uint32_t row = first; row <= last && row < dirtyRows_.size(); ++row) {
    if (dirtyRows_[row]) return true;
  }
  return false;
}

std::string_view CellStore::TextOf(const Cell& cell) const {
  const std::uint64_t i = cell.payload;
  const std::uint32_t begin = i == 0 ? 0 : textEnds_[i - 1];
  return std::string_view(texts_).substr(begin, textEnds_[i] - begin);
}

double CellStore::NumberOf(const Cell& cell) const {
  if (cell.kind == Kind::Boolean) return cell.payload != 0 ? 1 : 0;
  return std::bit_cast<double>(cell.payload);
}

bool CellStore::UsedBox(Box& box) const {
  bool any = false;
  const auto take = [&](std::uint32_t row, const Cell& cell) {
    if (cell.kind == Kind::Empty && cell.style == 0) return;
    const int r = static_cast<int>(row), c = cell.column;
    if (!any) {
      box = Box{r, c, r, c};
      any = true;
      return;
    }
    box.firstRow = std::min(box.firstRow, r);
    box.lastRow = std::max(box.lastRow, r);
    box.firstColumn = std::min(box.firstColumn, c);
    box.lastColumn = std::max(box.lastColumn, c);
  };
  for (const Row& row : rows_) {
    for (std::uint32_t i = row.first; i < row.first + row.count; ++i) take(row.number, cells_[i]);
  }
  for (const auto& [key, cell] : added_) take(static_cast<std::uint32_t>(key >> 16), cell);
  return any;
}

void CellStore::ForEachValueCell(int firstRow, int firstColumn, int lastRow, int lastColumn,
                                 const std::function<void(int row, int column)>& visit) const {
  if (lastRow < firstRow || lastColumn < firstColumn) return;
  auto r = std::lower_bound(rows_.begin(), rows_.end(), static_cast<std::uint32_t>(firstRow),
                            [](const Row& a, std::uint32_t n) { return a.number < n; });
  for (; r != rows_.end() && r->number <= static_cast<std::uint32_t>(lastRow); ++r) {
    const Cell* begin = cells_.data() + r->first;
    const Cell* end = begin + r->count;
    const Cell* c = std::lower_bound(begin, end, static_cast<std::uint32_t>(firstColumn),
                                     [](const Cell& a, std::uint32_t n) { return a.column < n; });
    for (; c != end && c->column <= lastColumn; ++c) {
      if (c->kind != Kind::Empty) visit(static_cast<int>(r->number), c->column);
    }
  }
}

}  // namespace orv::host
