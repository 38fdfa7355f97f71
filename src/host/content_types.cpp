#include "host/content_types.h"

#include <strings.h>

#include "host/package.h"
#include "host/package_error.h"
#include "host/xml_part.h"

namespace orv::host {

ContentTypes::ContentTypes(Package& package) {
  if (package.Find(kPartName) == nullptr) {
    throw ReadError(package.path(), {},
                    "the zip package has no [Content_Types].xml, so it is not an Office Open "
                    "XML workbook");
  }
  const std::string bytes = package.Read(kPartName);
  XmlPart::Load(doc_, bytes.data(), bytes.size(), package.path(), kPartName);
  root_ = doc_.document_element();
  if (!XmlPart::Is(root_, ooxml::kContentTypes, "Types")) {
    throw ReadError(package.path(), kPartName, "the root element is not <Types>");
  }
}

std::string ContentTypes::TypeOf(std::string_view partName) const {
  const std::string key = Package::KeyOf(partName);
  std::string_view extension;
  const std::size_t dot = key.rfind('.');
  if (dot != std::string::npos && key.find('/', dot) == std::string::npos) {
    extension = std::string_view(key).substr(dot + 1);
  }
  std::string byDefault;
  for (pugi::xml_node node = root_.first_child(); node; node = node.next_sibling()) {
    if (XmlPart::Is(node, ooxml::kContentTypes, "Override")) {
      if (Package::KeyOf(node.attribute("PartName").value()) == key) {
        return node.attribute("ContentType").value();
      }
    } else if (XmlPart::Is(node, ooxml::kContentTypes, "Default") && byDefault.empty()) {
      const std::string_view ext = node.attribute("Extension").value();
      if (ext.size() == extension.size() &&
          strncasecmp(ext.data(), extension.data(), ext.size()) == 0) {
        byDefault = node.attribute("ContentType").value();
      }
    }
  }
  return byDefault;
}

void ContentTypes::AddOverride(std::string_view partName, std::string_view type) {
  changed_ = true;
  // One override per part: a second would make the package invalid. One left from a part the
  // package lost is reused.
  const std::string key = Package::KeyOf(partName);
  for (pugi::xml_node node = root_.first_child(); node; node = node.next_sibling()) {
    if (XmlPart::Is(node, ooxml::kContentTypes, "Override") &&
        Package::KeyOf(node.attribute("PartName").value()) == key) {
      pugi::xml_attribute attribute = node.attribute("ContentType");
      if (!attribute) attribute = node.append_attribute("ContentType");
      attribute.set_value(std::string(type).c_str());
      return;
    }
  }
  pugi::xml_node node = root_.append_child(XmlPart::QualifiedLike(root_, "Override").c_str());
  node.append_attribute("PartName").set_value(std::string(partName).c_str());
  node.append_attribute("ContentType").set_value(std::string(type).c_str());
}

std::string ContentTypes::Serialize() { return XmlPart::Save(doc_); }

}  // namespace orv::host
