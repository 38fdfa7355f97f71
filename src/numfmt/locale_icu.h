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
  unsigned platformLcid = 0;  // the locale id whose platform names apply; 0: none
};

// The names of a language; null when ICU knows no such language.
const Locale* LanguageNames(const NameRequest& request);

// The digits of a numeral system by the number the long tag form gives it (2 Arabic-Indic,
// 0xD Thai ...); null for Western digits and for systems without ten digits of their own.
const DigitSet* NumeralDigits(unsigned numeral);

// The ICU locale name of a Windows locale id, or of a language tag; empty when unknown.
std::string IcuNameForLcid(unsigned lcid);
std::string IcuNameForLanguageTag(std::string_view tag);

// Whether the platform table has names for `lcid` itself.
bool HasPlatformNames(unsigned lcid);
// The locale id of the platform's names for a language tag ("de-AT"); 0 when it has none.
unsigned PlatformLcidForTag(std::string_view tag);

// Puts the platform's names for `platformLcid` over ICU's, or, where the platform table has no
// such locale, the recorded names for `icuName` (exact name, then without keywords, then
// language); the application's recorded output goes over both.
void ApplyNames(std::string_view icuName, unsigned platformLcid, bool genitive, Locale& locale);

}  // namespace orv::numfmt::detail
