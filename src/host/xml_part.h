#pragma once

// Loading package XML parts with pugixml under safe rules, and matching names by namespace.

#include <cstddef>
#include <pugixml.hpp>
#include <string>
#include <string_view>

#include "host/ooxml_names.h"

namespace orv::host {

class XmlPart {
 public:
  // Whitespace-only text is kept (a cell text of one blank); DOCTYPE nodes are kept so that
  // they can be refused: workbook parts never carry one, and entity definitions are the
  // vehicle of expansion attacks.
  static constexpr unsigned kParseFlags = pugi::parse_default | pugi::parse_ws_pcdata_single |
                                          pugi::parse_doctype | pugi::parse_declaration;

  // Parses `size` bytes at `data` into `doc` (encoding from the BOM or declaration); throws
  // HostError naming `file`, `part`, pugixml's reason and the byte offset (plus `baseOffset`).
  static void Load(pugi::xml_document& doc, const void* data, std::size_t size,
                   const std::string& file, std::string_view part, unsigned flags = kParseFlags,
                   pugi::xml_encoding encoding = pugi::encoding_auto, std::size_t baseOffset = 0);

  // `bytes` as UTF-8 XML: unchanged when they are UTF-8 already, else parsed (UTF-16, or another
  // declared encoding) and written again in UTF-8. Throws HostError as Load does.
  static std::string ToUtf8(std::string bytes, const std::string& file, std::string_view part);
  // Appends code point `cp` to `out` in UTF-8.
  static void AppendUtf8(std::string& out, unsigned long cp);

  // The document as UTF-8 text; a declaration that named another encoding now names UTF-8.
  static std::string Save(pugi::xml_document& doc);

  // The namespace URI `prefix` ("" for the default namespace) stands for at `node`.
  static std::string_view NamespaceOf(pugi::xml_node node, std::string_view prefix);
  // The part of a qualified name after the colon.
  static std::string_view LocalName(std::string_view qname);
  // The part of a qualified name before the colon; "" without one.
  static std::string_view Prefix(std::string_view qname);
  // Whether `node` is the element `local` of namespace `ns`.
  static bool Is(pugi::xml_node node, const ooxml::Namespace& ns, std::string_view local);
  // The first child element `local` of namespace `ns`; an empty node when there is none.
  static pugi::xml_node Child(pugi::xml_node parent, const ooxml::Namespace& ns,
                              std::string_view local);
  // The attribute `local` of namespace `ns` (a prefixed attribute).
  static pugi::xml_attribute Attribute(pugi::xml_node node, const ooxml::Namespace& ns,
                                       std::string_view local);
  // The qualified name for `local` using the prefix of `sibling` ("x:c" beside "x:row").
  static std::string QualifiedLike(pugi::xml_node sibling, std::string_view local);
};

}  // namespace orv::host
