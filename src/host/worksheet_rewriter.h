#pragma once

// Writes a worksheet part anew with its changed cell formats: pieces of the sheet data without
// a change are copied byte for byte, pieces whose only changes are formats of existing cells
// get the new values written into their own bytes, and the others are parsed, given the new
// formats and the cells that had no element, and written again.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/cell_store.h"

namespace orv::host {

class WorksheetPart;

class WorksheetRewriter {
 public:
  // Gives the part's text as it was read (in UTF-8), in order: the bytes from where the last
  // call ended up to offset `end` (to the end of the part for npos). Valid until the next call.
  using Source = std::function<std::string_view(std::size_t end)>;

  explicit WorksheetRewriter(const WorksheetPart& part);
  ~WorksheetRewriter();
  WorksheetRewriter(const WorksheetRewriter&) = delete;
  WorksheetRewriter& operator=(const WorksheetRewriter&) = delete;

  // Appends the next stretch of the new part to `out`, reading the old one from `source`;
  // false once the part is complete.
  bool Next(std::string& out, const Source& source);

  // The whole new part from the whole old text `xml`.
  static std::string Rewrite(const WorksheetPart& part, const std::string& xml);

 private:
  using Added = std::vector<std::pair<std::uint64_t, const CellStore::Cell*>>;
  class PieceWriter;

  const WorksheetPart& part_;
  std::string prefix_;
  std::vector<Added> added_;  // by piece
  Added alone_;               // for a sheet without rows
  std::unique_ptr<PieceWriter> writer_;
  std::size_t step_ = 0;  // 0 the head, 1..n the pieces, n + 1 the tail
};

}  // namespace orv::host
