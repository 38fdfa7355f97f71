#include "host/libreoffice/stored_results.h"

#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <cstring>
#include <fstream>
#include <iterator>
#include <pugixml.hpp>

#include "host/libreoffice/little_endian.h"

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

// A compound document's streams, read through its allocation tables. Every index is checked:
// a damaged file gives an empty stream, never a crash or an endless chain.
class CompoundFile {
 public:
  explicit CompoundFile(std::string bytes) : bytes_(std::move(bytes)) {
    const std::uint16_t shift = Le16(bytes_, 30);
    if (shift < 9 || shift > 12) return;
    sector_ = std::size_t{1} << shift;
    const std::uint16_t miniShift = Le16(bytes_, 32);
    mini_ = miniShift < 12 ? std::size_t{1} << miniShift : 64;
    // The allocation table's sectors: 109 in the header, the rest in a chain of sectors.
    std::vector<std::uint32_t> fatSectors;
    for (std::size_t i = 0; i < 109; ++i) fatSectors.push_back(Le32(bytes_, 76 + 4 * i));
    std::uint32_t difat = Le32(bytes_, 68);
    // No table can have more sectors than the file: that bounds a chain that runs in a circle.
    const std::size_t sectors = bytes_.size() / sector_;
    for (std::size_t guard = 0; difat < 0xFFFFFFFAu && guard < sectors; ++guard) {
      const std::size_t at = Offset(difat);
      if (at == std::string::npos) break;
      for (std::size_t i = 0; i + 1 < sector_ / 4; ++i) fatSectors.push_back(Le32(bytes_, at + 4 * i));
      difat = Le32(bytes_, at + sector_ - 4);
    }
    if (fatSectors.size() > sectors) fatSectors.resize(sectors);
    for (std::uint32_t s : fatSectors) {
      const std::size_t at = s < 0xFFFFFFFAu ? Offset(s) : std::string::npos;
      if (at == std::string::npos) continue;
      for (std::size_t i = 0; i < sector_ / 4; ++i) fat_.push_back(Le32(bytes_, at + 4 * i));
    }
    directory_ = Chain(Le32(bytes_, 48), fat_, sector_, 0, [this](std::uint32_t s) {
      return Offset(s);
    });
    const std::string miniFat = Chain(Le32(bytes_, 60), fat_, sector_, 0,
                                      [this](std::uint32_t s) { return Offset(s); });
    for (std::size_t i = 0; i + 4 <= miniFat.size(); i += 4) miniFat_.push_back(Le32(miniFat, i));
    cutoff_ = Le32(bytes_, 56);
    if (directory_.size() >= 128 && directory_[66] == 5) {
      miniStream_ = Chain(Le32(directory_, 116), fat_, sector_, Le32(directory_, 120),
                          [this](std::uint32_t s) { return Offset(s); });
    }
  }

  // The stream of that name (compared without regard to case), "" when there is none.
  std::string Stream(std::string_view ascii) const {
    for (std::size_t at = 0; at + 128 <= directory_.size(); at += 128) {
      if (directory_[at + 66] != 2 || Le16(directory_, at + 64) != 2 * ascii.size() + 2) continue;
      bool same = true;
      for (std::size_t i = 0; i < ascii.size() && same; ++i) {
        same = directory_[at + 2 * i + 1] == '\0' &&
               std::tolower(static_cast<unsigned char>(directory_[at + 2 * i])) ==
                   std::tolower(static_cast<unsigned char>(ascii[i]));
      }
      if (!same) continue;
      const std::uint32_t start = Le32(directory_, at + 116), size = Le32(directory_, at + 120);
      if (size < cutoff_) {
        return Chain(start, miniFat_, mini_, size, [this](std::uint32_t s) {
          const std::size_t offset = static_cast<std::size_t>(s) * mini_;
          return offset + mini_ <= miniStream_.size() ? offset : std::string::npos;
        }, &miniStream_);
      }
      return Chain(start, fat_, sector_, size, [this](std::uint32_t s) { return Offset(s); });
    }
    return {};
  }

 private:
  std::size_t Offset(std::uint32_t sector) const {
    const std::size_t at = (static_cast<std::size_t>(sector) + 1) * sector_;
    return at + sector_ <= bytes_.size() ? at : std::string::npos;
  }

  // The bytes of a chain of (mini) sectors from `start`; `size` 0 takes the whole chain. A
  // chain that leaves the file or runs in a circle gives "".
  template <typename OffsetOf>
  std::string Chain(std::uint32_t start, const std::vector<std::uint32_t>& table,
                    std::size_t unit, std::size_t size, OffsetOf offsetOf,
                    const std::string* from = nullptr) const {
    const std::string& source = from != nullptr ? *from : bytes_;
    std::string out;
    std::uint32_t s = start;
    for (std::size_t steps = 0; s < 0xFFFFFFFAu; ++steps) {
      if (steps > table.size() || s >= table.size()) return {};
      const std::size_t at = offsetOf(s);
      if (at == std::string::npos) return {};
      out.append(source, at, unit);
      if (out.size() > source.size()) return {};  // a circle: no stream outgrows its file
      if (size != 0 && out.size() >= size) break;
      s = table[s];
    }
    if (size != 0) {
      if (out.size() < size) return {};
      out.resize(size);
    }
    return out;
  }

  std::string bytes_;
  std::size_t sector_ = 0;
  std::size_t mini_ = 64;
  std::uint32_t cutoff_ = 4096;
  std::vector<std::uint32_t> fat_;
  std::vector<std::uint32_t> miniFat_;
  std::string directory_;
  std::string miniStream_;
};

