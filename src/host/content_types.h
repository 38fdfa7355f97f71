#pragma once

// The package's [Content_Types].xml: the content type of every part, by override or by
// extension default.

#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace orv::host {

class Package;

class ContentTypes {
 public:
  static constexpr std::string_view kPartName = "/[Content_Types].xml";

  // Reads the content types of `package`; throws HostError when the part is missing or broken.
  explicit ContentTypes(Package& package);

  // The content type of part `partName`; "" when none applies.
  std::string TypeOf(std::string_view partName) const;
  // Records `type` as the override of `partName`.
  void AddOverride(std::string_view partName, std::string_view type);
  // Whether AddOverride changed the part since it was read.
  bool changed() const { return changed_; }
  // The part's XML as it now stands.
  std::string Serialize();

 private:
  pugi::xml_document doc_;
  pugi::xml_node root_;
  bool changed_ = false;
};

}  // namespace orv::host
