#include "host/relationships.h"

#include "host/ooxml_names.h"
#include "host/package.h"
#include "host/package_error.h"
#include "host/xml_part.h"

namespace orv::host {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string Relationships::RelsPartOf(std::string_view sourcePart) {
  const std::string part = Package::PartNameOf(sourcePart);
  const std::size_t slash = part.rfind('/');
  return part.substr(0, slash + 1) + "_rels/" + part.substr(slash + 1) + ".rels";
}

std::string Relationships::ResolveTarget(std::string_view sourcePart, std::string_view target) {
  std::string decoded;
  for (std::size_t i = 0; i < target.size(); ++i) {
    char c = target[i];
    if (c == '%' && i + 2 < target.size() + 0 && HexValue(target[i + 1]) >= 0 &&
        HexValue(target[i + 2]) >= 0) {
      c = static_cast<char>(HexValue(target[i + 1]) * 16 + HexValue(target[i + 2]));
      i += 2;
    }
    decoded += c == '\\' ? '/' : c;
  }
  std::string joined;
  if (!decoded.empty() && decoded[0] == '/') {
    joined = decoded;
  } else {
    const std::string source = Package::PartNameOf(sourcePart);
    joined = source.substr(0, source.rfind('/') + 1) + decoded;
  }
  std::vector<std::string> segments;
  std::size_t start = 0;
  while (start <= joined.size()) {
    std::size_t end = joined.find('/', start);
    if (end == std::string::npos) end = joined.size();
    const std::string segment = joined.substr(start, end - start);
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    start = end + 1;
  }
  std::string result;
  for (const std::string& segment : segments) result += "/" + segment;
  return result.empty() ? "/" : result;
}

Relationships::Relationships(Package& package, std::string_view sourcePart)
    : sourcePart_(sourcePart), relsPart_(RelsPartOf(sourcePart)) {
  if (sourcePart == "/") relsPart_ = "/_rels/.rels";
  if (package.Find(relsPart_) == nullptr) {
    doc_.append_child("Relationships")
        .append_attribute("xmlns")
        .set_value(std::string(ooxml::kPackageRels.transitional).c_str());
    return;
  }
  const std::string bytes = package.Read(relsPart_);
  XmlPart::Load(doc_, bytes.data(), bytes.size(), package.path(), relsPart_);
  const pugi::xml_node root = doc_.document_element();
  if (!XmlPart::Is(root, ooxml::kPackageRels, "Relationships")) {
    throw ReadError(package.path(), relsPart_, "the root element is not <Relationships>");
  }
  const std::string base = sourcePart == "/" ? std::string("/") : std::string(sourcePart);
  for (pugi::xml_node node = root.first_child(); node; node = node.next_sibling()) {
    if (!XmlPart::Is(node, ooxml::kPackageRels, "Relationship")) continue;
    Item item{node.attribute("Id").value(), node.attribute("Type").value(), {}};
    if (std::string_view(node.attribute("TargetMode").value()) != "External") {
      item.partName = ResolveTarget(base, node.attribute("Target").value());
    }
    items_.push_back(std::move(item));
  }
}

const Relationships::Item* Relationships::FindType(std::string_view name) const {
  for (const Item& item : items_) {
    if (ooxml::IsRelType(item.type, name)) return &item;
  }
  return nullptr;
}

const Relationships::Item* Relationships::FindId(std::string_view id) const {
  for (const Item& item : items_) {
    if (item.id == id) return &item;
  }
  return nullptr;
}

std::string Relationships::Add(std::string_view type, std::string_view target,
                               std::string_view partName) {
  std::string id;
  for (int n = static_cast<int>(items_.size()) + 1;; ++n) {
    id = "rId" + std::to_string(n);
    if (FindId(id) == nullptr) break;
  }
  pugi::xml_node root = doc_.document_element();
  pugi::xml_node node = root.append_child(XmlPart::QualifiedLike(root, "Relationship").c_str());
  node.append_attribute("Id").set_value(id.c_str());
  node.append_attribute("Type").set_value(std::string(type).c_str());
  node.append_attribute("Target").set_value(std::string(target).c_str());
  items_.push_back(Item{id, std::string(type), std::string(partName)});
  changed_ = true;
  return id;
}

void Relationships::Retarget(std::string_view id, std::string_view target,
                             std::string_view partName) {
  const pugi::xml_node root = doc_.document_element();
  for (pugi::xml_node node = root.first_child(); node; node = node.next_sibling()) {
    if (!XmlPart::Is(node, ooxml::kPackageRels, "Relationship") ||
        id != node.attribute("Id").value()) {
      continue;
    }
    node.remove_attribute("TargetMode");
    node.attribute("Target").set_value(std::string(target).c_str());
  }
  for (Item& item : items_) {
    if (item.id == id) item.partName = partName;
  }
  changed_ = true;
}

std::string Relationships::Serialize() { return XmlPart::Save(doc_); }

}  // namespace orv::host
