#pragma once

// Regional names from ICU for the languages format codes name, with the application's own
// names where they differ (locale_overrides.cpp). Every answer is built once per process and
// kept: the pointers stay valid to the end and may be shared between threads.

#include <string>
#include <string_view>

#include "numfmt/locale.h"
#include "numfmt/locale_tag.h"

namespace orv::numfmt::detail {

struct NameRequest {
  std::string icuName;     // "bg_BG", "de", "es_ES" (keywords removed)
  bool genitive = false;   // full month names in the genitive ("1 января")
  bool hijri = false;      // month names of the Hijri calendar
};

// The names of a language; null when ICU knows no such language.
const Locale* LanguageNames(const NameRequest& request);

// The digits of a numeral system by the number the long tag form gives it (2 Arabic-Indic,
// 0xD Thai ...); null for Western digits and for systems without ten digits of their own.
const DigitSet* NumeralDigits(unsigned numeral);

// The ICU locale name of a Windows locale id, or of a language tag; empty when unknown.
std::string IcuNameForLcid(unsigned lcid);
std::string IcuNameForLanguageTag(std::string_view tag);

// Applies the overrides for `icuName` (exact name, then without keywords, then language).
void ApplyNameOverrides(std::string_view icuName, bool genitive, Locale& locale);

}  // namespace orv::numfmt::detail
