#include "host/styles.h"

#include <strings.h>

#include <algorithm>
#include <sstream>

#include "host/ooxml_names.h"
#include "host/package.h"
#include "host/package_error.h"
#include "host/xml_part.h"

namespace orv::host {

namespace {

constexpr const char* kMinimalStyles =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<styleSheet xmlns="NS"><fonts count="1"><font><sz val="11"/><name val="Calibri"/></font>)"
    R"(</fonts><fills count="2"><fill><patternFill patternType="none"/></fill><fill>)"
    R"(<patternFill patternType="gray125"/></fill></fills><borders count="1"><border><left/>)"
    R"(<right/><top/><bottom/><diagonal/></border></borders><cellStyleXfs count="1">)"
    R"(<xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs><cellXfs count="1">)"
    R"(<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/></cellXfs>)"
    R"(<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>)"
    R"(</styleSheet>)";

// Children of styleSheet in the order the schema gives them.
constexpr std::string_view kOrder[] = {"numFmts",      "fonts",   "fills",      "borders",
                                       "cellStyleXfs", "cellXfs", "cellStyles", "dxfs",
                                       "tableStyles",  "colors",  "extLst"};

int RankOf(std::string_view local) {
  for (std::size_t i = 0; i < std::size(kOrder); ++i) {
    if (kOrder[i] == local) return static_cast<int>(i);
  }
  return static_cast<int>(std::size(kOrder));
}

}  // namespace

Styles::Styles(Package& package, const std::string& partName, const numfmt::Locale& locale,
               bool strict)
    : locale_(locale), partName_(partName) {
  if (partName.empty()) {
    std::string xml = kMinimalStyles;
    const std::string_view ns = strict ? ooxml::kMain.strict : ooxml::kMain.transitional;
    xml.replace(xml.find("NS"), 2, ns);
    doc_.load_string(xml.c_str(), XmlPart::kParseFlags);
    created_ = true;
  } else {
    const std::string bytes = package.Read(partName);
    XmlPart::Load(doc_, bytes.data(), bytes.size(), package.path(), partName);
  }
  root_ = doc_.document_element();
  if (!XmlPart::Is(root_, ooxml::kMain, "styleSheet")) {
    throw ReadError(package.path(), partName, "the root element is not <styleSheet>");
  }
  const std::string_view prefix = XmlPart::Prefix(root_.name());
  prefix_ = prefix.empty() ? std::string() : std::string(prefix) + ":";
  if (pugi::xml_node numFmts = XmlPart::Child(root_, ooxml::kMain, "numFmts")) {
    for (pugi::xml_node n = numFmts.first_child(); n; n = n.next_sibling()) {
      if (!XmlPart::Is(n, ooxml::kMain, "numFmt")) continue;
      numFmts_[n.attribute("numFmtId").as_int(-1)] = n.attribute("formatCode").value();
    }
  }
  // Conditional formats carry number formats of their own; a new id stays clear of theirs too,
  // so that no id names two different codes in one package.
  if (pugi::xml_node dxfs = XmlPart::Child(root_, ooxml::kMain, "dxfs")) {
    for (pugi::xml_node dxf = dxfs.first_child(); dxf; dxf = dxf.next_sibling()) {
      if (pugi::xml_node n = XmlPart::Child(dxf, ooxml::kMain, "numFmt")) {
        highestDxfNumFmtId_ = std::max(highestDxfNumFmtId_, n.attribute("numFmtId").as_int(-1));
      }
    }
  }
  ReadXfs();
}

void Styles::ReadXfs() {
  xfs_.clear();
  xfNodes_.clear();
  const pugi::xml_node cellXfs = XmlPart::Child(root_, ooxml::kMain, "cellXfs");
  for (pugi::xml_node n = cellXfs.first_child(); n; n = n.next_sibling()) {
    if (!XmlPart::Is(n, ooxml::kMain, "xf")) continue;
    Xf xf;
    xf.numFmtId = n.attribute("numFmtId").as_int(0);
    const pugi::xml_node protection = XmlPart::Child(n, ooxml::kMain, "protection");
    xf.locked = protection.attribute("locked").as_bool(true);
    xfs_.push_back(xf);
    xfNodes_.push_back(n);
  }
  compiled_.assign(xfs_.size(), nullptr);
}

const numfmt::NumberFormat& Styles::FormatOf(std::uint32_t xf) {
  if (xf >= xfs_.size()) xf = 0;
  if (xf < compiled_.size() && compiled_[xf] != nullptr) return *compiled_[xf];
  const int id = xf < xfs_.size() ? xfs_[xf].numFmtId : 0;
  std::string code;
  if (const auto it = numFmts_.find(id); it != numFmts_.end()) {
    code = it->second;
  } else if (id >= 0 && id < kFirstCustomId) {
    code = numfmt::BuiltinFormatCode(id, locale_);
  }
  if (code.empty()) code = "General";
  const numfmt::NumberFormat* format;
  try {
    format = &cache_.Get(code);
  } catch (const numfmt::FormatError&) {
    format = &cache_.Get("General");
  }
  if (xf < compiled_.size()) compiled_[xf] = format;
  return *format;
}

