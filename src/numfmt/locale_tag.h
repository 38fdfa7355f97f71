#pragma once

// The locale part of a number-format code's "[$-...]" tag: a Windows locale id in hex, short
// ("7", a language alone) or long ("D00001E": numeral system, calendar, then the id), or a
// language tag ("ru-RU-x-genlower", "th-TH,D07"). What it names is looked up once, when a code
// is compiled; rendering only follows the pointers it gives.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "numfmt/locale.h"

namespace orv::numfmt {

// The ten digits of a numeral system, 0 to 9, each as UTF-8.
struct DigitSet {
  std::array<std::string, 10> digits;
};

struct LocaleTag {
  enum class Calendar : uint8_t { Gregorian, Japanese, Hijri, ThaiBuddhist };
  // The month and day names and AM/PM designators of the language; null: the user's own
  // (no id, id 0, or an id no language answers to).
  const Locale* names = nullptr;
  // The digits dates are shown with; null: ASCII digits.
  const DigitSet* digits = nullptr;
  Calendar calendar = Calendar::Gregorian;
};

// What `id` (the text after "[$...-") asks for. Never throws: an id the application would not
// know leaves the user's names.
LocaleTag ReadLocaleTag(std::string_view id);

}  // namespace orv::numfmt
