#include "convert/date_format.h"

#include <algorithm>

namespace orv::convert {

PickerValues DefaultPickerValues() {
  PickerValues v;
  for (size_t i = 0; i < kPickers.size(); ++i) v[i] = std::string(kPickers[i].defaultValue);
  return v;
}

std::string_view SeparatorText(std::string_view value) {
  return value == "Space" ? std::string_view(" ") : value;
}

std::string ComposeDateFormat(const PickerValues& values) {
  std::string out;
  out.reserve(16);
  for (size_t i = 0; i < values.size(); ++i) {
    out += kPickers[i].isSeparator ? SeparatorText(values[i]) : std::string_view(values[i]);
  }
  return out;
}

std::string_view RestorePickerValue(const PickerDef& picker, std::string_view stored) {
  const auto it = std::find(picker.items.begin(), picker.items.end(), stored);
  return it != picker.items.end() ? *it : picker.defaultValue;
}

}  // namespace orv::convert
