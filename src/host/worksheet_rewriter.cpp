#include "host/worksheet_rewriter.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <pugixml.hpp>
#include <utility>
#include <vector>

#include "host/object_model.h"
#include "host/worksheet_part.h"
#include "host/xml_part.h"

namespace orv::host {

namespace {

constexpr unsigned kFlags = XmlPart::kParseFlags | pugi::parse_comments | pugi::parse_pi;

std::uint32_t RowOf(std::uint64_t key) { return static_cast<std::uint32_t>(key >> 16); }
std::uint32_t ColumnOf(std::uint64_t key) { return static_cast<std::uint32_t>(key & 0xFFFF); }

std::string Reference(std::uint32_t row, std::uint32_t column) {
  return WorksheetPart::ColumnName(column) + std::to_string(row);
}

// Appends what pugixml writes. A carriage return in the tree came from "&#13;" (a parser turns
// every literal one into a line feed), and pugixml writes it as it is: it is written back as
// the reference, or the next reader would see a line feed.
class StringWriter : public pugi::xml_writer {
 public:
  explicit StringWriter(std::string& out) : out_(out) {}
  void write(const void* data, std::size_t size) override {
    std::string_view text(static_cast<const char*>(data), size);
    for (std::size_t cr; (cr = text.find('\r')) != std::string_view::npos;) {
      out_.append(text.substr(0, cr));
      out_ += "&#13;";
      text.remove_prefix(cr + 1);
    }
    out_.append(text);
  }

 private:
  std::string& out_;
};

void SetStyle(pugi::xml_node c, std::uint32_t style) {
  pugi::xml_attribute s = c.attribute("s");
  if (!s) {
    const pugi::xml_attribute r = c.attribute("r");
    s = r ? c.insert_attribute_after("s", r) : c.prepend_attribute("s");
  }
  s.set_value(style);
}

}  // namespace

class WorksheetRewriter::PieceWriter {
 public:
  PieceWriter(const WorksheetPart& part, const std::string& prefix)
      : cells_(part.cells()), row_(prefix + "row"), c_(prefix + "c") {}

  // Applies the changes to the rows of `fragment`, whose first row follows `rowBefore`, and
  // places `added` cells (sorted) in it.
  void Apply(pugi::xml_node fragment, std::uint32_t rowBefore, const Added& added) {
    std::size_t next = 0;
    std::uint32_t lastRow = rowBefore;
    for (pugi::xml_node row = fragment.first_child(); row; row = row.next_sibling()) {
      if (row.type() != pugi::node_element || row_ != row.name()) continue;
      std::uint32_t number = lastRow + 1;
      if (pugi::xml_attribute r = row.attribute("r")) {
        number = r.as_uint(0);
      } else {
        // Rows may be inserted before it: its number must no longer depend on its position.
        row.prepend_attribute("r").set_value(number);
      }
      lastRow = number;
      while (next < added.size() && RowOf(added[next].first) < number) {
        next = NewRow(fragment, row, added, next);
      }
      std::size_t end = next;
      while (end < added.size() && RowOf(added[end].first) == number) ++end;
      if (end != next || cells_.RowChanged(number)) {
        ApplyRow(row, number, added, next, end);
      }
      next = end;
    }
    while (next < added.size()) next = NewRow(fragment, pugi::xml_node(), added, next);
  }