void Styles::CompileAll() {
  for (std::uint32_t xf = 0; xf < compiled_.size(); ++xf) {
    if (compiled_[xf] == nullptr) FormatOf(xf);
  }
}

bool Styles::IsLocked(std::uint32_t xf) const { return xf < xfs_.size() ? xfs_[xf].locked : true; }

int Styles::NumFmtIdFor(std::string_view code) {
  for (const auto& [id, existing] : numFmts_) {
    if (existing == code) return id;
  }
  if (code.size() == 7 && strncasecmp(code.data(), "General", 7) == 0 && !numFmts_.count(0)) {
    return 0;
  }
  int id = kFirstCustomId;
  if (!numFmts_.empty()) id = std::max(id, numFmts_.rbegin()->first + 1);
  id = std::max(id, highestDxfNumFmtId_ + 1);
  pugi::xml_node numFmts = XmlPart::Child(root_, ooxml::kMain, "numFmts");
  if (!numFmts) numFmts = root_.prepend_child((prefix_ + "numFmts").c_str());
  pugi::xml_node n = numFmts.append_child((prefix_ + "numFmt").c_str());
  n.append_attribute("numFmtId").set_value(id);
  n.append_attribute("formatCode").set_value(std::string(code).c_str());
  numFmts_[id] = std::string(code);
  int count = 0;
  for (pugi::xml_node c = numFmts.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_element) ++count;
  }
  pugi::xml_attribute countAttr = numFmts.attribute("count");
  if (!countAttr) countAttr = numFmts.append_attribute("count");
  countAttr.set_value(count);
  changed_ = true;
  return id;
}

std::string Styles::KeyOf(pugi::xml_node xf) const {
  std::ostringstream out;
  xf.print(out, "", pugi::format_raw);
  return out.str();
}

pugi::xml_node Styles::EnsureCellXfs() {
  pugi::xml_node cellXfs = XmlPart::Child(root_, ooxml::kMain, "cellXfs");
  if (!cellXfs) {
    const int rank = RankOf("cellXfs");
    pugi::xml_node before;
    for (pugi::xml_node c = root_.first_child(); c; c = c.next_sibling()) {
      if (c.type() == pugi::node_element && RankOf(XmlPart::LocalName(c.name())) > rank) {
        before = c;
        break;
      }
    }
    const std::string name = prefix_ + "cellXfs";
    cellXfs =
        before ? root_.insert_child_before(name.c_str(), before) : root_.append_child(name.c_str());
  }
  if (xfs_.empty()) {
    pugi::xml_node xf = cellXfs.append_child((prefix_ + "xf").c_str());
    for (const char* a : {"numFmtId", "fontId", "fillId", "borderId", "xfId"}) {
      xf.append_attribute(a).set_value(0);
    }
    ReadXfs();
    changed_ = true;
  }
  return cellXfs;
}

std::uint32_t Styles::XfWithFormat(std::uint32_t xf, std::string_view code) {
  if (code != memoCode_) {
    memoCode_ = std::string(code);
    memo_.clear();
  }
  if (xf < memo_.size() && memo_[xf] >= 0) return static_cast<std::uint32_t>(memo_[xf]);
  const std::uint32_t result = NewXfWithFormat(xf, code);
  if (xf >= memo_.size()) memo_.resize(xf + 1, -1);
  memo_[xf] = result;
  return result;
}

std::uint32_t Styles::NewXfWithFormat(std::uint32_t xf, std::string_view code) {
  pugi::xml_node cellXfs = EnsureCellXfs();
  if (xf >= xfs_.size()) xf = 0;
  const int id = NumFmtIdFor(code);
  if (xfs_[xf].numFmtId == id) return xf;
  if (xfByKey_.empty()) {
    for (std::uint32_t i = 0; i < xfNodes_.size(); ++i) xfByKey_.emplace(KeyOf(xfNodes_[i]), i);
  }
  pugi::xml_node copy = cellXfs.append_copy(xfNodes_[xf]);
  pugi::xml_attribute numFmtId = copy.attribute("numFmtId");
  if (!numFmtId) numFmtId = copy.prepend_attribute("numFmtId");
  numFmtId.set_value(id);
  pugi::xml_attribute apply = copy.attribute("applyNumberFormat");
  if (!apply) apply = copy.append_attribute("applyNumberFormat");
  apply.set_value("1");
  const std::string key = KeyOf(copy);
  if (const auto it = xfByKey_.find(key); it != xfByKey_.end()) {
    cellXfs.remove_child(copy);
    return it->second;
  }
  const auto index = static_cast<std::uint32_t>(xfs_.size());
  xfs_.push_back(Xf{id, xfs_[xf].locked});
  xfNodes_.push_back(copy);
  compiled_.push_back(nullptr);
  xfByKey_.emplace(key, index);
  pugi::xml_attribute count = cellXfs.attribute("count");
  if (!count) count = cellXfs.append_attribute("count");
  count.set_value(static_cast<unsigned>(xfs_.size()));
  changed_ = true;
  return index;
}

std::string Styles::SerializeDoc() { return XmlPart::Save(doc_); }

}  // namespace orv::host
