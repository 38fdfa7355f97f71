#pragma once

// The workbook's styles part: custom number formats, the cell formats (xf) of cells, and the
// new formats a number-format write needs.

#include <cstdint>
#include <map>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "numfmt/locale.h"
#include "numfmt/number_format.h"

namespace orv::host {

class Package;

class Styles {
 public:
  // First id of the formats a workbook defines itself.
  static constexpr int kFirstCustomId = 164;

  // Reads part `partName` of `package`, or, when `partName` is empty, starts the minimal
  // styles a package without a styles part gets (in the strict namespace if `strict`).
  Styles(Package& package, const std::string& partName, const numfmt::Locale& locale, bool strict);

  // The compiled number format of cell format `xf` (a code the file defines for a built-in id
  // wins over the built-in code; an unknown id or an unusable code shows as General).
  const numfmt::NumberFormat& FormatOf(std::uint32_t xf);
  // Compiles the number format of every cell format: until the next change of the styles,
  // FormatOf only reads, and may be called on several threads at once.
  void CompileAll();
  // Compiles `code`; throws numfmt::FormatError when the code would be refused.
  void Check(std::string_view code) {
    // A conversion gives cell after cell the same code: it is looked up once.
    if (code == checked_) return;
    cache_.Get(code);
    checked_ = std::string(code);
  }
  // Whether cells of format `xf` are locked (the default) for sheet protection.
  bool IsLocked(std::uint32_t xf) const;
  // The cell format to give a cell of format `xf` for number-format `code`: an equal existing
  // one, or a new copy of `xf` with the code's number format. The code must compile.
  std::uint32_t XfWithFormat(std::uint32_t xf, std::string_view code);

  // The part's name; "" for styles the package did not have.
  const std::string& partName() const { return partName_; }
  // Whether the part is new or changed since it was read.
  bool created() const { return created_; }
  bool changed() const { return changed_; }
  // The part's XML as it now stands.
  std::string Serialize() { return SerializeDoc(); }

 private:
  struct Xf {
    int numFmtId = 0;
    bool locked = true;
  };
  void ReadXfs();
  std::uint32_t NewXfWithFormat(std::uint32_t xf, std::string_view code);
  int NumFmtIdFor(std::string_view code);
  std::string KeyOf(pugi::xml_node xf) const;
  pugi::xml_node EnsureCellXfs();
  std::string SerializeDoc();

  const numfmt::Locale& locale_;
  std::string partName_;
  pugi::xml_document doc_;
  pugi::xml_node root_;
  std::string prefix_;  // of the styleSheet element's name, with its colon
  std::map<int, std::string> numFmts_;
  int highestDxfNumFmtId_ = -1;  // the highest number-format id a conditional format uses
  std::vector<Xf> xfs_;
  std::vector<pugi::xml_node> xfNodes_;
  std::vector<const numfmt::NumberFormat*> compiled_;
  std::unordered_map<std::string, std::uint32_t> xfByKey_;  // filled at the first write
  // The results of XfWithFormat for the code last written, by the cell's format: a batch
  // writes one code to many cells.
  std::string memoCode_;
  std::string checked_;  // the last code Check accepted
  std::vector<std::int64_t> memo_;
  numfmt::FormatCache cache_;
  bool created_ = false;
  bool changed_ = false;
};

}  // namespace orv::host
