#pragma once

// Namespace URIs, relationship types and content types of spreadsheet packages. Each namespace
// has a transitional and a strict spelling; a part is read in whichever it uses.

#include <string_view>

namespace orv::host::ooxml {

// A namespace known under its transitional and its strict URI.
struct Namespace {
  std::string_view transitional;
  std::string_view strict;
  bool Matches(std::string_view uri) const { return uri == transitional || uri == strict; }
};

inline constexpr Namespace kMain{"http://schemas.openxmlformats.org/spreadsheetml/2006/main",
                                 "http://purl.oclc.org/ooxml/spreadsheetml/main"};
inline constexpr Namespace kDocRels{
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
    "http://purl.oclc.org/ooxml/officeDocument/relationships"};
inline constexpr Namespace kPackageRels{
    "http://schemas.openxmlformats.org/package/2006/relationships",
    "http://schemas.openxmlformats.org/package/2006/relationships"};
inline constexpr Namespace kContentTypes{
    "http://schemas.openxmlformats.org/package/2006/content-types",
    "http://schemas.openxmlformats.org/package/2006/content-types"};

// Relationship types are the document-relationships namespace followed by "/" and a name.
inline bool IsRelType(std::string_view type, std::string_view name) {
  for (std::string_view base : {kDocRels.transitional, kDocRels.strict}) {
    if (type.size() == base.size() + 1 + name.size() && type.substr(0, base.size()) == base &&
        type[base.size()] == '/' && type.substr(base.size() + 1) == name) {
      return true;
    }
  }
  return false;
}

inline constexpr std::string_view kMacroSheetRel =
    "http://schemas.microsoft.com/office/2006/relationships/xlMacrosheet";
inline constexpr std::string_view kIntlMacroSheetRel =
    "http://schemas.microsoft.com/office/2006/relationships/xlIntlMacrosheet";

inline constexpr std::string_view kWorkbookTypes[] = {
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml",
    "application/vnd.ms-excel.sheet.macroEnabled.main+xml",
    "application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml",
    "application/vnd.ms-excel.template.macroEnabled.main+xml",
};
inline constexpr std::string_view kBinaryWorkbookType =
    "application/vnd.ms-excel.sheet.binary.macroEnabled.main";
inline constexpr std::string_view kWorksheetType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
inline constexpr std::string_view kStylesType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml";

}  // namespace orv::host::ooxml
