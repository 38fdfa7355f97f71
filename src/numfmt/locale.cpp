#include "numfmt/locale.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

namespace orv::numfmt {
namespace {

struct LocaleData {
  const char* name;
  std::array<const char*, 12> months;
  std::array<const char*, 12> monthAbbrevs;
  std::array<const char*, 7> days;
  std::array<const char*, 7> dayAbbrevs;
  const char* am;
  const char* pm;
  const char* decimal;
  const char* thousands;
  const char* dateSep;
  DateOrder order;
  const char* shortDate;
  const char* shortDateTime;
  const char* longDate;
  const char* longTime;
};

constexpr std::array<const char*, 12> kEnMonths = {"January", "February", "March",     "April",
                                                   "May",     "June",     "July",      "August",
                                                   "September", "October", "November", "December"};
constexpr std::array<const char*, 12> kEnMonthAbbrevs = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<const char*, 7> kEnDays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                "Thursday", "Friday", "Saturday"};
constexpr std::array<const char*, 7> kEnDayAbbrevs = {"Sun", "Mon", "Tue", "Wed",
                                                      "Thu", "Fri", "Sat"};

// Regional data as the desktop platform ships it for each locale.
const LocaleData kLocales[] = {
    {"en_US", kEnMonths, kEnMonthAbbrevs, kEnDays, kEnDayAbbrevs, "AM", "PM", ".", ",", "/",
     DateOrder::MonthDayYear, "m/d/yyyy", "m/d/yyyy h:mm",
     "dddd, mmmm d, yyyy", "h:mm:ss AM/PM"},
    {"en_GB", kEnMonths, kEnMonthAbbrevs, kEnDays, kEnDayAbbrevs, "AM", "PM", ".", ",", "/",
     DateOrder::DayMonthYear, "dd/mm/yyyy", "dd/mm/yyyy hh:mm",
     "dd mmmm yyyy", "hh:mm:ss"},
    {"en_AU", kEnMonths, kEnMonthAbbrevs, kEnDays, kEnDayAbbrevs, "AM", "PM", ".", ",", "/",
     DateOrder::DayMonthYear, "d/mm/yyyy", "d/mm/yyyy h:mm",
     "dddd, d mmmm yyyy", "h:mm:ss AM/PM"},
    {"en_CA", kEnMonths, kEnMonthAbbrevs, kEnDays, kEnDayAbbrevs, "AM", "PM", ".", ",", "-",
     DateOrder::YearMonthDay, "yyyy-mm-dd", "yyyy-mm-dd h:mm",
     "mmmm d, yyyy", "h:mm:ss AM/PM"},
    {"en_IE", kEnMonths, kEnMonthAbbrevs, kEnDays, kEnDayAbbrevs, "AM", "PM", ".", ",", "/",
     DateOrder::DayMonthYear, "dd/mm/yyyy", "dd/mm/yyyy hh:mm",
     "dd mmmm yyyy", "hh:mm:ss"},
    {"en_NZ", kEnMonths, kEnMonthAbbrevs, kEnDays, kEnDayAbbrevs, "AM", "PM", ".", ",", "/",
     DateOrder::DayMonthYear, "d/mm/yyyy", "d/mm/yyyy h:mm",
     "dddd, d mmmm yyyy", "h:mm:ss AM/PM"},
    {"en_IN", kEnMonths, kEnMonthAbbrevs, kEnDays, kEnDayAbbrevs, "AM", "PM", ".", ",", "-",
     DateOrder::DayMonthYear, "dd-mm-yyyy", "dd-mm-yyyy hh:mm",
     "dd mmmm yyyy", "hh:mm:ss"},
    {"de_DE",
     {"Januar", "Februar", "M\u00e4rz", "April", "Mai", "Juni", "Juli", "August", "September",
      "Oktober", "November", "Dezember"},
     {"Jan", "Feb", "M\u00e4r", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"},
     {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"},
     {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"},
     "", "", ",", ".", ".", DateOrder::DayMonthYear, "dd.mm.yyyy", "dd.mm.yyyy hh:mm",
     "dddd, d. mmmm yyyy", "hh:mm:ss"},
    {"fr_FR",
     {"janvier", "f\u00e9vrier", "mars", "avril", "mai", "juin", "juillet", "ao\u00fbt",
      "septembre", "octobre", "novembre", "d\u00e9cembre"},
     {"janv.", "f\u00e9vr.", "mars", "avr.", "mai", "juin", "juil.", "ao\u00fbt", "sept.", "oct.",
      "nov.", "d\u00e9c."},
     {"dimanche", "lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi"},
     {"dim.", "lun.", "mar.", "mer.", "jeu.", "ven.", "sam."},
     "", "", ",", "\u202f", "/", DateOrder::DayMonthYear, "dd/mm/yyyy", "dd/mm/yyyy hh:mm",
     "dddd d mmmm yyyy", "hh:mm:ss"},
    {"es_ES",
     {"enero", "febrero", "marzo", "abril", "mayo", "junio", "julio", "agosto", "septiembre",
      "octubre", "noviembre", "diciembre"},
     {"ene", "feb", "mar", "abr", "may", "jun", "jul", "ago", "sep", "oct", "nov", "dic"},
     {"domingo", "lunes", "martes", "mi\u00e9rcoles", "jueves", "viernes", "s\u00e1bado"},
     {"dom", "lun", "mar", "mi\u00e9", "jue", "vie", "s\u00e1b"},
     "a. m.", "p. m.", ",", ".", "/", DateOrder::DayMonthYear, "dd/mm/yyyy", "dd/mm/yyyy h:mm",
     "dddd, d \"de\" mmmm \"de\" yyyy", "h:mm:ss"},
    {"it_IT",
     {"gennaio", "febbraio", "marzo", "aprile", "maggio", "giugno", "luglio", "agosto",
      "settembre", "ottobre", "novembre", "dicembre"},
     {"gen", "feb", "mar", "apr", "mag", "giu", "lug", "ago", "set", "ott", "nov", "dic"},
     {"domenica", "luned\u00ec", "marted\u00ec", "mercoled\u00ec", "gioved\u00ec", "venerd\u00ec",
      "sabato"},
     {"dom", "lun", "mar", "mer", "gio", "ven", "sab"},
     "", "", ",", ".", "/", DateOrder::DayMonthYear, "dd/mm/yyyy", "dd/mm/yyyy hh:mm",
     "dddd d mmmm yyyy", "hh:mm:ss"},
    {"nl_NL",
     {"januari", "februari", "maart", "april", "mei", "juni", "juli", "augustus", "september",
      "oktober", "november", "december"},
     {"jan", "feb", "mrt", "apr", "mei", "jun", "jul", "aug", "sep", "okt", "nov", "dec"},
     {"zondag", "maandag", "dinsdag", "woensdag", "donderdag", "vrijdag", "zaterdag"},
     {"zo", "ma", "di", "wo", "do", "vr", "za"},
     "", "", ",", ".", "-", DateOrder::DayMonthYear, "d-m-yyyy", "d-m-yyyy h:mm",
     "dddd d mmmm yyyy", "hh:mm:ss"},
    {"pt_BR",
     {"janeiro", "fevereiro", "mar\u00e7o", "abril", "maio", "junho", "julho", "agosto",
      "setembro", "outubro", "novembro", "dezembro"},
     {"jan", "fev", "mar", "abr", "mai", "jun", "jul", "ago", "set", "out", "nov", "dez"},
     {"domingo", "segunda-feira", "ter\u00e7a-feira", "quarta-feira", "quinta-feira",
      "sexta-feira", "s\u00e1bado"},
     {"dom", "seg", "ter", "qua", "qui", "sex", "s\u00e1b"},
     "", "", ",", ".", "/", DateOrder::DayMonthYear, "dd/mm/yyyy", "dd/mm/yyyy hh:mm",
     "dddd, d \"de\" mmmm \"de\" yyyy", "hh:mm:ss"},
    {"sv_SE",
     {"januari", "februari", "mars", "april", "maj", "juni", "juli", "augusti", "september",
      "oktober", "november", "december"},
     {"jan", "feb", "mar", "apr", "maj", "jun", "jul", "aug", "sep", "okt", "nov", "dec"},
     {"s\u00f6ndag", "m\u00e5ndag", "tisdag", "onsdag", "torsdag", "fredag", "l\u00f6rdag"},
     {"s\u00f6", "m\u00e5", "ti", "on", "to", "fr", "l\u00f6"},
     "fm", "em", ",", "\u00a0", "-", DateOrder::YearMonthDay, "yyyy-mm-dd", "yyyy-mm-dd hh:mm",
     "\"den \"d mmmm yyyy", "hh:mm:ss"},
};

Locale Build(const LocaleData& d) {
  Locale l;
  l.name = d.name;
  for (size_t i = 0; i < 12; ++i) {
    l.monthNames[i] = d.months[i];
    l.monthAbbrevs[i] = d.monthAbbrevs[i];
  }
  for (size_t i = 0; i < 7; ++i) {
    l.dayNames[i] = d.days[i];
    l.dayAbbrevs[i] = d.dayAbbrevs[i];
  }
  // Locales without their own AM/PM designators still show the English ones for AM/PM codes.
  l.am = *d.am ? d.am : "AM";
  l.pm = *d.pm ? d.pm : "PM";
  l.decimalSeparator = d.decimal;
  l.thousandsSeparator = d.thousands;
  l.dateSeparator = d.dateSep;
  l.timeSeparator = ":";
  l.dateOrder = d.order;
  l.shortDateCode = d.shortDate;
  l.shortDateTimeCode = d.shortDateTime;
  l.longDateCode = d.longDate;
  l.longTimeCode = d.longTime;
  return l;
}

// "de-DE.UTF-8@euro" -> "de_DE"; "C" and "POSIX" -> "".
std::string Normalise(std::string_view name) {
  name = name.substr(0, std::min(name.find('.'), name.find('@')));
  if (name == "C" || name == "POSIX") return {};
  std::string out(name);
  std::replace(out.begin(), out.end(), '-', '_');
  return out;
}

bool SameLanguage(std::string_view a, std::string_view b) {
  return a.size() >= 2 && b.size() >= 2 && std::tolower(a[0]) == std::tolower(b[0]) &&
         std::tolower(a[1]) == std::tolower(b[1]);
}

}  // namespace

const Locale& Locale::EnglishUS() {
  static const Locale us = Build(kLocales[0]);
  return us;
}

std::optional<Locale> Locale::FromName(std::string_view name) {
  const std::string n = Normalise(name);
  if (n.empty()) return std::nullopt;
  for (const auto& d : kLocales) {
    std::string_view dn = d.name;
    if (n.size() == dn.size()) {
      bool same = true;
      for (size_t i = 0; i < n.size(); ++i) same = same && std::tolower(n[i]) == std::tolower(dn[i]);
      if (same) return Build(d);
    }
  }
  // A language alone, or a region we do not know: the language's first locale.
  if (n.size() == 2 || (n.size() > 2 && n[2] == '_')) {
    for (const auto& d : kLocales) {
      if (SameLanguage(n, d.name)) {
        Locale l = Build(d);
        l.name = n;
        return l;
      }
    }
  }
  return std::nullopt;
}

Locale Locale::FromSystem() {
  for (const char* var : {"LC_ALL", "LC_TIME", "LANG"}) {
    const char* v = std::getenv(var);
    if (v == nullptr || *v == '\0') continue;
    if (auto l = FromName(v)) return *l;
    return EnglishUS();  // the variable that is in force names a locale we do not know
  }
  return EnglishUS();
}

std::string Locale::KnownNames() {
  std::string out;
  for (const auto& d : kLocales) {
    if (!out.empty()) out += ", ";
    out += d.name;
  }
  return out;
}

}  // namespace orv::numfmt
