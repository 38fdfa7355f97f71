#pragma once

// One relationships part (".rels"): the parts a source part points to, with their types.

#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace orv::host {

class Package;

class Relationships {
 public:
  struct Item {
    std::string id;
    std::string type;
    std::string partName;  // the target resolved to a part name; "" for an external target
  };

  // Reads the relationships of part `sourcePart` ("/" for the package); none when the package
  // has no relationships part for it. Throws HostError for a broken part.
  Relationships(Package& package, std::string_view sourcePart);

  const std::vector<Item>& items() const { return items_; }
  // The first relationship of a document relationship type named `name` ("styles"); null when
  // none.
  const Item* FindType(std::string_view name) const;
  // The relationship with id `id`; null when none.
  const Item* FindId(std::string_view id) const;
  // Adds a relationship of `type` with `target` (naming `partName`) and returns its id.
  std::string Add(std::string_view type, std::string_view target, std::string_view partName);
  // Points relationship `id` at `target` (naming `partName`), inside the package.
  void Retarget(std::string_view id, std::string_view target, std::string_view partName);

  // The name of this relationships part ("/xl/_rels/workbook.xml.rels").
  const std::string& partName() const { return relsPart_; }
  bool changed() const { return changed_; }
  // The part's XML as it now stands.
  std::string Serialize();

  // The relationships part of `sourcePart`.
  static std::string RelsPartOf(std::string_view sourcePart);
  // `target` (relative to `sourcePart`'s folder, or absolute, possibly with backslashes or
  // percent escapes) as a part name.
  static std::string ResolveTarget(std::string_view sourcePart, std::string_view target);

 private:
  std::string sourcePart_;
  std::string relsPart_;
  pugi::xml_document doc_;
  std::vector<Item> items_;
  bool changed_ = false;
};

}  // namespace orv::host
