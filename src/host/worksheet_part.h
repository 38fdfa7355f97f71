#pragma once

// One worksheet part: its cells read into a CellStore, its protection, and where its rows lie
// in the part so that a save rewrites only the pieces holding changed cells.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/cell_store.h"
#include "host/xml_chunks.h"
#include "numfmt/number_format.h"

namespace orv::host {

class Package;
class ProgressTicker;
class SharedStrings;

class WorksheetPart {
 public:
  // Bytes of sheet data parsed at a time: a piece's tree takes about five times its text, and
  // each reading thread holds one.
  static constexpr std::size_t kPieceSize = std::size_t{1} << 19;

  // Where each piece of the part's rows lies: the row number before it, its rows' range, and
  // the range of its cells in the store (while the store keeps them in file order).
  struct Piece {
    std::uint32_t rowBefore = 0;
    std::uint32_t firstRow = 0;
    std::uint32_t lastRow = 0;
    bool hasRows = false;
    std::size_t cellBegin = 0;
    std::size_t cellEnd = 0;
    // Every row is numbered plainly (r="7"): its cells may be rewritten at their spots.
    bool plainRows = true;
  };

  // Reads part `partName` of `package`, keeping its text when it is at most `keptTextLimit`
  // bytes, its pieces parsed on `threads` threads (0: the machine's cores); throws HostError
  // for a broken part.
  WorksheetPart(Package& package, std::string partName, const SharedStrings& strings,
                numfmt::DateSystem dateSystem, std::uint64_t keptTextLimit = 0,
                unsigned threads = 1, ProgressTicker* ticker = nullptr);

  const std::string& partName() const { return partName_; }
  CellStore& cells() { return cells_; }
  const CellStore& cells() const { return cells_; }
  // The value of a cell as the number-format engine takes it.
  numfmt::CellValue ValueOf(const CellStore::Cell& cell) const;
  // The format of a cell that has no cell element: its row's (<row customFormat="1" s>), else
  // its column's (<col style>), else the default.
  std::uint32_t DefaultStyle(std::uint32_t row, std::uint32_t column) const;
  // Whether the sheet is protected against formatting cells.
  bool protectsFormats() const { return protectsFormats_; }

  const XmlChunks& chunks() const { return chunks_; }
  // Whether the part was UTF-8 as stored (else its text was converted on reading).
  bool storedAsUtf8() const { return storedAsUtf8_; }
  const std::vector<Piece>& pieces() const { return pieces_; }
  // The part's whole text as read, when it was kept (UTF-8, read a piece at a time, within the
  // limit): a save rewrites it without inflating the part again. Else null.
  const std::string* keptText() const { return keptComplete_ ? &kept_ : nullptr; }

  // "B7" -> row 7, column 2; false for anything else.
  static bool ParseReference(std::string_view ref, std::uint32_t& row, std::uint32_t& column);
  // Column 2 -> "B".
  static std::string ColumnName(std::uint32_t column);

 private:
  // The rows of one piece, read on any thread, then joined to the sheet's in order.
  class RowReader;

  // Reads the part a piece at a time as it inflates, the pieces on `threads` threads; false
  // when it must be read whole.
  bool ReadStreamed(Package& package, std::uint64_t keptTextLimit, unsigned threads,
                    ProgressTicker* ticker);
  void ReadWhole(Package& package, ProgressTicker* ticker);
  // Adds a piece's rows to the sheet's; `lastRow` is the number of the last row before it.
  void Join(RowReader& rows, std::size_t piece, std::uint32_t& lastRow);
  // Reserves the cells of a part of `partSize` bytes from those of its first piece.
  void ReserveCells(std::uint64_t partSize);
  // Protection and column formats from the part without its rows; checks the root.
  void ReadSkeleton(const pugi::xml_document& skeleton, const std::string& file);

  std::string partName_;
  const SharedStrings& strings_;
  numfmt::DateSystem dateSystem_;
  CellStore cells_;
  XmlChunks chunks_;
  std::vector<Piece> pieces_;
  struct ColumnRange {
    std::uint32_t first, last, style;
  };
  std::vector<ColumnRange> columnStyles_;
  std::map<std::uint32_t, std::uint32_t> rowStyles_;
  bool protectsFormats_ = false;
  bool storedAsUtf8_ = true;
  std::string kept_;
  bool keptComplete_ = false;
};

}  // namespace orv::host
