#include "numfmt/locale_icu.h"

#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/numsys.h>
#include <unicode/uloc.h>

#include <map>
#include <memory>
#include <mutex>

namespace orv::numfmt::detail {
namespace {

using icu::DateFormatSymbols;

std::string Utf8(const icu::UnicodeString& s) {
  std::string out;
  s.toUTF8String(out);
  return out;
}

// "es_ES@collation=traditional" -> "es_ES".
std::string WithoutKeywords(std::string_view name) { return std::string(name.substr(0, name.find('@'))); }

std::string_view LanguageOf(std::string_view name) { return name.substr(0, name.find_first_of("_@")); }

// Copies `count` names of an ICU list into `out`; false when ICU has fewer.
template <size_t N>
bool CopyNames(const icu::UnicodeString* names, int32_t count, int32_t first,
               std::array<std::string, N>& out) {
  if (names == nullptr || count < first + static_cast<int32_t>(N)) return false;
  for (size_t i = 0; i < N; ++i) out[i] = Utf8(names[first + static_cast<int32_t>(i)]);
  return true;
}

// A locale of the host's own table ("de_DE"), as opposed to another region of its language.
bool CarriedByHost(std::string_view name) {
  const std::string known = ", " + Locale::KnownNames() + ",";
  return known.find(", " + std::string(name) + ",") != std::string::npos;
}

std::unique_ptr<Locale> Build(const NameRequest& r) {
  const std::string_view language = LanguageOf(r.icuName);
  // English names are the application's own, whatever the region.
  if (language == "en" && !r.hijri) {
    auto l = std::make_unique<Locale>(Locale::EnglishUS());
    l->name = r.icuName;
    return l;
  }
  // The locales whose regional data the host carries itself are taken as they are.
  if (!r.genitive && !r.hijri && (language.size() == r.icuName.size() || CarriedByHost(r.icuName))) {
    if (auto own = Locale::FromName(r.icuName)) {
      auto l = std::make_unique<Locale>(*own);
      ApplyNames(r.icuName, r.platformLcid, false, *l);
      return l;
    }
  }
  const icu::Locale where(r.icuName.c_str());
  UErrorCode status = U_ZERO_ERROR;
  DateFormatSymbols symbols(where, r.hijri ? "islamic" : "gregorian", status);
  if (U_FAILURE(status)) return nullptr;

  auto l = std::make_unique<Locale>(Locale::EnglishUS());
  l->name = r.icuName;
  // The application's full month name is the nominative one (the month standing alone) unless
  // the tag asks for the genitive; abbreviations stand alone as well.
  const auto monthContext = r.genitive ? DateFormatSymbols::FORMAT : DateFormatSymbols::STANDALONE;
  int32_t n = 0;
  const icu::UnicodeString* names = symbols.getMonths(n, monthContext, DateFormatSymbols::WIDE);
  bool ok = CopyNames(names, n, 0, l->monthNames);
  names = symbols.getMonths(n, DateFormatSymbols::STANDALONE, DateFormatSymbols::ABBREVIATED);
  ok = ok && CopyNames(names, n, 0, l->monthAbbrevs);
  // ICU's weekday lists start with an empty entry: Sunday is at 1.
  // Full day names as a date writes them: CLDR capitalises some standing alone ("Trešdiena")
  // where the platform does not.
  names = symbols.getWeekdays(n, DateFormatSymbols::FORMAT, DateFormatSymbols::WIDE);
  ok = ok && CopyNames(names, n, 1, l->dayNames);
  names = symbols.getWeekdays(n, DateFormatSymbols::STANDALONE, DateFormatSymbols::ABBREVIATED);
  ok = ok && CopyNames(names, n, 1, l->dayAbbrevs);
  if (!ok) return nullptr;
  const icu::UnicodeString* ampm = symbols.getAmPmStrings(n);
  if (ampm != nullptr && n >= 2) {
    l->am = Utf8(ampm[0]);
    l->pm = Utf8(ampm[1]);
  }
  ApplyNames(r.icuName, r.platformLcid, r.genitive, *l);
  return l;
}

}  // namespace

const Locale* LanguageNames(const NameRequest& request) {
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<Locale>> built;  // null entries: unknown
  std::string key = request.icuName;
  if (request.genitive) key += "|gen";
  if (request.hijri) key += "|hijri";
  if (request.platformLcid != 0) key += "|" + std::to_string(request.platformLcid);
  const std::lock_guard<std::mutex> lock(mutex);
  auto it = built.find(key);
  if (it == built.end()) it = built.emplace(key, Build(request)).first;
  return it->second.get();
}

const DigitSet* NumeralDigits(unsigned numeral) {
  // The numeral systems of the long tag form, by number, as ICU names them. 1 is Western;
  // 0x11 (Ethiopic) has no zero and no place value, so its dates keep Western digits.
  static constexpr const char* kSystems[] = {
      nullptr, nullptr, "arab", "arabext", "deva", "beng", "guru", "gujr", "orya", "tamldec",
      "telu",  "knda",  "mlym", "thai",    "laoo", "tibt", "mymr", nullptr, "khmr", "mong"};
  if (numeral >= std::size(kSystems) || kSystems[numeral] == nullptr) return nullptr;
  static std::mutex mutex;
  static std::map<unsigned, std::unique_ptr<DigitSet>> built;
  const std::lock_guard<std::mutex> lock(mutex);
  auto it = built.find(numeral);
  if (it != built.end()) return it->second.get();
  std::unique_ptr<DigitSet> set;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::NumberingSystem> system(
      icu::NumberingSystem::createInstanceByName(kSystems[numeral], status));
  if (U_SUCCESS(status) && system && !system->isAlgorithmic()) {
    const icu::UnicodeString description = system->getDescription();
    if (description.countChar32() == 10) {
      set = std::make_unique<DigitSet>();
      for (int32_t i = 0, at = 0; i < 10; ++i) {
        const int32_t next = description.moveIndex32(at, 1);
        set->digits[static_cast<size_t>(i)] = Utf8(description.tempSubStringBetween(at, next));
        at = next;
      }
    }
  }
  return built.emplace(numeral, std::move(set)).first->second.get();
}

std::string IcuNameForLcid(unsigned lcid) {
  char name[ULOC_FULLNAME_CAPACITY] = {};
  UErrorCode status = U_ZERO_ERROR;
  const int32_t n = uloc_getLocaleForLCID(lcid, name, sizeof name, &status);
  if (U_FAILURE(status) || n <= 0 || status == U_STRING_NOT_TERMINATED_WARNING) return {};
  const std::string out = WithoutKeywords(name);
  return out == "root" ? std::string() : out;
}

std::string IcuNameForLanguageTag(std::string_view tag) {
  const std::string text(tag);
  char name[ULOC_FULLNAME_CAPACITY] = {};
  UErrorCode status = U_ZERO_ERROR;
  int32_t parsed = 0;
  const int32_t n = uloc_forLanguageTag(text.c_str(), name, sizeof name, &parsed, &status);
  if (U_FAILURE(status) || n <= 0 || parsed <= 0 || status == U_STRING_NOT_TERMINATED_WARNING) {
    return {};
  }
  // "ru_RU@x=genlower": the private-use part is the application's, not ICU's.
  const std::string out = WithoutKeywords(name);
  return out == "root" || out.empty() ? std::string() : out;
}

}  // namespace orv::numfmt::detail
