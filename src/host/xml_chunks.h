#pragma once

// Large parts (a worksheet's rows, the shared strings) are parsed a piece at a time so that the
// document tree of the whole part never exists at once. The pieces are cut at the end tags of
// the container's items; each piece is then an XML fragment pugixml parses on its own, and a
// cut in the wrong place shows as a parse error, upon which the caller parses the whole part.

#include <cstddef>
#include <functional>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace orv::host {

class XmlChunks {
 public:
  // Splits UTF-8 `xml` around the content of the first element named `container` (with any
  // prefix), cutting that content after `item` end tags into pieces of about `pieceSize` bytes.
  // Nothing when no such element is found.
  static std::optional<XmlChunks> Split(std::string_view xml, std::string_view container,
                                        std::string_view item, std::size_t pieceSize);
  // A split with the given piece bounds (content begin, cuts, content end).
  static XmlChunks FromBounds(std::string prefix, std::vector<std::size_t> bounds);
  // Finds the start tag of the first element named `container` in `xml`: the offset after it
  // and the name's prefix. False when `xml` does not hold the whole tag.
  static bool FindOpen(std::string_view xml, std::string_view container, std::size_t& contentBegin,
                       std::string& prefix);
  // The offset after the first end tag `itemEnd` ("</x:row") at or after `from` that ends
  // before `limit`; npos when there is none.
  static std::size_t CutAfter(std::string_view xml, std::string_view itemEnd, std::size_t from,
                              std::size_t limit);

  // Parses every piece of `xml` as a fragment with `flags` and calls visit(fragment, piece) in
  // order. A piece that does not parse is joined with all that follow it (the cut was wrong, or
  // the part is malformed: then the whole part is parsed for the reason, thrown as HostError
  // naming `file` and `part`). The pieces as finally parsed replace this split's.
  void ParsePieces(std::string_view xml, unsigned flags, const std::string& file,
                   std::string_view part,
                   const std::function<void(pugi::xml_node fragment, std::size_t piece)>& visit);
  // Parses piece `i` alone into `doc`; false when it does not parse.
  bool ParsePiece(std::string_view xml, std::size_t i, unsigned flags,
                  pugi::xml_document& doc) const;

  // The part without the container's content: the container emptied.
  std::string Skeleton(std::string_view xml) const;
  // The number of pieces and the byte range [begin, end) of piece `i`.
  std::size_t count() const { return bounds_.size() - 1; }
  std::size_t begin(std::size_t i) const { return bounds_[i]; }
  std::size_t end(std::size_t i) const { return bounds_[i + 1]; }
  std::size_t contentBegin() const { return bounds_.front(); }
  std::size_t contentEnd() const { return bounds_.back(); }
  // The prefix of the container's name ("x" for <x:sheetData>), "" without one.
  const std::string& prefix() const { return prefix_; }

  // Whether `bytes` are UTF-8 by their byte-order mark and declaration.
  static bool IsUtf8(std::string_view bytes);

 private:
  std::vector<std::size_t> bounds_;
  std::string prefix_;
};

}  // namespace orv::host
