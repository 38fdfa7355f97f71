#include "host/xml_part.h"

#include <sstream>

#include "host/package_error.h"
#include "host/xml_chunks.h"

namespace orv::host {

void XmlPart::Load(pugi::xml_document& doc, const void* data, std::size_t size,
                   const std::string& file, std::string_view part, unsigned flags,
                   pugi::xml_encoding encoding, std::size_t baseOffset) {
  const pugi::xml_parse_result result = doc.load_buffer(data, size, flags, encoding);
  if (!result) {
    throw ReadError(file, part,
                    std::string("malformed XML (") + result.description() + ") at byte " +
                        std::to_string(baseOffset + static_cast<std::size_t>(result.offset)));
  }
  for (pugi::xml_node node = doc.first_child(); node; node = node.next_sibling()) {
    if (node.type() == pugi::node_doctype) {
      throw ReadError(file, part,
                      "the XML has a DOCTYPE declaration, which a workbook part never has "
                      "(entity definitions are refused)");
    }
  }
}

std::string XmlPart::ToUtf8(std::string bytes, const std::string& file, std::string_view part) {
  if (XmlChunks::IsUtf8(bytes)) return bytes;
  pugi::xml_document doc;
  Load(doc, bytes.data(), bytes.size(), file, part, kParseFlags | pugi::parse_comments);
  return Save(doc);
}

std::string XmlPart::Save(pugi::xml_document& doc) {
  for (pugi::xml_node node = doc.first_child(); node; node = node.next_sibling()) {
    if (node.type() != pugi::node_declaration) continue;
    if (pugi::xml_attribute encoding = node.attribute("encoding")) encoding.set_value("UTF-8");
  }
  std::ostringstream out;
  doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
  return out.str();
}

std::string_view XmlPart::LocalName(std::string_view qname) {
  const std::size_t colon = qname.find(':');
  return colon == std::string_view::npos ? qname : qname.substr(colon + 1);
}

std::string_view XmlPart::Prefix(std::string_view qname) {
  const std::size_t colon = qname.find(':');
  return colon == std::string_view::npos ? std::string_view() : qname.substr(0, colon);
}

std::string_view XmlPart::NamespaceOf(pugi::xml_node node, std::string_view prefix) {
  std::string wanted = prefix.empty() ? std::string("xmlns") : "xmlns:" + std::string(prefix);
  for (; node; node = node.parent()) {
    if (node.type() != pugi::node_element) continue;
    if (pugi::xml_attribute a = node.attribute(wanted.c_str())) return a.value();
  }
  if (prefix == "xml") return "http://www.w3.org/XML/1998/namespace";
  return {};
}

bool XmlPart::Is(pugi::xml_node node, const ooxml::Namespace& ns, std::string_view local) {
  if (node.type() != pugi::node_element) return false;
  const std::string_view name = node.name();
  if (LocalName(name) != local) return false;
  return ns.Matches(NamespaceOf(node, Prefix(name)));
}

pugi::xml_node XmlPart::Child(pugi::xml_node parent, const ooxml::Namespace& ns,
                              std::string_view local) {
  for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
    if (Is(child, ns, local)) return child;
  }
  return {};
}

pugi::xml_attribute XmlPart::Attribute(pugi::xml_node node, const ooxml::Namespace& ns,
                                       std::string_view local) {
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
    const std::string_view name = a.name();
    const std::string_view prefix = Prefix(name);
    if (prefix.empty() || prefix == "xmlns" || LocalName(name) != local) continue;
    if (ns.Matches(NamespaceOf(node, prefix))) return a;
  }
  return {};
}

std::string XmlPart::QualifiedLike(pugi::xml_node sibling, std::string_view local) {
  const std::string_view prefix = Prefix(sibling.name());
  if (prefix.empty()) return std::string(local);
  return std::string(prefix) + ":" + std::string(local);
}

void XmlPart::AppendUtf8(std::string& out, unsigned long cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}


}  // namespace orv::host