  // Appends `text`, the rows of piece `piece` to which no cell is added, to `out` with the
  // changed formats written where reading found each cell's format written (the cells' spots),
  // without parsing it again. False, with nothing appended, when a changed cell has no spot or
  // the text does not hold there what reading saw.
  bool SpliceAtSpots(std::string_view text, const WorksheetPart::Piece& piece, std::string& out) {
    if (!cells_.spotsInFileOrder() || !piece.plainRows || piece.cellEnd > cells_.cellCount()) {
      return false;
    }
    edits_.clear();
    std::size_t last = 0;
    for (std::size_t i = piece.cellBegin; i < piece.cellEnd; ++i) {
      const CellStore::Cell& cell = cells_.CellAt(i);
      if ((cell.flags & CellStore::kStyleChanged) == 0) continue;
      const std::uint32_t spot = cells_.SpotAt(i);
      const std::size_t offset = spot >> 2;
      if (spot == CellStore::kNoSpot || offset < last || offset >= text.size()) return false;
      if ((spot & 3) == CellStore::kStyleValue) {
        // s="digits" with the same quote on both sides.
        if (offset < 3 || text[offset - 3] != 's' || text[offset - 2] != '=') return false;
        const char quote = text[offset - 1];
        if (quote != '"' && quote != '\'') return false;
        std::size_t end = offset;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
        if (end == offset || end >= text.size() || text[end] != quote) return false;
        edits_.push_back({offset, end - offset, cell.style});
        last = end;
      } else {
        // After the quote ending r's value or after the element's name, before a blank, the
        // end of the start tag or of an empty element.
        const char before = text[offset - 1], after = text[offset];
        const bool named = offset > c_.size() && text[offset - c_.size() - 1] == '<' &&
                           text.compare(offset - c_.size(), c_.size(), c_) == 0;
        if (before != '"' && before != '\'' && !named) return false;
        if (after != ' ' && after != '\t' && after != '\n' && after != '\r' && after != '/' &&
            after != '>') {
          return false;
        }
        edits_.push_back({offset, 0, cell.style});
        last = offset;
      }
    }
    Emit(text, out);
    return true;
  }

  // Appends `text`, the rows of a piece to which no cell is added, to `out` with the changed
  // formats written into the cells' own bytes; everything else stays as it was. False, with
  // nothing appended, when the piece needs more than that (a row without its number, an
  // attribute written with a reference).
  bool Splice(std::string_view text, std::string& out) {
    original_ = text;
    buffer_.assign(text);
    pugi::xml_document doc;
    // Only elements and the values of "r" and "s" are looked at, and those only when nothing
    // in them would be decoded: the least parsing is enough.
    if (!doc.load_buffer_inplace(buffer_.data(), buffer_.size(),
                                 pugi::parse_minimal | pugi::parse_fragment,
                                 pugi::encoding_utf8)) {
      return false;
    }
    edits_.clear();
    for (pugi::xml_node row = doc.first_child(); row; row = row.next_sibling()) {
      if (row.type() != pugi::node_element || row_ != row.name()) continue;
      const pugi::xml_attribute r = row.attribute("r");
      if (!r || !Plain(r.value())) return false;
      const std::uint32_t number = r.as_uint(0);
      if (!cells_.RowChanged(number)) continue;
      auto [stored, storedEnd] = cells_.RowCells(number);
      std::uint32_t column = 0;
      for (pugi::xml_node c = row.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element || std::strcmp(c.name(), c_.c_str()) != 0) continue;
        ++column;
        // The first of each, as a lookup by name finds it.
        pugi::xml_attribute ref, s;
        for (pugi::xml_attribute a = c.first_attribute(); a; a = a.next_attribute()) {
          const char* name = a.name();
          if (name[0] == 'r' && name[1] == '\0' && !ref) ref = a;
          if (name[0] == 's' && name[1] == '\0' && !s) s = a;
        }
        if (ref) {
          if (!Plain(ref.value())) return false;
          std::uint32_t refRow = 0;
          WorksheetPart::ParseReference(ref.value(), refRow, column);
        }
        while (stored != storedEnd && stored->column < column) ++stored;
        if (stored != storedEnd && stored->column == column &&
            (stored->flags & CellStore::kStyleChanged) != 0 &&
            !SpliceStyle(c, ref, s, stored->style)) {
          return false;
        }
      }
    }
    Emit(text, out);
    return true;
  }

 private:
  // Appends `text` with edits_ made.
  void Emit(std::string_view text, std::string& out) const {
    std::size_t from = 0;
    char number[16];
    for (const Edit& edit : edits_) {
      out.append(text.substr(from, edit.offset - from));
      const auto written = std::to_chars(number, number + sizeof number, edit.style).ptr;
      if (edit.erase == 0) out += " s=\"";
      out.append(number, written);
      if (edit.erase == 0) out += '"';
      from = edit.offset + edit.erase;
    }
    out.append(text.substr(from));
  }

  // At `offset`, `erase` bytes (a format's value) give way to `style`; with none erased, the
  // whole attribute is inserted.
  struct Edit {
    std::size_t offset = 0;
    std::size_t erase = 0;
    std::uint32_t style = 0;
  };

  // True when a parser that decodes would read `value` as it is written: no reference, no
  // line break or tab to normalise.
  static bool Plain(const char* value) { return std::strpbrk(value, "&\t\n\r") == nullptr; }

