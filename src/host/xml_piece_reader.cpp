#include "host/xml_piece_reader.h"

#include <algorithm>
#include <vector>

namespace orv::host {

XmlPieceReader::XmlPieceReader(Package::Reader& reader, std::string_view container,
                               std::string_view item, std::size_t pieceSize)
    : reader_(reader), container_(container), item_(item), pieceSize_(pieceSize) {}

std::string XmlPieceReader::Next() {
  const auto take = [this] {
    asked_ += pieceSize_;
    return [&reader = reader_, end = asked_] { return std::string(reader.Take(end)); };
  };
  if (reader_.size() < 2 * pieceSize_) return take()();
  // The reader is used by one thread at a time: the next stretch is asked for only once the
  // last one has come.
  std::string more = ahead_.valid() ? ahead_.get() : take()();
  if (!more.empty()) ahead_ = std::async(std::launch::async, take());
  return more;
}

bool XmlPieceReader::Fill() {
  const std::string more = Next();
  if (more.empty()) return false;
  window_.append(more);
  if (kept_ != nullptr) kept_->append(more);
  read_ += more.size();
  return true;
}

bool XmlPieceReader::Run(
    unsigned flags, const std::function<void(pugi::xml_node fragment, std::size_t piece)>& visit) {
  if (!Fill() || !XmlChunks::IsUtf8(window_)) return false;
  std::size_t contentBegin = 0;
  while (!XmlChunks::FindOpen(window_, container_, contentBegin, prefix_)) {
    if (!Fill()) return false;
  }
  const std::string& prefix = prefix_;
  const std::string head = window_.substr(0, contentBegin);
  const std::string pre = prefix.empty() ? "" : prefix + ":";
  const std::string closeTag = "</" + pre + container_;
  const std::string itemEnd = "</" + pre + item_;
  std::vector<std::size_t> bounds{contentBegin};
  if (window_[contentBegin - 2] == '/') {
    // One empty piece, as XmlChunks gives for an empty container.
    bounds.push_back(contentBegin);
    pugi::xml_document empty;
    visit(empty, 0);
    while (Fill()) {
    }
    skeleton_ = window_;
    chunks_ = XmlChunks::FromBounds(prefix, std::move(bounds));
    return true;
  }
  std::size_t start = contentBegin - windowStart_;
  // Where the search for the container's end tag goes on: each byte is looked at once.
  std::size_t searched = start;
  for (std::size_t piece = 0;; ++piece) {
    std::size_t close = std::string::npos, cut = std::string::npos;
    for (;;) {
      const std::string_view window(window_);
      close = window.find(closeTag, searched);
      if (close == std::string::npos && window.size() >= closeTag.size()) {
        searched = std::max(searched, window.size() - closeTag.size() + 1);
      }
      const std::size_t limit = close == std::string::npos ? window.size() : close;
      if (start + pieceSize_ < limit)
        cut = XmlChunks::CutAfter(window, itemEnd, start + pieceSize_, limit);
      if (cut != std::string::npos || close != std::string::npos) break;
      if (!Fill()) return false;
    }
    const std::size_t end = cut != std::string::npos ? cut : close;
    pugi::xml_document doc;
    if (!doc.load_buffer(window_.data() + start, end - start, flags | pugi::parse_fragment,
                         pugi::encoding_utf8)) {
      return false;
    }
    visit(doc, piece);
    bounds.push_back(windowStart_ + end);
    if (cut == std::string::npos) {
      while (Fill()) {
      }
      skeleton_ = head + window_.substr(end);
      chunks_ = XmlChunks::FromBounds(prefix, std::move(bounds));
      return true;
    }
    // What is parsed is dropped: the window holds about two pieces at most.
    window_.erase(0, end);
    windowStart_ += end;
    searched -= std::min(searched, end);
    start = 0;
  }
}

}  // namespace orv::host