// The office's code of a BIFF error value.
int OfficeErrorOfBiff(unsigned char code) {
  switch (code) {
    case 0x00: return 521;    // #NULL!
    case 0x07: return 532;    // #DIV/0!
    case 0x0F: return 519;    // #VALUE!
    case 0x17: return 524;    // #REF!
    case 0x1D: return 525;    // #NAME?
    case 0x24: return 503;    // #NUM!
    case 0x2A: return 32767;  // #N/A
    default: return 0;
  }
}

// BIFF5 and BIFF8 records: BOUNDSHEET (0x0085) names each sheet and where its substream
// begins (the offset of its BOF, 0x0809); a FORMULA record (0x0006) holds row, column, format
// and the stored result: a double, or, with 0xFFFF in its last two bytes, a string (0), a
// boolean (1), an error (2) or an empty string (3) in its first byte, the value in the third.
std::vector<StoredSheet> BiffResults(const std::string& stream) {
  std::vector<StoredSheet> sheets;
  std::vector<std::pair<std::uint32_t, std::size_t>> starts;  // BOF offset -> sheet
  bool biff8 = true;
  StoredSheet* current = nullptr;
  for (std::size_t at = 0; at + 4 <= stream.size();) {
    const std::uint16_t id = Le16(stream, at), length = Le16(stream, at + 2);
    const std::size_t body = at + 4;
    if (body + length > stream.size()) break;
    if (id == 0x0809) {
      if (at == 0) biff8 = Le16(stream, body) >= 0x0600;
      current = nullptr;
      for (const auto& [offset, index] : starts) {
        if (offset == at) current = &sheets[index];
      }
    } else if (id == 0x0085 && length >= 8) {
      const std::size_t count = static_cast<unsigned char>(stream[body + 6]);
      std::string name;
      if (biff8) {
        const bool wide = (stream[body + 7] & 1) != 0;
        for (std::size_t i = 0; i < count && body + 8 + (wide ? 2 * i + 1 : i) < body + length; ++i) {
          // Names are compared with the office's, in UTF-8: wide characters beyond ASCII
          // are left as they are read and simply never match.
          const auto low = static_cast<unsigned char>(stream[body + 8 + (wide ? 2 * i : i)]);
          const auto high = wide ? static_cast<unsigned char>(stream[body + 9 + 2 * i]) : 0;
          const unsigned code = low | high << 8;
          if (code < 0x80) {
            name += static_cast<char>(code);
          } else if (code < 0x800) {
            name += static_cast<char>(0xC0 | code >> 6);
            name += static_cast<char>(0x80 | (code & 0x3F));
          } else {
            name += static_cast<char>(0xE0 | code >> 12);
            name += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            name += static_cast<char>(0x80 | (code & 0x3F));
          }
        }
      } else {
        name.assign(stream, body + 7, std::min<std::size_t>(count, length - 7));
      }
      starts.emplace_back(Le32(stream, body), sheets.size());
      sheets.push_back({name, {}});
    } else if (id == 0x0006 && length >= 20 && current != nullptr) {
      StoredResult result;
      result.row = Le16(stream, body) + 1;
      result.column = Le16(stream, body + 2) + 1;
      const std::size_t value = body + 6;
      if (Le16(stream, value + 6) == 0xFFFF) {
        switch (static_cast<unsigned char>(stream[value])) {
          case 0:
          case 3:
            result.kind = StoredResult::Kind::Text;
            break;
          case 1:
            result.kind = StoredResult::Kind::Number;
            result.number = stream[value + 2] != 0 ? 1 : 0;
            break;
          case 2:
            result.kind = StoredResult::Kind::Error;
            result.error = OfficeErrorOfBiff(static_cast<unsigned char>(stream[value + 2]));
            break;
          default:
            result.kind = StoredResult::Kind::Other;
            break;
        }
      } else {
        result.kind = StoredResult::Kind::Number;
        std::memcpy(&result.number, stream.data() + value, sizeof result.number);
      }
      current->results.push_back(result);
    }
    at = body + length;
  }
  for (StoredSheet& sheet : sheets) {
    std::sort(sheet.results.begin(), sheet.results.end(),
              [](const StoredResult& a, const StoredResult& b) {
                return a.row != b.row ? a.row < b.row : a.column < b.column;
              });
  }
  return sheets;
}

}  // namespace

std::vector<StoredSheet> ReadStoredResults(const std::string& path) {
  std::vector<StoredSheet> sheets;
  {
    std::ifstream in(path, std::ios::binary);
    char magic[8] = {};
    in.read(magic, 8);
    static constexpr char kCompound[8] = {'\xD0', '\xCF', '\x11', '\xE0',
                                          '\xA1', '\xB1', '\x1A', '\xE1'};
    if (in.gcount() == 8 && std::memcmp(magic, kCompound, 8) == 0) {
      in.seekg(0);
      const CompoundFile file(std::string(std::istreambuf_iterator<char>(in), {}));
      std::string stream = file.Stream("Workbook");
      if (stream.empty()) stream = file.Stream("Book");
      return BiffResults(stream);
    }
  }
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
    StoredSheet sheet{table.attribute("table:name").value(), {}};
    long row = 1;
    ReadRows(table, row, sheet.results);
    sheets.push_back(std::move(sheet));
  }
  return sheets;
}

}  // namespace orv::host
