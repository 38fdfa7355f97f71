#pragma once

// The names a date text may hold: months, weekdays and the AM/PM designators.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "numfmt/locale.h"

namespace orv::convert {

// The month, weekday and AM/PM names of one locale and of English, matched without regard to
// case (ASCII and Latin-1 letters).
class DateTextNames {
 public:
  enum class Kind : uint8_t { Month, Weekday, Am, Pm };
  // A name found in a text; `length` 0 when there is none.
  struct Match {
    Kind kind = Kind::Month;
    int month = 0;  // 1-12 for a month name
    size_t length = 0;
  };

  // The names of `locale` and the English ones, full names before abbreviations; with
  // `formatNames`, the names of the language a cell's format names too (after the locale's).
  explicit DateTextNames(const numfmt::Locale& locale,
                         const numfmt::Locale* formatNames = nullptr);

  // The longest name that starts at `pos`, as a prefix of the rest of `text` whatever follows
  // it; between names of one length the one added first.
  Match Find(std::string_view text, size_t pos) const;

 private:
  struct Name {
    std::string folded;
    Kind kind;
    int month;
  };
  void Add(std::string_view name, Kind kind, int month);

  std::vector<Name> names_;
  std::array<std::vector<uint16_t>, 256> byFirstByte_;  // indexes into names_
};

}  // namespace orv::convert
