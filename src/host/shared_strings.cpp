#include "host/shared_strings.h"

#include <memory>
#include <optional>
#include <pugixml.hpp>

#include "host/package.h"
#include "host/package_error.h"
#include "host/xml_chunks.h"
#include "host/xml_part.h"
#include "host/xml_piece_reader.h"

namespace orv::host {

namespace {

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The UTF-16 code unit of "_xHHHH_" at `s`, or -1.
long EscapeAt(std::string_view s, std::size_t i) {
  if (i + 7 > s.size() || s[i] != '_' || s[i + 1] != 'x' || s[i + 6] != '_') return -1;
  long value = 0;
  for (std::size_t k = i + 2; k < i + 6; ++k) {
    const int h = Hex(s[k]);
    if (h < 0) return -1;
    value = value * 16 + h;
  }
  return value;
}

}  // namespace

void SharedStrings::AppendText(std::string& out, std::string_view text) {
  std::size_t pos = text.find("_x");
  if (pos == std::string_view::npos) {
    out.append(text);
    return;
  }
  std::size_t done = 0;
  for (; pos != std::string_view::npos; pos = text.find("_x", pos)) {
    long unit = EscapeAt(text, pos);
    if (unit < 0) {
      pos += 2;
      continue;
    }
    out.append(text.substr(done, pos - done));
    pos += 7;
    unsigned long cp = static_cast<unsigned long>(unit);
    const long low = EscapeAt(text, pos);
    if (unit >= 0xD800 && unit < 0xDC00 && low >= 0xDC00 && low < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + static_cast<unsigned long>(low - 0xDC00);
      pos += 7;
    }
    XmlPart::AppendUtf8(out, cp);
    done = pos;
  }
  out.append(text.substr(done));
}

SharedStrings::SharedStrings(Package& package, const std::string& partName) {
  const std::string& file = package.path();
  std::string prefix;
  const auto visit = [&](pugi::xml_node fragment, std::size_t piece) {
    if (piece == 0) NameElements(prefix);
    ReadItems(fragment, file, partName);
  };
  {
    const std::unique_ptr<Package::Reader> reader = package.OpenReader(partName);
    XmlPieceReader pieces(*reader, "sst", "si", std::size_t{1} << 20);
    const auto streamed = [&](pugi::xml_node fragment, std::size_t piece) {
      prefix = pieces.prefix();
      visit(fragment, piece);
    };
    pugi::xml_document skeleton;
    if (pieces.Run(XmlPart::kParseFlags | pugi::parse_embed_pcdata, streamed)) {
      const std::string& text = pieces.skeleton();
      XmlPart::Load(skeleton, text.data(), text.size(), file, partName);
      if (!XmlPart::Is(skeleton.document_element(), ooxml::kMain, "sst")) {
        throw ReadError(file, partName, "the root element is not <sst>");
      }
      pool_.shrink_to_fit();
      return;
    }
  }
  // Not UTF-8, or cut in the wrong place: read whole.
  pool_.clear();
  ends_.clear();
  const std::string xml = XmlPart::ToUtf8(package.Read(partName), file, partName);
  std::optional<XmlChunks> chunks = XmlChunks::Split(xml, "sst", "si", std::size_t{1} << 20);
  pugi::xml_document skeleton;
  const std::string skeletonXml = chunks ? chunks->Skeleton(xml) : xml;
  XmlPart::Load(skeleton, skeletonXml.data(), skeletonXml.size(), file, partName);
  if (!chunks || !XmlPart::Is(skeleton.document_element(), ooxml::kMain, "sst")) {
    throw ReadError(file, partName, "the root element is not <sst>");
  }
  prefix = chunks->prefix();
  chunks->ParsePieces(xml, XmlPart::kParseFlags | pugi::parse_embed_pcdata, file, partName, visit);
  pool_.shrink_to_fit();
}

void SharedStrings::NameElements(const std::string& prefix) {
  const std::string pre = prefix.empty() ? "" : prefix + ":";
  si_ = pre + "si";
  t_ = pre + "t";
  r_ = pre + "r";
}

void SharedStrings::ReadItems(pugi::xml_node fragment, const std::string& file,
                              const std::string& partName) {
  for (pugi::xml_node item = fragment.first_child(); item; item = item.next_sibling()) {
    if (item.type() != pugi::node_element || si_ != item.name()) continue;
    // Phonetic runs (rPh) are not part of the displayed text.
    for (pugi::xml_node part = item.first_child(); part; part = part.next_sibling()) {
      if (t_ == part.name()) {
        AppendText(pool_, part.text().get());
      } else if (r_ == part.name()) {
        for (pugi::xml_node run = part.first_child(); run; run = run.next_sibling()) {
          if (t_ == run.name()) AppendText(pool_, run.text().get());
        }
      }
    }
    if (pool_.size() > UINT32_MAX) {
      throw ReadError(file, partName, "the shared strings exceed 4 GiB");
    }
    ends_.push_back(static_cast<std::uint32_t>(pool_.size()));
  }
}

}  // namespace orv::host
