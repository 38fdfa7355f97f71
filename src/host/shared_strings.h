#pragma once

// The workbook's shared-string table, held as one text pool with end offsets.

#include <cstdint>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace orv::host {

class Package;

class SharedStrings {
 public:
  SharedStrings() = default;
  // Reads part `partName` of `package`; throws HostError for a broken part.
  SharedStrings(Package& package, const std::string& partName);

  std::size_t size() const { return ends_.size(); }
  // String `index`; valid while this table lives.
  std::string_view at(std::size_t index) const {
    const std::uint32_t begin = index == 0 ? 0 : ends_[index - 1];
    return std::string_view(pool_).substr(begin, ends_[index] - begin);
  }

  // Appends the text of an element's character data to `out`, decoding the "_xHHHH_" escapes
  // the format uses for characters XML cannot carry.
  static void AppendText(std::string& out, std::string_view text);

 private:
  void NameElements(const std::string& prefix);
  void ReadItems(pugi::xml_node fragment, const std::string& file, const std::string& partName);

  std::string si_, t_, r_;  // qualified names with the part's prefix
  std::string pool_;
  std::vector<std::uint32_t> ends_;
};

}  // namespace orv::host
