#pragma once

// Helpers shared by the host tests: temporary folders, hand-built packages, listings of what the
// host shows.

#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/cell_output.h"
#include "host/object_model.h"

namespace orv::host::testing {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "orv-host-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string Fixture(const std::string& relative) {
  return std::string(ORV_FIXTURES_DIR) + "/" + relative;
}

// Copies fixture `relative` into `dir` and returns the copy's path.
inline std::string CopyFixture(const TempDir& dir, const std::string& relative) {
  const std::string target = dir / fs::path(relative).filename().string();
  fs::copy_file(Fixture(relative), target, fs::copy_options::overwrite_existing);
  return target;
}

// Writes a zip holding `entries` (name, bytes) in order, deflated.
inline void WriteZip(const std::string& path,
                     const std::vector<std::pair<std::string, std::string>>& entries) {
  int error = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  for (const auto& [name, bytes] : entries) {
    zip_source_t* src = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
    zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8);
  }
  zip_close(z);
}

// The parts of a minimal workbook with one worksheet whose sheet data is `sheetData` and
// whose styles part is `styles` (none when empty).
inline std::vector<std::pair<std::string, std::string>> MinimalWorkbook(
    const std::string& sheetData, const std::string& styles = {},
    const std::string& sheetExtra = {}) {
  const std::string ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  std::vector<std::pair<std::string, std::string>> parts = {
      {"[Content_Types].xml",
       R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
       R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
       R"(<Default Extension="xml" ContentType="application/xml"/>)"
       R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
       R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)" +
           std::string(
               styles.empty()
                   ? ""
                   : R"(<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)") +
           "</Types>"},
      {"_rels/.rels",
       R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
       R"(<Relationship Id="rId1" Type=")" +
           rel + R"(/officeDocument" Target="xl/workbook.xml"/></Relationships>)"},
      {"xl/workbook.xml",
       R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns=")" + ns + R"(" xmlns:r=")" + rel +
           R"("><sheets><sheet name="Data" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
      {"xl/_rels/workbook.xml.rels",
       R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
       R"(<Relationship Id="rId1" Type=")" +
           rel + R"(/worksheet" Target="worksheets/sheet1.xml"/>)" +
           std::string(styles.empty() ? ""
                                      : R"(<Relationship Id="rId2" Type=")" + rel +
                                            R"(/styles" Target="styles.xml"/>)") +
           "</Relationships>"},
      {"xl/worksheets/sheet1.xml",
       R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns=")" + ns + R"(">)" +
           (sheetData.empty() ? "<sheetData/>" : "<sheetData>" + sheetData + "</sheetData>") +
           sheetExtra + "</worksheet>"}};
  if (!styles.empty()) {
    parts.emplace_back("xl/styles.xml",
                       R"(<?xml version="1.0" encoding="UTF-8"?><styleSheet xmlns=")" + ns +
                           R"(">)" + styles + "</styleSheet>");
  }
  return parts;
}

// One zip entry as stored: compression method, CRC and the compressed bytes.
struct RawEntry {
  int method = 0;
  unsigned crc = 0;
  std::string compressed;
  bool operator==(const RawEntry&) const = default;
};

// Every entry of the zip at `path` by name, as stored.
inline std::map<std::string, RawEntry> RawEntries(const std::string& path) {
  std::map<std::string, RawEntry> entries;
  int error = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (z == nullptr) return entries;
  for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
    RawEntry entry{st.comp_method, st.crc, std::string(st.comp_size, '\0')};
    zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), ZIP_FL_COMPRESSED);
    zip_fread(f, entry.compressed.data(), st.comp_size);
    zip_fclose(f);
    entries.emplace(st.name, std::move(entry));
  }
  zip_discard(z);
  return entries;
}

// The inflated bytes of entry `name`; "" when absent.
inline std::string EntryText(const std::string& path, const std::string& name) {
  int error = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (z == nullptr) return {};
  std::string text;
  zip_stat_t st;
  if (zip_stat(z, name.c_str(), 0, &st) == 0) {
    text.resize(st.size);
    zip_file_t* f = zip_fopen(z, name.c_str(), 0);
    zip_fread(f, text.data(), st.size);
    zip_fclose(f);
  }
  zip_discard(z);
  return text;
}

// Writes a copy of the zip at `from` to `to` with entry `name` replaced by `bytes`.
inline void CopyZipReplacing(const std::string& from, const std::string& to,
                             const std::string& name, const std::string& bytes) {
  std::vector<std::pair<std::string, std::string>> entries;
  int error = 0;
  zip_t* z = zip_open(from.c_str(), ZIP_RDONLY, &error);
  for (zip_int64_t i = 0; z != nullptr && i < zip_get_num_entries(z, 0); ++i) {
    const std::string entry = zip_get_name(z, static_cast<zip_uint64_t>(i), 0);
    entries.emplace_back(entry, entry == name ? bytes : EntryText(from, entry));
  }
  if (z != nullptr) zip_discard(z);
  WriteZip(to, entries);
}

// Runs the system Python (which has openpyxl) on `script` with `args`; its standard output.
inline std::string RunPython(const std::string& script, const std::vector<std::string>& args) {
  TempDir dir;
  const std::string file = dir / "script.py";
  WriteFile(file, script);
  std::string command = "/usr/bin/python3 '" + file + "'";
  for (const std::string& arg : args) command += " '" + arg + "'";
  std::string out;
  if (FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      out.append(buffer, n);
    ::pclose(pipe);
  }
  return out;
}

inline bool HavePythonOpenpyxl() {
  return RunPython("import openpyxl\nprint('ok')\n", {}) == "ok\n";
}

// "SHEET<TAB>ADDRESS<TAB>TEXT" for every cell of every worksheet that shows something.
inline std::vector<std::string> Listing(Workbook& book) {
  std::vector<std::string> lines;
  for (Worksheet* sheet : book.Worksheets()) {
    const Range used = sheet->UsedRange();
    sheet->ForEachValueCell(1, 1, used.Row() + used.RowCount() - 1,
                            used.Column() + used.ColumnCount() - 1, [&](int r, int c) {
                              const std::string text = sheet->CellText(r, c);
                              if (text.empty()) return;
                              lines.push_back(sheet->Name() + "\t" + cli::CellAddress(r, c) +
                                              "\t" + cli::Escaped(text));
                            });
  }
  return lines;
}

inline std::vector<std::string> ListingOf(const std::string& path,
                                          const HostOptions& options = {}) {
  auto app = CreateBuiltinApplication(options);
  return Listing(app->Workbooks().Open(path));
}

inline std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

}  // namespace orv::host::testing
