#include "host/worksheet_part.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "host/object_model.h"
#include "host/package.h"
#include "host/iso_date_text.h"
#include "host/package_error.h"
#include "host/shared_strings.h"
#include "host/xml_part.h"
#include "host/progress_ticker.h"
#include "host/xml_piece_reader.h"

namespace orv::host {

namespace {

// Whether an element's name is `want`; inline, as it is asked of every element of the sheet.
inline bool Named(const char* name, const std::string& want) {
  for (const char* w = want.c_str(); *name == *w; ++name, ++w) {
    if (*name == '\0') return true;
  }
  return false;
}

bool ParseNumber(std::string_view s, double& value) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n'))
    s.remove_suffix(1);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  const auto r = std::from_chars(s.data(), s.data() + s.size(), value);
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && !s.empty();
}

}  // namespace

class WorksheetPart::RowReader : public XmlPieceReader::Result {
 public:
  RowReader(const WorksheetPart& part, const std::string& prefix)
      : partName_(part.partName_), strings_(part.strings_), dateSystem_(part.dateSystem_) {
    NameElements(prefix);
  }

  // Reads the rows of `fragment`, the last row before it being `lastRow`.
  void Read(pugi::xml_node fragment, std::uint32_t lastRow, const std::string& file) {
    // Offsets in the piece's text are measured from the start of the parsed buffer, found from
    // the first element (pugixml knows its offset only while the tree has one buffer).
    base_ = nullptr;
    for (pugi::xml_node n = fragment.first_child(); n; n = n.next_sibling()) {
      if (n.type() != pugi::node_element) continue;
      const std::ptrdiff_t offset = n.offset_debug();
      if (offset >= 0) base_ = n.name() - offset;
      break;
    }
    ReadRows(fragment, lastRow, file);
    lastRow_ = lastRow;
  }
  // Whether the first row of `fragment` has no number, which only the rows before it give.
  bool NumberedByRowsBefore(pugi::xml_node fragment) const {
    for (pugi::xml_node row = fragment.first_child(); row; row = row.next_sibling()) {
      if (row.type() == pugi::node_element && Named(row.name(), row_)) {
        return !row.attribute("r");
      }
    }
    return false;
  }

  CellStore cells_;
  Piece info_;
  std::map<std::uint32_t, std::uint32_t> rowStyles_;
  std::uint32_t lastRow_ = 0;  // the number of the piece's last row, else the one before it
  bool unread_ = false;        // left for the caller's thread, as NumberedByRowsBefore

 private:
  void NameElements(const std::string& prefix);
  void ReadRows(pugi::xml_node fragment, std::uint32_t& lastRow, const std::string& file);
  void ReadCell(pugi::xml_node c, std::uint32_t row, std::uint32_t column, const std::string& file);

  const std::string& partName_;
  const SharedStrings& strings_;
  numfmt::DateSystem dateSystem_;
  // Qualified names of the sheet data elements, with the part's prefix.
  std::string row_, c_, v_, is_, t_, r_;
  std::string scratch_;
  const char* base_ = nullptr;  // where the piece's text starts in the parsed buffer

  // The spot (see CellStore::kNoSpot) of cell `c`, whose s attributes are `s` (the first of
  // `sCount`) and whose first r attribute is `r`.
  std::uint32_t SpotOf(pugi::xml_node c, pugi::xml_attribute s, int sCount,
                       pugi::xml_attribute r) const;
};

