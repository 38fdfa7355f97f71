#pragma once

// Independent readings of a legacy or OpenDocument workbook, to compare before and after a
// conversion: python3-xlrd's cells of an .xls (type, value and format code), LibreOffice's
// raw-value CSV export with its dates read back as day counts, and what the host shows.

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "host/libreoffice.h"
#include "host/libreoffice/routing_application.h"
#include "host_test_util.h"

namespace orv::host::testing {

using Cells = std::map<std::string, std::string>;  // "Sheet!A1" -> what was read

inline std::string Place(const std::string& sheet, int row, int column) {
  return sheet + "!" + cli::CellAddress(row, column);
}

struct XlrdCell {
  std::string value;  // xlrd's cell type and the repr of its value
  std::string code;   // the cell's format code
};

// Every non-empty cell of an .xls as python3-xlrd reads it; empty when xlrd is missing.
inline std::map<std::string, XlrdCell> XlrdCells(const std::string& path) {
  static const char* const script = R"(import sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
for sheet in book.sheets():
    for r in range(sheet.nrows):
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                continue
            code = book.format_map[book.xf_list[cell.xf_index].format_key].format_str
            print("%s\t%d\t%d\t%d %r\t%s" % (sheet.name, r + 1, c + 1, cell.ctype, cell.value, code))
)";
  std::map<std::string, XlrdCell> cells;
  std::istringstream lines(RunPython(script, {path}));
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> f;
    for (std::size_t at = 0;;) {
      const std::size_t tab = line.find('\t', at);
      f.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
      if (tab == std::string::npos) break;
      at = tab + 1;
    }
    if (f.size() != 5) continue;
    cells[Place(f[0], std::stoi(f[1]), std::stoi(f[2]))] = {f[3], f[4]};
  }
  return cells;
}

inline bool HaveXlrd() { return RunPython("import xlrd\nprint('ok')\n", {}) == "ok\n"; }

// A field of LibreOffice's raw-value CSV: its date and time forms (03/15/2023, 2023-03-15
// 13:45:00, 01:45:00 PM) become seconds since 1899-12-30, so that a date keeps its reading
// whichever date or time format it is shown in; any other field stays as it is.
inline std::string RawValue(const std::string& field) {
  static const std::regex us(R"((\d\d)/(\d\d)/(\d{4})(?: (\d\d):(\d\d):(\d\d) ?(AM|PM)?)?)");
  static const std::regex iso(R"((\d{4})-(\d\d)-(\d\d)(?: (\d\d):(\d\d):(\d\d))?)");
  static const std::regex clock(R"((\d\d):(\d\d):(\d\d)(?: (AM|PM))?)");
  const auto days = [](int y, int m, int d) {
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468 + 25569;
  };
  const auto seconds = [](const std::string& h, const std::string& mi, const std::string& s,
                          const std::string& half) {
    long hours = h.empty() ? 0 : std::stol(h);
    if (half == "PM" && hours < 12) hours += 12;
    if (half == "AM" && hours == 12) hours = 0;
    return hours * 3600 + (mi.empty() ? 0 : std::stol(mi) * 60) + (s.empty() ? 0 : std::stol(s));
  };
  std::smatch m;
  long total = 0;
  if (std::regex_match(field, m, us)) {
    total = days(std::stoi(m[3]), std::stoi(m[1]), std::stoi(m[2])) * 86400 +
            seconds(m[4], m[5], m[6], m[7]);
  } else if (std::regex_match(field, m, iso)) {
    total = days(std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3])) * 86400 +
            seconds(m[4], m[5], m[6], "");
  } else if (std::regex_match(field, m, clock)) {
    total = seconds(m[1], m[2], m[3], m[4]);
  } else {
    return field;
  }
  return "@" + std::to_string(total);
}

// The non-empty fields of CSV sheets by place, with RawValue applied when `raw`.
inline Cells CsvCells(const std::map<std::string, LibreOffice::Sheet>& sheets, bool raw) {
  Cells cells;
  for (const auto& [name, rows] : sheets) {
    for (std::size_t r = 0; r < rows.size(); ++r) {
      for (std::size_t c = 0; c < rows[r].size(); ++c) {
        if (rows[r][c].empty()) continue;
        cells[Place(name, static_cast<int>(r + 1), static_cast<int>(c + 1))] =
            raw ? RawValue(rows[r][c]) : rows[r][c];
      }
    }
  }
  return cells;
}

// What the host shows in every non-empty cell, by place (texts escaped as the CLI does).
inline Cells HostCells(const std::string& path) {
  auto app = CreateHostApplication();
  Cells cells;
  for (const std::string& line : Listing(app->Workbooks().Open(path))) {
    const std::size_t a = line.find('\t'), b = line.find('\t', a + 1);
    cells[line.substr(0, a) + "!" + line.substr(a + 1, b - a - 1)] = line.substr(b + 1);
  }
  app->Quit();
  return cells;
}

}  // namespace orv::host::testing
