// Reads arbitrary texts as dates in each known locale: no crash, no read out of bounds, and a
// text that reads as a date has a value.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "convert/is_date_text.h"

namespace {

const std::vector<std::unique_ptr<orv::convert::DateTextReader>>& Readers() {
  static const auto readers = [] {
    std::vector<std::unique_ptr<orv::convert::DateTextReader>> list;
    for (const char* name : {"en_US", "en_GB", "de_DE", "fr_FR", "ja_JP"}) {
      const auto locale = orv::numfmt::Locale::FromName(name);
      if (locale) list.push_back(std::make_unique<orv::convert::DateTextReader>(*locale, 2024));
    }
    list.push_back(std::make_unique<orv::convert::DateTextReader>(
        orv::numfmt::Locale::EnglishUS(), 2024));
    return list;
  }();
  return readers;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const auto& reader : Readers()) {
    const bool isDate = reader->IsDate(text);
    if (isDate != reader->Parse(text).has_value()) {
      std::fprintf(stderr, "IsDate and Parse disagree\n");
      std::abort();
    }
  }
  orv::convert::IsDateText(text);
  return 0;
}
