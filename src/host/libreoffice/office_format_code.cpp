#include "host/libreoffice/office_format_code.h"

namespace orv::host {

std::string ExcelFormOfOfficeCode(std::string_view code) {
  std::string out;
  out.reserve(code.size() + 4);
  for (std::size_t i = 0; i < code.size();) {
    const char c = code[i];
    if (c == '"') {
      const std::size_t end = code.find('"', i + 1);
      const std::size_t stop = end == std::string_view::npos ? code.size() : end + 1;
      out.append(code.substr(i, stop - i));
      i = stop;
    } else if (c == '\\' && i + 1 < code.size()) {
      out.append(code.substr(i, 2));
      i += 2;
    } else if (c == '[') {
      const std::size_t end = code.find(']', i + 1);
      const std::size_t stop = end == std::string_view::npos ? code.size() : end + 1;
      out.append(code.substr(i, stop - i));
      i = stop;
    } else if (c == 'N' || c == 'n') {
      std::size_t run = 0;
      while (i + run < code.size() && (code[i + run] == 'N' || code[i + run] == 'n')) ++run;
      if (run == 2) {
        out += "ddd";
      } else if (run == 3) {
        out += "dddd";
      } else if (run >= 4) {
        out += "dddd, ";
      } else {
        out += c;
      }
      i += run;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

bool ShowsCalendarDay(std::string_view code) {
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char c = static_cast<char>(code[i] | 0x20);
    if (code[i] == '"') {
      i = code.find('"', i + 1);
    } else if (code[i] == '[') {
      i = code.find(']', i + 1);
    } else if (code[i] == '\\') {
      ++i;
    } else if (c == 'd' || c == 'y') {
      return true;
    } else if (c == 'm' && i + 2 < code.size() && (code[i + 1] | 0x20) == 'm' &&
               (code[i + 2] | 0x20) == 'm') {
      return true;
    }
    if (i == std::string_view::npos) break;
  }
  return false;
}

}  // namespace orv::host