  // Where the stored copy of `value` (a name or an attribute value inside buffer_) ends in the
  // original text, or npos when the text there does not hold exactly those bytes.
  std::size_t EndOf(const char* value, std::string_view text) const {
    const std::size_t length = std::strlen(value);
    if (value < buffer_.data() || value + length > buffer_.data() + buffer_.size()) {
      return std::string_view::npos;
    }
    const auto offset = static_cast<std::size_t>(value - buffer_.data());
    if (offset + length >= text.size() || text.compare(offset, length, value, length) != 0) {
      return std::string_view::npos;
    }
    return offset + length;
  }

  // Records the edit giving cell `c`, with attributes `r` and `s` (either may be empty), the
  // format `style`, as SetStyle would write it.
  bool SpliceStyle(pugi::xml_node c, pugi::xml_attribute r, pugi::xml_attribute s,
                   std::uint32_t style) {
    const std::string_view text(original_);
    if (s) {
      if (!Plain(s.value())) return false;
      const std::size_t end = EndOf(s.value(), text);
      if (end == std::string_view::npos || (text[end] != '"' && text[end] != '\'')) return false;
      const std::size_t length = std::strlen(s.value());
      if (length == 0) return false;
      edits_.push_back({end - length, length, style});
    } else if (r) {
      const std::size_t end = EndOf(r.value(), text);
      if (end == std::string_view::npos || (text[end] != '"' && text[end] != '\'')) return false;
      edits_.push_back({end + 1, 0, style});
    } else {
      const std::size_t end = EndOf(c.name(), text);
      if (end == std::string_view::npos ||
          (text[end] != ' ' && text[end] != '\t' && text[end] != '\n' && text[end] != '\r' &&
           text[end] != '/' && text[end] != '>')) {
        return false;
      }
      edits_.push_back({end, 0, style});
    }
    return true;
  }

  // A new row element before `before` (or at the end) with the added cells of one row.
  std::size_t NewRow(pugi::xml_node parent, pugi::xml_node before, const Added& added,
                     std::size_t next) {
    const std::uint32_t number = RowOf(added[next].first);
    pugi::xml_node row = before ? parent.insert_child_before(row_.c_str(), before)
                                : parent.append_child(row_.c_str());
    row.append_attribute("r").set_value(number);
    for (; next < added.size() && RowOf(added[next].first) == number; ++next) {
      NewCell(row, pugi::xml_node(), added[next]);
    }
    return next;
  }

  void NewCell(pugi::xml_node row, pugi::xml_node before,
               const std::pair<std::uint64_t, const CellStore::Cell*>& cell) {
    pugi::xml_node c;
    if (before) {
      c = row.insert_child_before(c_.c_str(), before);
    } else if (pugi::xml_node last = LastCell(row)) {
      c = row.insert_child_after(c_.c_str(), last);
    } else if (row.first_child()) {
      // No cell yet: before the row's other children (an extLst follows the cells).
      c = row.insert_child_before(c_.c_str(), row.first_child());
    } else {
      c = row.append_child(c_.c_str());
    }
    c.append_attribute("r").set_value(Reference(RowOf(cell.first), ColumnOf(cell.first)).c_str());
    c.append_attribute("s").set_value(cell.second->style);
  }

  pugi::xml_node LastCell(pugi::xml_node row) const {
    pugi::xml_node last;
    for (pugi::xml_node c = row.first_child(); c; c = c.next_sibling()) {
      if (c.type() == pugi::node_element && c_ == c.name()) last = c;
    }
    return last;
  }

  void ApplyRow(pugi::xml_node row, std::uint32_t number, const Added& added, std::size_t next,
                std::size_t end) {
    // The row's cells in the store and in the part are both in column order.
    auto [stored, storedEnd] = cells_.RowCells(number);
    std::uint32_t column = 0;
    for (pugi::xml_node c = row.first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element || c_ != c.name()) continue;
      ++column;
      if (pugi::xml_attribute r = c.attribute("r")) {
        std::uint32_t refRow = 0;
        WorksheetPart::ParseReference(r.value(), refRow, column);
      } else if (next != end) {
        // Cells are inserted in this row: positions must not shift the ones after them.
        c.prepend_attribute("r").set_value(Reference(number, column).c_str());
      }
      while (next < end && ColumnOf(added[next].first) < column) NewCell(row, c, added[next++]);
      while (stored != storedEnd && stored->column < column) ++stored;
      if (stored != storedEnd && stored->column == column &&
          (stored->flags & CellStore::kStyleChanged) != 0) {
        SetStyle(c, stored->style);
      }
    }
    for (; next < end; ++next) NewCell(row, pugi::xml_node(), added[next]);
  }

  const CellStore& cells_;
  std::string row_, c_;
  std::string buffer_;         // the piece being spliced, parsed in place
  std::string_view original_;  // the same piece as it was read
  std::vector<Edit> edits_;    // in the order of their offsets
};

