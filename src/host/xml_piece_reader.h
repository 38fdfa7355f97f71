#pragma once

// Reads a large part from the package a piece at a time, cutting it as XmlChunks does while
// the bytes arrive, so that the whole tree is never in memory, nor the whole text unless the
// caller keeps it. A part of several pieces is inflated on a thread of its own, one stretch
// ahead of the parsing, and its pieces may be parsed and read on several threads, their
// results taken in order.

#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <string_view>

#include "host/package.h"
#include "host/xml_chunks.h"

namespace orv::host {

class XmlPieceReader {
 public:
  // Reads through `reader` the content of the first `container` element, cut after `item` end
  // tags into pieces of about `pieceSize` bytes.
  XmlPieceReader(Package::Reader& reader, std::string_view container, std::string_view item,
                 std::size_t pieceSize);

  // Calls visit(fragment, piece) for every piece in order. False when the part must be read
  // whole instead: not UTF-8, no container, a piece that does not parse alone, or the part
  // ending early (visit may have been called for some pieces then). After true, chunks() has
  // the bounds and skeleton() the part without the container's content.
  bool Run(unsigned flags,
           const std::function<void(pugi::xml_node fragment, std::size_t piece)>& visit);

  // What reading one piece gave, kept until its turn comes.
  struct Result {
    virtual ~Result() = default;
  };
  // Reads a piece; may run on any of the threads, several at once.
  using ReadPiece =
      std::function<std::unique_ptr<Result>(pugi::xml_node fragment, std::size_t piece)>;
  // Parses the piece again on the caller's thread (for a result that needed the pieces before
  // it); the fragment lives until the next call.
  using Reparse = std::function<pugi::xml_node()>;
  // Takes the result of piece `piece`, in order, on the caller's thread.
  using JoinPiece =
      std::function<void(std::unique_ptr<Result> result, std::size_t piece, const Reparse& again)>;
  // As Run above, with read(fragment, piece) on `threads` threads (1: on the caller's, piece
  // after piece) and join(result, piece, again) on the caller's thread in order. What read
  // throws leaves Run at that piece's turn; a piece that does not parse ends Run with false at
  // its turn, after the pieces before it were joined.
  bool Run(unsigned flags, unsigned threads, const ReadPiece& read, const JoinPiece& join);

  // Appends every byte read from the part to `text` from now on.
  void KeepText(std::string& text) { kept_ = &text; }

  // The container's name prefix ("x" for <x:sheetData>), known before the first visit.
  const std::string& prefix() const { return prefix_; }
  XmlChunks& chunks() { return chunks_; }
  const std::string& skeleton() const { return skeleton_; }

 private:
  // Appends the next stretch of the part to the window; false at its end.
  bool Fill();
  // The next stretch of the part, inflated ahead when the part is large; empty at its end.
  std::string Next();
  class Pool;

  Package::Reader& reader_;
  std::string container_;
  std::string item_;
  std::size_t pieceSize_;
  std::string window_;  // the part's bytes from windowStart_ on
  std::size_t windowStart_ = 0;
  std::size_t read_ = 0;  // bytes read from the part
  std::string prefix_;
  XmlChunks chunks_;
  std::string skeleton_;
  std::string* kept_ = nullptr;
  std::size_t asked_ = 0;  // the part's bytes asked of the reader
  std::future<std::string> ahead_;
};

}  // namespace orv::host