namespace {

// Whether the parser left the value of `a` as the text has it: decoding a reference shortens a
// value, leaving the rest of its old bytes between the new end and the closing quote, where an
// unchanged value has only the end the parser wrote over the quote, then blanks up to the next
// attribute or the end of the tag.
bool WrittenAsRead(pugi::xml_attribute a) {
  const char* value = a.value();
  const char* p = value + std::strlen(value) + 1;
  const pugi::xml_attribute next = a.next_attribute();
  const char* stop = next ? next.name() : nullptr;
  if (stop != nullptr && stop < p) return false;
  for (;; ++p) {
    if (stop != nullptr && p >= stop) return true;
    if (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') continue;
    return stop == nullptr && (*p == '>' || *p == '/' || *p == '\0');
  }
}

}  // namespace

std::uint32_t WorksheetPart::RowReader::SpotOf(pugi::xml_node c, pugi::xml_attribute s,
                                               int sCount, pugi::xml_attribute r) const {
  if (base_ == nullptr || sCount > 1) return CellStore::kNoSpot;
  // A cell whose reference the parser decoded is written anew.
  if (r && !WrittenAsRead(r)) return CellStore::kNoSpot;
  const auto offset = [&](const char* at, std::uint32_t kind) {
    if (at < base_ || at - base_ > static_cast<std::ptrdiff_t>(CellStore::kMaxSpotOffset)) {
      return CellStore::kNoSpot;
    }
    return (static_cast<std::uint32_t>(at - base_) << 2) | kind;
  };
  if (s) {
    // Digits only: nothing in them was decoded, so they stand where the text has them.
    const char* value = s.value();
    if (*value == '\0') return CellStore::kNoSpot;
    for (const char* p = value; *p != '\0'; ++p) {
      if (*p < '0' || *p > '9') return CellStore::kNoSpot;
    }
    return offset(value, CellStore::kStyleValue);
  }
  if (r) {
    // After the quote that ends r's value (nothing in it was decoded).
    const char* value = r.value();
    return offset(value + std::strlen(value) + 1, CellStore::kStyleInsert);
  }
  return offset(c.name() + std::strlen(c.name()), CellStore::kStyleInsert);
}

bool WorksheetPart::ParseReference(std::string_view ref, std::uint32_t& row,
                                   std::uint32_t& column) {
  std::size_t i = 0;
  std::uint32_t col = 0;
  while (i < ref.size() && i < 4) {
    char ch = ref[i];
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    if (ch < 'A' || ch > 'Z') break;
    col = col * 26 + static_cast<std::uint32_t>(ch - 'A' + 1);
    ++i;
  }
  if (i == 0 || col > static_cast<std::uint32_t>(Worksheet::kMaxColumns)) return false;
  if (i == ref.size()) return false;
  std::uint32_t r = 0;
  for (; i < ref.size(); ++i) {
    const char ch = ref[i];
    if (ch < '0' || ch > '9') return false;
    r = r * 10 + static_cast<std::uint32_t>(ch - '0');
    if (r > static_cast<std::uint32_t>(Worksheet::kMaxRows)) return false;
  }
  if (r < 1) return false;
  row = r;
  column = col;
  return true;
}

std::string WorksheetPart::ColumnName(std::uint32_t column) {
  std::string name;
  while (column > 0) {
    const std::uint32_t rem = (column - 1) % 26;
    name.insert(name.begin(), static_cast<char>('A' + rem));
    column = (column - 1) / 26;
  }
  return name;
}

WorksheetPart::WorksheetPart(Package& package, std::string partName, const SharedStrings& strings,
                             numfmt::DateSystem dateSystem, std::uint64_t keptTextLimit,
                             unsigned threads, ProgressTicker* ticker)
    : partName_(std::move(partName)), strings_(strings), dateSystem_(dateSystem) {
  if (!ReadStreamed(package, keptTextLimit, threads, ticker)) {
    std::string().swap(kept_);
    keptComplete_ = false;
    cells_ = CellStore();
    pieces_.clear();
    rowStyles_.clear();
    ReadWhole(package, ticker);
  }
}

bool WorksheetPart::ReadStreamed(Package& package, std::uint64_t keptTextLimit, unsigned threads,
                                 ProgressTicker* ticker) {
  const std::string& file = package.path();
  const std::unique_ptr<Package::Reader> reader = package.OpenReader(partName_);
  XmlPieceReader pieces(*reader, "sheetData", "row", kPieceSize);
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  // Kept whole only up to a size: reserved once, as growing would briefly hold it twice.
  const bool keep = reader->size() > 0 && reader->size() <= keptTextLimit;
  if (keep) {
    kept_.reserve(reader->size());
    pieces.KeepText(kept_);
  }
  std::uint32_t lastRow = 0;
  const auto readPiece = [&](pugi::xml_node fragment, std::size_t piece) {
    auto rows = std::make_unique<RowReader>(*this, pieces.prefix());
    if (piece > 0 && rows->NumberedByRowsBefore(fragment)) {
      rows->unread_ = true;
    } else {
      rows->Read(fragment, 0, file);
    }
    return std::unique_ptr<XmlPieceReader::Result>(std::move(rows));
  };
  const auto joinPiece = [&](std::unique_ptr<XmlPieceReader::Result> result, std::size_t piece,
                             const XmlPieceReader::Reparse& again) {
    auto& rows = static_cast<RowReader&>(*result);
    if (rows.unread_) rows.Read(again(), lastRow, file);
    Join(rows, piece, lastRow);
    if (piece == 0) ReserveCells(reader->size());
    if (ticker != nullptr && reader->size() > 0) {
      ticker->Tick(static_cast<double>(piece + 1) * kPieceSize / static_cast<double>(reader->size()));
    }
  };
  if (!pieces.Run(XmlPart::kParseFlags | pugi::parse_embed_pcdata, threads, readPiece, joinPiece)) {
    return false;
  }
  pugi::xml_document skeleton;
  const std::string& text = pieces.skeleton();
  if (!skeleton.load_buffer(text.data(), text.size(), XmlPart::kParseFlags)) return false;
  chunks_ = std::move(pieces.chunks());
  ReadSkeleton(skeleton, file);
  cells_.Finish();
  keptComplete_ = keep && kept_.size() == reader->size();
  if (!keptComplete_) std::string().swap(kept_);
  return true;
}

void WorksheetPart::ReserveCells(std::uint64_t partSize) {
  // The first piece tells how densely the part holds cells; a tenth more covers the variation.
  if (partSize < 4 * kPieceSize) return;
  const double perPiece = static_cast<double>(cells_.cellCount());
  cells_.Reserve(static_cast<std::size_t>(perPiece * 1.1 * static_cast<double>(partSize) /
                                          static_cast<double>(kPieceSize)));
}

void WorksheetPart::ReadWhole(Package& package, ProgressTicker* ticker) {
  const std::string& file = package.path();
  std::string stored = package.Read(partName_);
  storedAsUtf8_ = XmlChunks::IsUtf8(stored);
  const std::string xml = XmlPart::ToUtf8(std::move(stored), file, partName_);
  std::optional<XmlChunks> chunks = XmlChunks::Split(xml, "sheetData", "row", kPieceSize);
  const std::string skeletonXml = chunks ? chunks->Skeleton(xml) : xml;
  pugi::xml_document skeleton;
  XmlPart::Load(skeleton, skeletonXml.data(), skeletonXml.size(), file, partName_);
  if (!chunks) {
    ReadSkeleton(skeleton, file);
    throw ReadError(file, partName_, "the worksheet has no <sheetData>");
  }
  chunks_ = std::move(*chunks);
  ReadSkeleton(skeleton, file);
  std::uint32_t lastRow = 0;
  chunks_.ParsePieces(xml, XmlPart::kParseFlags | pugi::parse_embed_pcdata, file, partName_,
                      [&](pugi::xml_node fragment, std::size_t piece) {
                        RowReader rows(*this, chunks_.prefix());
                        rows.Read(fragment, lastRow, file);
                        Join(rows, piece, lastRow);
                        if (ticker != nullptr) {
                          ticker->Tick(static_cast<double>(piece + 1) * kPieceSize /
                                       static_cast<double>(xml.size() + 1));
                        }
                      });
  cells_.Finish();
}

void WorksheetPart::Join(RowReader& rows, std::size_t piece, std::uint32_t& lastRow) {
  rows.info_.rowBefore = lastRow;
  pieces_.resize(piece + 1);
  pieces_[piece] = rows.info_;
  lastRow = rows.lastRow_ != 0 ? rows.lastRow_ : lastRow;
  for (const auto& [row, style] : rows.rowStyles_) rowStyles_[row] = style;
  pieces_[piece].cellBegin = cells_.cellCount();
  cells_.Append(std::move(rows.cells_));
  pieces_[piece].cellEnd = cells_.cellCount();
}

void WorksheetPart::RowReader::NameElements(const std::string& prefix) {
  const std::string pre = prefix.empty() ? "" : prefix + ":";
  row_ = pre + "row";
  c_ = pre + "c";
  v_ = pre + "v";
  is_ = pre + "is";
  t_ = pre + "t";
  r_ = pre + "r";
}

void WorksheetPart::ReadSkeleton(const pugi::xml_document& skeleton, const std::string& file) {
  const pugi::xml_node root = skeleton.document_element();
  if (!XmlPart::Is(root, ooxml::kMain, "worksheet")) {
    throw ReadError(file, partName_, "the root element is not <worksheet>");
  }
  if (!XmlPart::Child(root, ooxml::kMain, "sheetData")) {
    throw ReadError(file, partName_, "the worksheet has no <sheetData>");
  }
  for (pugi::xml_node node = skeleton.first_child(); node; node = node.next_sibling()) {
    if (node.type() == pugi::node_doctype) {
      throw ReadError(file, partName_,
                      "the XML has a DOCTYPE declaration, which a workbook part never has "
                      "(entity definitions are refused)");
    }
  }
  // Protection stops formatting unless formatCells="0" allows it.
  const pugi::xml_node protection = XmlPart::Child(root, ooxml::kMain, "sheetProtection");
  protectsFormats_ = protection.attribute("sheet").as_bool(false) &&
                     protection.attribute("formatCells").as_bool(true);
  for (pugi::xml_node cols = root.first_child(); cols; cols = cols.next_sibling()) {
    if (!XmlPart::Is(cols, ooxml::kMain, "cols")) continue;
    for (pugi::xml_node col = cols.first_child(); col; col = col.next_sibling()) {
      if (!XmlPart::Is(col, ooxml::kMain, "col") || !col.attribute("style")) continue;
      columnStyles_.push_back(ColumnRange{col.attribute("min").as_uint(0),
                                          col.attribute("max").as_uint(0),
                                          col.attribute("style").as_uint(0)});
    }
  }
}

void WorksheetPart::RowReader::ReadRows(pugi::xml_node fragment, std::uint32_t& lastRow,
                                        const std::string& file) {
  Piece& info = info_;
  info = Piece{};
  info.rowBefore = lastRow;
  for (pugi::xml_node row = fragment.first_child(); row; row = row.next_sibling()) {
    if (row.type() != pugi::node_element || !Named(row.name(), row_)) continue;
    std::uint32_t number = lastRow + 1;
    const pugi::xml_attribute r = row.attribute("r");
    if (r) number = r.as_uint(0);
    // A row without its number, or with one written unusually, is written anew on saving.
    if (!r || std::strpbrk(r.value(), "&\t\n\r") != nullptr || !WrittenAsRead(r)) {
      info.plainRows = false;
    }
    if (number < 1 || number > static_cast<std::uint32_t>(Worksheet::kMaxRows)) {
      throw ReadError(file, partName_,
                      "a row has the number \"" + std::string(row.attribute("r").value()) +
                          "\", outside the sheet");
    }
    lastRow = number;
    if (row.attribute("customFormat").as_bool(false)) {
      rowStyles_[number] = row.attribute("s").as_uint(0);
    }
    info.firstRow = info.hasRows ? std::min(info.firstRow, number) : number;
    info.lastRow = std::max(info.lastRow, number);
    info.hasRows = true;
    cells_.BeginRow(number);
    std::uint32_t column = 0;
    for (pugi::xml_node c = row.first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element || !Named(c.name(), c_)) continue;
      ++column;
      if (pugi::xml_attribute r = c.attribute("r")) {
        std::uint32_t refRow = 0;
        if (!ParseReference(r.value(), refRow, column)) {
          throw ReadError(file, partName_,
                          "a cell has the reference \"" + std::string(r.value()) +
                              "\", which is not a cell of the sheet");
        }
      }
      if (column > static_cast<std::uint32_t>(Worksheet::kMaxColumns)) {
        throw ReadError(file, partName_, "row " + std::to_string(number) + " has too many cells");
      }
      ReadCell(c, number, column, file);
    }
  }
}

