#include "numfmt/locale_tag.h"

#include <algorithm>
#include <charconv>
#include <cctype>

#include "numfmt/locale_icu.h"

namespace orv::numfmt {
namespace {

using detail::NameRequest;

bool IsHex(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
  });
}

unsigned ParseHex(std::string_view s) {
  unsigned v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v, 16);
  return v;
}

bool ContainsNoCase(std::string_view s, std::string_view word) {
  return std::search(s.begin(), s.end(), word.begin(), word.end(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) ==
                  std::tolower(static_cast<unsigned char>(b));
         }) != s.end();
}

// The calendar byte of the long form: 1 Gregorian (localised), 2 Gregorian with English names,
// 3 Japanese emperor era, 6 Hijri, 7 Thai Buddhist; the others show the Gregorian calendar.
// The top bit of the numeral and calendar bytes marks input handling and is ignored.
void ApplyCalendar(unsigned calendar, LocaleTag& tag, bool& english) {
  switch (calendar & 0x7Fu) {
    case 2: english = true; break;
    case 3: tag.calendar = LocaleTag::Calendar::Japanese; break;
    case 6: tag.calendar = LocaleTag::Calendar::Hijri; break;
    case 7: tag.calendar = LocaleTag::Calendar::ThaiBuddhist; break;
    default: break;
  }
}

// Windows language ids that give no regional data: LANG_NEUTRAL with any sublanguage (the
// user's and the system's default among them), and every neutral id, a primary language
// with sublanguage 0 ("[$-1]", "[$-7]"): the platform's locale functions take only ids of an
// installed locale, a language and a region, so a neutral id finds no names and the user's
// show, as for an id no locale answers to.
bool NamesNoLanguage(unsigned lcid) {
  return (lcid & 0x3FFu) == 0 || (lcid >> 10) == 0;
}

// The Excel-only sublanguage 0x3F of a language ("FC19", "FC22", "FC23"): its full month
// names are genitive, as "ru-RU-x-genlower" asks in the newer form.
constexpr unsigned kGenitiveSublanguage = 0x3F;

}  // namespace

LocaleTag ReadLocaleTag(std::string_view id) {
  LocaleTag tag;
  NameRequest request;
  bool english = false;
  unsigned numeral = 0;
  std::string_view options;  // ",xxyy" after a language tag: numeral system and calendar
  if (const size_t comma = id.find(','); comma != std::string_view::npos) {
    options = id.substr(comma + 1);
    id = id.substr(0, comma);
  }
  if (IsHex(id) && id.size() <= 8) {
    const unsigned v = ParseHex(id);
    const unsigned lcid = v & 0xFFFFu;
    numeral = (v >> 24) & 0x7Fu;
    ApplyCalendar((v >> 16) & 0xFFu, tag, english);
    if (!NamesNoLanguage(lcid)) {
      request.genitive = (lcid >> 10) == kGenitiveSublanguage;
      // The genitive sublanguage is not a Windows one: ask ICU for the language's main region.
      const unsigned locale = request.genitive ? (lcid & 0x3FFu) | 0x400u : lcid;
      request.icuName = detail::IcuNameForLcid(locale);
      // An id the platform table lacks takes the entry of its language and region, if any:
      // ids that differ only in sort order ("40A", "C0A") share the names.
      request.platformLcid = detail::HasPlatformNames(locale)
                                 ? locale
                                 : detail::PlatformLcidForTag(request.icuName);
    }
  } else if (!id.empty()) {
    request.icuName = detail::IcuNameForLanguageTag(id);
    request.platformLcid = detail::PlatformLcidForTag(request.icuName);
    request.genitive = ContainsNoCase(id, "-x-gen");
    if (IsHex(options) && options.size() <= 4) {
      const unsigned v = ParseHex(options);
      numeral = (v >> 8) & 0x7Fu;
      ApplyCalendar(v & 0xFFu, tag, english);
    }
  }
  tag.digits = detail::NumeralDigits(numeral);
  if (english) {
    tag.names = &Locale::EnglishUS();
  } else if (!request.icuName.empty()) {
    request.hijri = tag.calendar == LocaleTag::Calendar::Hijri;
    // The platform's names are those of the Gregorian calendar.
    if (request.hijri) request.platformLcid = 0;
    tag.names = detail::LanguageNames(request);
  }
  return tag;
}

}  // namespace orv::numfmt