WorksheetRewriter::WorksheetRewriter(const WorksheetPart& part)
    : part_(part),
      prefix_(part.chunks().prefix().empty() ? "" : part.chunks().prefix() + ":"),
      added_(part.chunks().count()),
      writer_(std::make_unique<PieceWriter>(part, prefix_)) {
  // Each added cell goes into the first piece whose rows reach its row, else the last piece
  // with rows, else a piece of its own.
  const auto& pieces = part.pieces();
  std::size_t lastWithRows = std::numeric_limits<std::size_t>::max();
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (pieces[i].hasRows) lastWithRows = i;
  }
  for (const auto& [key, cell] : part.cells().added()) {
    std::uint32_t reach = 0;
    std::size_t target = lastWithRows;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      if (!pieces[i].hasRows) continue;
      reach = std::max(reach, pieces[i].lastRow);
      if (reach >= RowOf(key)) {
        target = i;
        break;
      }
    }
    (target < added_.size() ? added_[target] : alone_).emplace_back(key, &cell);
  }
}

WorksheetRewriter::~WorksheetRewriter() = default;

bool WorksheetRewriter::Next(std::string& out, const Source& source) {
  const XmlChunks& chunks = part_.chunks();
  StringWriter writer(out);
  constexpr unsigned kSave = pugi::format_raw | pugi::format_no_declaration;
  if (step_ == 0) {
    const std::string_view head = source(chunks.contentBegin());
    if (alone_.empty()) {
      out.append(head);
    } else {
      pugi::xml_document doc;
      writer_->Apply(doc, 0, alone_);
      const bool empty = chunks.contentBegin() == chunks.contentEnd() && head.size() >= 2 &&
                         head[head.size() - 2] == '/';
      // <sheetData/> opens to take the rows.
      out.append(empty ? head.substr(0, head.size() - 2) : head);
      if (empty) out += '>';
      doc.save(writer, "", kSave, pugi::encoding_utf8);
      if (empty) out += "</" + prefix_ + "sheetData>";
    }
  } else if (step_ <= chunks.count()) {
    const std::size_t i = step_ - 1;
    const WorksheetPart::Piece& piece = part_.pieces()[i];
    const std::string_view text = source(chunks.end(i));
    bool dirty = !added_[i].empty();
    if (!dirty && piece.hasRows) dirty = part_.cells().AnyRowChanged(piece.firstRow, piece.lastRow);
    if (!dirty) {
      out.append(text);
    } else if (!added_[i].empty() ||
               !(writer_->SpliceAtSpots(text, piece, out) || writer_->Splice(text, out))) {
      pugi::xml_document doc;
      if (!doc.load_buffer(text.data(), text.size(), kFlags | pugi::parse_fragment,
                           pugi::encoding_utf8)) {
        throw HostError("The worksheet part " + part_.partName() + " changed since it was read");
      }
      writer_->Apply(doc, piece.rowBefore, added_[i]);
      doc.save(writer, "", kSave, pugi::encoding_utf8);
    }
  } else if (step_ == chunks.count() + 1) {
    out.append(source(std::string_view::npos));
  } else {
    return false;
  }
  ++step_;
  return true;
}

std::string WorksheetRewriter::Rewrite(const WorksheetPart& part, const std::string& xml) {
  std::string out;
  out.reserve(xml.size() + xml.size() / 8);
  std::size_t position = 0;
  const Source source = [&](std::size_t end) {
    end = std::min(end, xml.size());
    const std::string_view text = std::string_view(xml).substr(position, end - position);
    position = end;
    return text;
  };
  WorksheetRewriter rewriter(part);
  while (rewriter.Next(out, source)) {
  }
  return out;
}

}  // namespace orv::host
