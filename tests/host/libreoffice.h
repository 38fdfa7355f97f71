#pragma once

// LibreOffice headless as an independent reader of workbooks: every sheet exported to CSV as its
// cells are shown, in a private profile pinned to English (United States). Header-only, so that
// any test folder can include it as "host/libreoffice.h".

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace orv::host::testing {

class LibreOffice {
 public:
  // Rows of fields of one sheet as shown.
  using Sheet = std::vector<std::vector<std::string>>;

  // Whether soffice can be started.
  static bool Available() { return std::system("command -v soffice >/dev/null 2>&1") == 0; }

  LibreOffice() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orv-lo-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    std::filesystem::create_directories(root_ / "profile" / "user");
    std::ofstream(root_ / "profile" / "user" / "registrymodifications.xcu")
        << R"(<?xml version="1.0" encoding="UTF-8"?>)"
           R"(<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">)"
           R"(<item oor:path="/org.openoffice.Setup/L10N"><prop oor:name="ooLocale" oor:op="fuse"><value>en-US</value></prop></item>)"
           R"(<item oor:path="/org.openoffice.Setup/L10N"><prop oor:name="ooSetupSystemLocale" oor:op="fuse"><value>en-US</value></prop></item>)"
           "</oor:items>\n";
  }
  ~LibreOffice() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  LibreOffice(const LibreOffice&) = delete;
  LibreOffice& operator=(const LibreOffice&) = delete;

  // Every sheet of each workbook (their file stems must differ) as shown, by file stem and sheet
  // name, from one start of soffice. Throws std::runtime_error naming a workbook LibreOffice
  // could not read (soffice exits with 0 also then, so its output is checked).
  std::map<std::string, std::map<std::string, Sheet>> ShowAll(
      const std::vector<std::string>& workbooks) {
    return ExportAll(workbooks, true);
  }

  // The same with each cell's value instead of its text: numbers in full, dates and times in
  // a standard form of their kind (03/15/2023, 2023-03-15 13:45:00, 01:45:00 PM).
  std::map<std::string, std::map<std::string, Sheet>> ValuesAll(
      const std::vector<std::string>& workbooks) {
    return ExportAll(workbooks, false);
  }

  // The text of a cell (row and column from 1) of a sheet; "" outside what was written.
  static std::string Cell(const Sheet& sheet, int row, int column) {
    if (row < 1 || static_cast<std::size_t>(row) > sheet.size()) return {};
    const auto& fields = sheet[static_cast<std::size_t>(row - 1)];
    if (column < 1 || static_cast<std::size_t>(column) > fields.size()) return {};
    return fields[static_cast<std::size_t>(column - 1)];
  }

 private:
  std::map<std::string, std::map<std::string, Sheet>> ExportAll(
      const std::vector<std::string>& workbooks, bool asShown) {
    const std::filesystem::path out = root_ / ("out" + std::to_string(++runs_));
    std::filesystem::create_directories(out);
    std::string command = "soffice -env:UserInstallation=file://" + (root_ / "profile").string() +
                          " --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,"
                          "0,false,true," + std::string(asShown ? "true" : "false") +
                          ",false,false,-1' --outdir '" +
                          out.string() + "'";
    for (const std::string& workbook : workbooks) command += " '" + workbook + "'";
    command += " >/dev/null 2>&1";
    [[maybe_unused]] const int status = std::system(command.c_str());
    std::map<std::string, std::map<std::string, Sheet>> result;
    for (const std::string& workbook : workbooks) {
      const std::string stem = std::filesystem::path(workbook).stem().string();
      for (const auto& entry : std::filesystem::directory_iterator(out)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(stem + "-", 0) != 0 || entry.path().extension() != ".csv") continue;
        const std::string sheet = name.substr(stem.size() + 1, name.size() - stem.size() - 5);
        std::ifstream in(entry.path(), std::ios::binary);
        result[stem][sheet] = ParseCsv(std::string(std::istreambuf_iterator<char>(in), {}));
      }
      if (result.find(stem) == result.end()) {
        throw std::runtime_error("LibreOffice wrote no CSV for " + workbook);
      }
    }
    return result;
  }

  // Comma-separated fields, double quotes around fields holding commas, quotes or newlines.
  static Sheet ParseCsv(const std::string& text) {
    Sheet rows;
    std::vector<std::string> row;
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (quoted) {
        if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
          field += '"';
          ++i;
        } else if (c == '"') {
          quoted = false;
        } else {
          field += c;
        }
      } else if (c == '"') {
        quoted = true;
      } else if (c == ',') {
        row.push_back(std::move(field));
        field.clear();
      } else if (c == '\n' || c == '\r') {
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        row.push_back(std::move(field));
        field.clear();
        rows.push_back(std::move(row));
        row.clear();
      } else {
        field += c;
      }
    }
    if (!field.empty() || !row.empty()) {
      row.push_back(std::move(field));
      rows.push_back(std::move(row));
    }
    return rows;
  }

  std::filesystem::path root_;
  int runs_ = 0;
};

}  // namespace orv::host::testing