void WorksheetPart::RowReader::ReadCell(pugi::xml_node c, std::uint32_t row, std::uint32_t column,
                                        const std::string& file) {
  std::uint32_t style = 0;
  std::string_view type;
  pugi::xml_attribute sAttribute, rAttribute;
  int sCount = 0;
  for (pugi::xml_attribute a = c.first_attribute(); a; a = a.next_attribute()) {
    const char* name = a.name();
    if (name[0] == 's' && name[1] == '\0') {
      style = a.as_uint(0);
      if (sCount++ == 0) sAttribute = a;
    } else if (name[0] == 't' && name[1] == '\0') {
      type = a.value();
    } else if (name[0] == 'r' && name[1] == '\0' && !rAttribute) {
      rAttribute = a;
    }
  }
  pugi::xml_node v, is;
  for (pugi::xml_node child = c.first_child(); child; child = child.next_sibling()) {
    if (Named(child.name(), v_)) {
      v = child;
    } else if (Named(child.name(), is_)) {
      is = child;
    }
  }
  const auto where = [&] { return ColumnName(column) + std::to_string(row); };
  CellStore::Kind kind = CellStore::Kind::Empty;
  std::uint64_t payload = 0;
  const std::string_view text = v ? v.text().get() : "";
  if (type == "inlineStr") {
    scratch_.clear();
    for (pugi::xml_node part = is.first_child(); part; part = part.next_sibling()) {
      if (Named(part.name(), t_)) {
        SharedStrings::AppendText(scratch_, part.text().get());
      } else if (Named(part.name(), r_)) {
        for (pugi::xml_node run = part.first_child(); run; run = run.next_sibling()) {
          if (Named(run.name(), t_)) {
            SharedStrings::AppendText(scratch_, run.text().get());
          }
        }
      }
    }
    if (is) {
      kind = CellStore::Kind::Text;
      payload = cells_.AddText(scratch_);
    }
  } else if (!v) {
    // No cached value: the cell shows nothing until the application computes it.
  } else if (type.empty() || type == "n") {
    double number = 0;
    if (ParseNumber(text, number)) {
      kind = CellStore::Kind::Number;
      payload = std::bit_cast<std::uint64_t>(number);
    } else if (!text.empty()) {
      throw ReadError(file, partName_,
                      "cell " + where() + " holds \"" + std::string(text) + "\", not a number");
    }
  } else if (type == "s") {
    std::uint32_t index = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), index);
    if (r.ec == std::errc() && r.ptr == text.data() + text.size() && index < strings_.size()) {
      kind = CellStore::Kind::Shared;
      payload = index;
    } else {
      // No index, or one the table lacks: other readers show nothing there. Only the style of
      // a cell is ever written back, so the value stays as it was.
      kind = CellStore::Kind::Text;
      payload = cells_.AddText({});
    }
  } else if (type == "str") {
    scratch_.clear();
    SharedStrings::AppendText(scratch_, text);
    kind = CellStore::Kind::Text;
    payload = cells_.AddText(scratch_);
  } else if (type == "b") {
    kind = CellStore::Kind::Boolean;
    payload = (text == "1" || text == "true") ? 1 : 0;
  } else if (type == "e") {
    kind = CellStore::Kind::Error;
    payload = cells_.AddText(text);
  } else if (type == "d") {
    const std::optional<double> serial = ParseIsoDateText(text, dateSystem_);
    if (!serial) {
      throw ReadError(file, partName_,
                      "cell " + where() + " holds \"" + std::string(text) + "\", not an ISO date");
    }
    kind = CellStore::Kind::Number;
    payload = std::bit_cast<std::uint64_t>(*serial);
  } else {
    throw ReadError(file, partName_,
                    "cell " + where() + " has the unknown type \"" + std::string(type) + "\"");
  }
  cells_.Add(static_cast<std::uint16_t>(column), kind, payload, style,
             SpotOf(c, sAttribute, sCount, rAttribute));
}

std::uint32_t WorksheetPart::DefaultStyle(std::uint32_t row, std::uint32_t column) const {
  if (const auto it = rowStyles_.find(row); it != rowStyles_.end()) return it->second;
  for (const ColumnRange& range : columnStyles_) {
    if (column >= range.first && column <= range.last) return range.style;
  }
  return 0;
}

numfmt::CellValue WorksheetPart::ValueOf(const CellStore::Cell& cell) const {
  switch (cell.kind) {
    case CellStore::Kind::Number:
      return numfmt::CellValue::Number(cells_.NumberOf(cell));
    case CellStore::Kind::Shared:
      return numfmt::CellValue::Text(strings_.at(cell.payload));
    case CellStore::Kind::Text:
      return numfmt::CellValue::Text(cells_.TextOf(cell));
    case CellStore::Kind::Boolean:
      return numfmt::CellValue::Boolean(cell.payload != 0);
    case CellStore::Kind::Error:
      return numfmt::CellValue::Error(cells_.TextOf(cell));
    case CellStore::Kind::Empty:
      break;
  }
  return numfmt::CellValue::Empty();
}

}  // namespace orv::host
