#pragma once

// The cells of one worksheet, held compactly: rows sorted by number, each a run of cells sorted
// by column in one array. Finding a cell is two binary searches and allocates nothing. Cells
// that get a format without having been in the file are kept apart.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orv::host {

class CellStore {
 public:
  enum class Kind : std::uint8_t { Empty, Number, Shared, Text, Boolean, Error };
  static constexpr std::uint8_t kStyleChanged = 1;

  struct Cell {
    std::uint64_t payload = 0;  // number bits, shared-string index, or text index
    std::uint32_t style = 0;
    std::uint16_t column = 0;
    Kind kind = Kind::Empty;
    std::uint8_t flags = 0;
  };
  struct Box {
    int firstRow = 1, firstColumn = 1, lastRow = 1, lastColumn = 1;
  };

  // Where in its piece's text a cell's format is written, for rewriting it without parsing
  // the piece again: (offset << 2) | kStyleValue for the digits of its s attribute,
  // (offset << 2) | kStyleInsert for where an s attribute goes in a cell without one, kNoSpot
  // when the cell must be rewritten by parsing.
  static constexpr std::uint32_t kNoSpot = 0;
  static constexpr std::uint32_t kStyleValue = 1;
  static constexpr std::uint32_t kStyleInsert = 2;
  static constexpr std::uint32_t kMaxSpotOffset = (std::uint32_t{1} << 30) - 1;

  // Building, in file order: a row, then its cells.
  void BeginRow(std::uint32_t row);
  void Add(std::uint16_t column, Kind kind, std::uint64_t payload, std::uint32_t style,
           std::uint32_t spot = kNoSpot);
  // A text kept by this store, as a payload for Add.
  std::uint64_t AddText(std::string_view text);
  // Room for `cells` cells, so that building does not copy the array as it grows.
  void Reserve(std::size_t cells);
  // Adds the rows and cells of `later`, built alone from the text after this store's.
  void Append(CellStore&& later);
  // Ends building: rows and cells out of order are sorted (a repeated cell: the last wins).
  void Finish();

  // The cell at row and column, from 1; null when the sheet has none there.
  const Cell* Find(std::uint32_t row, std::uint32_t column) const;
  // The cell at row and column, created (without a value) when there is none.
  Cell& FindOrAdd(std::uint32_t row, std::uint32_t column);
  // Gives the cell at `row` (found by Find or FindOrAdd) the format `style`.
  void Restyle(std::uint32_t row, const Cell& cell, std::uint32_t style);
  // Whether row `row` holds restyled cells of the file; whether any row in [first, last] does.
  bool RowChanged(std::uint32_t row) const { return row < dirtyRows_.size() && dirtyRows_[row]; }
  bool AnyRowChanged(std::uint32_t first, std::uint32_t last) const;

  // The cells of row `row` read from the file, sorted by column; empty when it has none.
  std::pair<const Cell*, const Cell*> RowCells(std::uint32_t row) const;

  std::string_view TextOf(const Cell& cell) const;
  double NumberOf(const Cell& cell) const;
  // The box of every cell with a value or a non-default format; nothing on an empty sheet.
  bool UsedBox(Box& box) const;
  // Visits the cells with a value inside the box, row by row, left to right.
  void ForEachValueCell(int firstRow, int firstColumn, int lastRow, int lastColumn,
                        const std::function<void(int row, int column)>& visit) const;

  // The cells read from the file, in file order unless `spotsInFileOrder()` is false (Finish
  // sorted them), with their spots.
  std::size_t cellCount() const { return cells_.size(); }
  const Cell& CellAt(std::size_t index) const { return cells_[index]; }
  std::uint32_t SpotAt(std::size_t index) const { return spots_[index]; }
  bool spotsInFileOrder() const { return spotsValid_ && spots_.size() == cells_.size(); }

  // Cells added, by (row << 16 | column).
  const std::map<std::uint64_t, Cell>& added() const { return added_; }
  bool changed() const { return changedRows_ != 0 || !added_.empty(); }

  static std::uint64_t KeyOf(std::uint32_t row, std::uint32_t column) {
    return (std::uint64_t{row} << 16) | column;
  }

 private:
  struct Row {
    std::uint32_t number;
    std::uint32_t first;
    std::uint32_t count;
  };
  const Row* FindRow(std::uint32_t row) const;
  const Cell* FindInFile(std::uint32_t row, std::uint32_t column) const;

  std::vector<Row> rows_;
  std::vector<Cell> cells_;
  std::vector<std::uint32_t> spots_;  // by cell, while spotsValid_
  bool spotsValid_ = true;
  std::string texts_;
  std::vector<std::uint32_t> textEnds_;
  std::map<std::uint64_t, Cell> added_;
  std::vector<bool> dirtyRows_;  // by row number
  std::size_t changedRows_ = 0;
  bool unordered_ = false;
};

}  // namespace orv::host
