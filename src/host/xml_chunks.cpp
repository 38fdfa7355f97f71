#include "host/xml_chunks.h"

#include <strings.h>

#include "host/package_error.h"
#include "host/xml_part.h"

namespace orv::host {

namespace {

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c == '.' || static_cast<unsigned char>(c) >= 0x80;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The end of the tag whose '<' is before `from`: the position after its '>', skipping quoted
// attribute values (which may hold '>').
std::size_t TagEnd(std::string_view xml, std::size_t from) {
  char quote = 0;
  for (std::size_t i = from; i < xml.size(); ++i) {
    const char c = xml[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i + 1;
    }
  }
  return std::string_view::npos;
}

}  // namespace

bool XmlChunks::FindOpen(std::string_view xml, std::string_view container,
                         std::size_t& contentBegin, std::string& prefix) {
  // The start tag: '<', an optional "prefix:", the name, then a blank, '/' or '>'.
  std::size_t at = 0;
  std::size_t open = std::string_view::npos;
  while ((at = xml.find(container, at)) != std::string_view::npos) {
    const std::size_t after = at + container.size();
    std::size_t lt = std::string_view::npos;
    std::string_view pre;
    if (at > 0 && xml[at - 1] == '<') {
      lt = at - 1;
    } else if (at > 1 && xml[at - 1] == ':') {
      std::size_t p = at - 1;
      while (p > 0 && IsNameChar(xml[p - 1])) --p;
      if (p > 0 && p < at - 1 && xml[p - 1] == '<') {
        lt = p - 1;
        pre = xml.substr(p, at - 1 - p);
      }
    }
    if (lt != std::string_view::npos && after < xml.size() &&
        (IsSpace(xml[after]) || xml[after] == '/' || xml[after] == '>')) {
      open = lt;
      prefix = std::string(pre);
      break;
    }
    at = after;
  }
  if (open == std::string_view::npos) return false;
  contentBegin = TagEnd(xml, open);
  return contentBegin != std::string_view::npos;
}

std::size_t XmlChunks::CutAfter(std::string_view xml, std::string_view itemEnd, std::size_t from,
                                std::size_t limit) {
  const std::size_t tag = xml.find(itemEnd, from);
  if (tag == std::string_view::npos || tag >= limit) return std::string_view::npos;
  const std::size_t cut = TagEnd(xml, tag + itemEnd.size());
  return cut == std::string_view::npos || cut > limit ? std::string_view::npos : cut;
}

XmlChunks XmlChunks::FromBounds(std::string prefix, std::vector<std::size_t> bounds) {
  XmlChunks chunks;
  chunks.prefix_ = std::move(prefix);
  chunks.bounds_ = std::move(bounds);
  return chunks;
}

std::optional<XmlChunks> XmlChunks::Split(std::string_view xml, std::string_view container,
                                          std::string_view item, std::size_t pieceSize) {
  std::size_t contentBegin = 0;
  std::string prefix;
  if (!FindOpen(xml, container, contentBegin, prefix)) return std::nullopt;

  XmlChunks chunks;
  chunks.prefix_ = prefix;
  const std::string qualified =
      prefix.empty() ? std::string(container) : prefix + ":" + std::string(container);
  if (xml[contentBegin - 2] == '/') {
    chunks.bounds_ = {contentBegin, contentBegin};
    return chunks;
  }
  const std::size_t close = xml.rfind("</" + qualified);
  if (close == std::string_view::npos || close < contentBegin) return std::nullopt;
  chunks.bounds_.push_back(contentBegin);
  const std::string itemEnd =
      "</" + (prefix.empty() ? std::string(item) : prefix + ":" + std::string(item));
  std::size_t from = contentBegin + pieceSize;
  while (from < close) {
    const std::size_t cut = CutAfter(xml, itemEnd, from, close);
    if (cut == std::string_view::npos) break;
    chunks.bounds_.push_back(cut);
    from = cut + pieceSize;
  }
  chunks.bounds_.push_back(close);
  return chunks;
}

std::string XmlChunks::Skeleton(std::string_view xml) const {
  std::string skeleton(xml.substr(0, contentBegin()));
  skeleton.append(xml.substr(contentEnd()));
  return skeleton;
}

bool XmlChunks::ParsePiece(std::string_view xml, std::size_t i, unsigned flags,
                           pugi::xml_document& doc) const {
  const pugi::xml_parse_result result = doc.load_buffer(
      xml.data() + begin(i), end(i) - begin(i), flags | pugi::parse_fragment, pugi::encoding_utf8);
  return static_cast<bool>(result);
}

void XmlChunks::ParsePieces(
    std::string_view xml, unsigned flags, const std::string& file, std::string_view part,
    const std::function<void(pugi::xml_node fragment, std::size_t piece)>& visit) {
  for (std::size_t i = 0; i < count(); ++i) {
    pugi::xml_document doc;
    if (!ParsePiece(xml, i, flags, doc)) {
      if (i + 1 < count()) {
        bounds_.erase(bounds_.begin() + static_cast<std::ptrdiff_t>(i) + 1, bounds_.end() - 1);
        if (ParsePiece(xml, i, flags, doc)) {
          visit(doc, i);
          return;
        }
      }
      pugi::xml_document whole;
      XmlPart::Load(whole, xml.data(), xml.size(), file, part, flags);
      throw ReadError(file, part, "the XML could not be read in pieces");
    }
    visit(doc, i);
  }
}

bool XmlChunks::IsUtf8(std::string_view bytes) {
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") return true;
  if (bytes.size() >= 2 && (bytes.substr(0, 2) == "\xFE\xFF" || bytes.substr(0, 2) == "\xFF\xFE")) {
    return false;
  }
  if (bytes.size() >= 2 && (bytes[0] == '\0' || bytes[1] == '\0')) return false;
  if (bytes.substr(0, 5) != "<?xml") return true;
  const std::string_view decl = bytes.substr(0, bytes.find("?>"));
  const std::size_t enc = decl.find("encoding");
  if (enc == std::string_view::npos) return true;
  std::size_t q = decl.find_first_of("\"'", enc);
  if (q == std::string_view::npos) return true;
  const std::size_t qe = decl.find(decl[q], q + 1);
  const std::string_view name = decl.substr(q + 1, qe == std::string_view::npos ? 0 : qe - q - 1);
  return strncasecmp(name.data(), "utf-8", name.size()) == 0 && name.size() == 5;
}

}  // namespace orv::host
