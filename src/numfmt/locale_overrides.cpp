// Where the application's names differ from ICU's. The application takes its names from the
// desktop platform's regional data, not from CLDR; each entry says where its names come from.

#include <array>
#include <string_view>

#include "numfmt/locale_icu.h"

namespace orv::numfmt::detail {
namespace {

template <size_t N>
using Names = std::array<const char*, N>;

struct NameOverride {
  const char* locale;        // ICU name; a language alone stands for every region of it
  Names<12> months;          // nominative; empty entries keep ICU's
  Names<12> monthAbbrevs;
  Names<7> days;
  Names<7> dayAbbrevs;
  const char* am;            // null keeps ICU's
  const char* pm;
  const char* source;
};

const NameOverride kOverrides[] = {
    {"ru",
     {"\u042f\u043d\u0432\u0430\u0440\u044c", "\u0424\u0435\u0432\u0440\u0430\u043b\u044c",
      "\u041c\u0430\u0440\u0442", "\u0410\u043f\u0440\u0435\u043b\u044c", "\u041c\u0430\u0439",
      "\u0418\u044e\u043d\u044c", "\u0418\u044e\u043b\u044c",
      "\u0410\u0432\u0433\u0443\u0441\u0442", "\u0421\u0435\u043d\u0442\u044f\u0431\u0440\u044c",
      "\u041e\u043a\u0442\u044f\u0431\u0440\u044c", "\u041d\u043e\u044f\u0431\u0440\u044c",
      "\u0414\u0435\u043a\u0430\u0431\u0440\u044c"},
     {"\u044f\u043d\u0432", "\u0444\u0435\u0432", "\u043c\u0430\u0440", "\u0430\u043f\u0440",
      "\u043c\u0430\u0439", "\u0438\u044e\u043d", "\u0438\u044e\u043b", "\u0430\u0432\u0433",
      "\u0441\u0435\u043d", "\u043e\u043a\u0442", "\u043d\u043e\u044f", "\u0434\u0435\u043a"},
     {},
     {"\u0412\u0441", "\u041f\u043d", "\u0412\u0442", "\u0421\u0440", "\u0427\u0442",
      "\u041f\u0442", "\u0421\u0431"},
     nullptr, nullptr,
     "The application's file-format documentation (MS-XLSX 2.5.4, formatCode16) offers "
     "genitive-lowercase, genitive-uppercase and nominative-lowercase variants of Russian "
     "month names, so the plain tag shows the nominative with a capital (\"\u042f\u043d\u0432"
     "\u0430\u0440\u044c\"); abbreviations without points and capitalised day abbreviations "
     "are the platform's ru-RU regional data (LOCALE_SABBREVMONTHNAME*, LOCALE_SABBREVDAYNAME*)"},
    {"sv",
     {},
     {"jan", "feb", "mar", "apr", "maj", "jun", "jul", "aug", "sep", "okt", "nov", "dec"},
     {},
     {"s\u00f6", "m\u00e5", "ti", "on", "to", "fr", "l\u00f6"},
     nullptr, nullptr,
     "the platform's sv-SE regional data: two-letter day abbreviations and month "
     "abbreviations without points (CLDR has \"s\u00f6n\" and \"jan.\")"},
    {"es", {}, {}, {}, {}, "a.m.", "p.m.",
     "the application's own exports of Spanish-tagged times: \"a.m.\"/\"p.m.\" where CLDR "
     "writes \"a. m.\"/\"p. m.\""},
    {"zh_Hans", {},
     {"\u4e00\u6708", "\u4e8c\u6708", "\u4e09\u6708", "\u56db\u6708", "\u4e94\u6708",
      "\u516d\u6708", "\u4e03\u6708", "\u516b\u6708", "\u4e5d\u6708", "\u5341\u6708",
      "\u5341\u4e00\u6708", "\u5341\u4e8c\u6708"},
     {},
     {"\u65e5", "\u4e00", "\u4e8c", "\u4e09", "\u56db", "\u4e94", "\u516d"},
     nullptr, nullptr,
     "the published comparison of [$-409] and [$-804] under one date: mmm shows the full "
     "month name (\u5341\u4e00\u6708) and ddd the day's numeral alone (\u4e8c)"},
    {"zh_Hant",
     {"\u4e00\u6708", "\u4e8c\u6708", "\u4e09\u6708", "\u56db\u6708", "\u4e94\u6708",
      "\u516d\u6708", "\u4e03\u6708", "\u516b\u6708", "\u4e5d\u6708", "\u5341\u6708",
      "\u5341\u4e00\u6708", "\u5341\u4e8c\u6708"},
     {"\u4e00\u6708", "\u4e8c\u6708", "\u4e09\u6708", "\u56db\u6708", "\u4e94\u6708",
      "\u516d\u6708", "\u4e03\u6708", "\u516b\u6708", "\u4e5d\u6708", "\u5341\u6708",
      "\u5341\u4e00\u6708", "\u5341\u4e8c\u6708"},
     {}, {}, nullptr, nullptr,
     "the platform's zh-TW regional data names the months with Chinese numerals "
     "(\u4e00\u6708), as the zh-CN data does (CLDR has \"1\u6708\")"},
    {"pt",
     {},
     {"jan", "fev", "mar", "abr", "mai", "jun", "jul", "ago", "set", "out", "nov", "dez"},
     {},
     {"dom", "seg", "ter", "qua", "qui", "sex", "s\u00e1b"},
     "AM", "PM",
     "the host's own pt-BR regional data (locale.cpp) for every region: abbreviations without "
     "points and no AM/PM designators of its own (CLDR pt-PT has \"quarta\" and \"da tarde\")"},
    {"hi", {}, {}, {}, {}, "\u092a\u0942\u0930\u094d\u0935\u093e\u0939\u094d\u0928",
     "\u0905\u092a\u0930\u093e\u0939\u094d\u0928",
     "the platform's hi-IN regional data writes its designators in Devanagari (CLDR has "
     "\"am\"/\"pm\")"},
    {"nl", {}, {}, {}, {}, "AM", "PM",
     "the platform's nl-NL regional data has no AM/PM designators of its own, so AM/PM shows "
     "the English ones (CLDR has \"a.m.\"/\"p.m.\")"},
};

template <size_t N>
void Put(const Names<N>& from, std::array<std::string, N>& to) {
  for (size_t i = 0; i < N; ++i) {
    if (from[i] != nullptr) to[i] = from[i];
  }
}

bool Covers(std::string_view entry, std::string_view name) {
  if (entry == name) return true;
  const std::string_view bare = name.substr(0, name.find('@'));
  if (entry == bare) return true;
  // "zh_Hans" covers "zh_Hans_CN"; "ru" covers "ru_RU"; "zh_CN" is simplified Chinese too.
  if (bare.size() > entry.size() && bare.substr(0, entry.size()) == entry &&
      bare[entry.size()] == '_') {
    return true;
  }
  if (entry == "zh_Hant") return bare == "zh_TW" || bare == "zh_HK" || bare == "zh_MO";
  return entry == "zh_Hans" && (bare == "zh_CN" || bare == "zh_SG");
}

}  // namespace

void ApplyNameOverrides(std::string_view icuName, bool genitive, Locale& locale) {
  for (const NameOverride& o : kOverrides) {
    if (!Covers(o.locale, icuName)) continue;
    // A tag asking for the genitive keeps ICU's genitive names.
    if (!genitive) Put(o.months, locale.monthNames);
    Put(o.monthAbbrevs, locale.monthAbbrevs);
    Put(o.days, locale.dayNames);
    Put(o.dayAbbrevs, locale.dayAbbrevs);
    if (o.am != nullptr) locale.am = o.am;
    if (o.pm != nullptr) locale.pm = o.pm;
  }
}

}  // namespace orv::numfmt::detail
