#include "host/libreoffice/libreoffice_stored_results.h"

#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <pugixml.hpp>

namespace orv::host {

namespace {

std::string ContentOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char magic[2] = {};
  in.read(magic, 2);
  if (in.gcount() == 2 && magic[0] == 'P' && magic[1] == 'K') {
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (archive == nullptr) return {};
    std::string text;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(archive, "content.xml", 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) != 0 &&
        st.size < (std::uint64_t{1} << 31)) {
      if (zip_file_t* file = zip_fopen(archive, "content.xml", 0)) {
        text.resize(st.size);
        const zip_int64_t got = zip_fread(file, text.data(), st.size);
        zip_fclose(file);
        if (got != static_cast<zip_int64_t>(st.size)) text.clear();
      }
    }
    zip_discard(archive);
    return text;
  }
  in.seekg(0);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

long Repeated(const pugi::xml_node& node, const char* attribute) {
  const long n = node.attribute(attribute).as_int(1);
  return n < 1 ? 1 : n;
}

void ReadRow(const pugi::xml_node& row, int rowNumber, std::vector<StoredResult>& out) {
  long column = 1;
  for (const pugi::xml_node& cell : row.children()) {
    const bool covered = std::strcmp(cell.name(), "table:covered-table-cell") == 0;
    if (!covered && std::strcmp(cell.name(), "table:table-cell") != 0) continue;
    const long repeat = Repeated(cell, "table:number-columns-repeated");
    const pugi::xml_attribute formula = cell.attribute("table:formula");
    if (formula && column <= 16384) {
      StoredResult result;
      result.row = rowNumber;
      result.formula = formula.value();
      const std::string type = cell.attribute("office:value-type").value();
      if (type == "float" || type == "percentage" || type == "currency") {
        result.kind = StoredResult::Kind::Number;
        result.number = std::strtod(cell.attribute("office:value").value(), nullptr);
      } else if (type == "boolean") {
        result.kind = StoredResult::Kind::Number;
        result.number = std::strcmp(cell.attribute("office:boolean-value").value(), "true") == 0;
      } else if (type == "string") {
        // LibreOffice marks an error result in its own attribute; the shown text names it.
        result.kind = std::strcmp(cell.attribute("calcext:value-type").value(), "error") == 0
                          ? StoredResult::Kind::Error
                          : StoredResult::Kind::Text;
        result.text = cell.child("text:p").text().get();
      }
      // A formula cell repeated along the row is rare: its copies are left to the office.
      result.column = static_cast<int>(column);
      if (!type.empty()) out.push_back(std::move(result));
    }
    column += repeat;
  }
}

void ReadRows(const pugi::xml_node& parent, long& rowNumber, std::vector<StoredResult>& out) {
  for (const pugi::xml_node& node : parent.children()) {
    const char* name = node.name();
    if (std::strcmp(name, "table:table-row") == 0) {
      const long repeat = Repeated(node, "table:number-rows-repeated");
      if (rowNumber <= 1048576 && node.find_child([](const pugi::xml_node& c) {
            return static_cast<bool>(c.attribute("table:formula"));
          })) {
        for (long i = 0; i < repeat && i < 1024; ++i) {
          ReadRow(node, static_cast<int>(rowNumber + i), out);
        }
      }
      rowNumber += repeat;
    } else if (std::strcmp(name, "table:table-header-rows") == 0 ||
               std::strcmp(name, "table:table-row-group") == 0 ||
               std::strcmp(name, "table:table-rows") == 0) {
      ReadRows(node, rowNumber, out);
    }
  }
}

}  // namespace

std::vector<std::vector<StoredResult>> ReadStoredResults(const std::string& path) {
  std::vector<std::vector<StoredResult>> sheets;
  const std::string text = ContentOf(path);
  if (text.empty()) return sheets;
  pugi::xml_document doc;
  // No entities, no DOCTYPE: the parser expands none.
  if (!doc.load_buffer(text.data(), text.size(), pugi::parse_default & ~pugi::parse_eol)) {
    return sheets;
  }
  const pugi::xml_node root = doc.document_element();
  const pugi::xml_node spreadsheet = root.child("office:body").child("office:spreadsheet");
  for (const pugi::xml_node& table : spreadsheet.children("table:table")) {
    std::vector<StoredResult> results;
    long row = 1;
    ReadRows(table, row, results);
    sheets.push_back(std::move(results));
  }
  return sheets;
}

}  // namespace orv::host
