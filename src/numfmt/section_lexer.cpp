#include <algorithm>
#include <charconv>

#include "numfmt/locale_tag.h"
#include "numfmt/number_format.h"
#include "numfmt/section_parser.h"

namespace orv::numfmt::detail {
namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && StartsWithNoCase(a, 0, b);
}

bool IsColour(std::string_view s) {
  static constexpr std::string_view kNames[] = {"black", "blue",    "cyan",  "green",
                                                "magenta", "red", "white", "yellow"};
  for (auto n : kNames) {
    if (EqualsNoCase(s, n)) return true;
  }
  if (s.size() > 5 && StartsWithNoCase(s, 0, "color")) {
    int n = 0;
    auto r = std::from_chars(s.data() + 5, s.data() + s.size(), n);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && n >= 1 && n <= 56;
  }
  return false;
}

bool IsDigitSuffixed(std::string_view s, std::string_view word) {
  if (s.size() <= word.size() || !StartsWithNoCase(s, 0, word)) return false;
  return std::all_of(s.begin() + word.size(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "411" (any calendar bits above the language id) or a "ja" language tag.
bool IsJapanese(std::string_view id) {
  if (StartsWithNoCase(id, 0, "ja")) return true;
  unsigned lcid = 0;
  auto r = std::from_chars(id.data(), id.data() + id.size(), lcid, 16);
  return r.ec == std::errc() && r.ptr == id.data() + id.size() && (lcid & 0xFFFFu) == 0x411;
}

}  // namespace

[[noreturn]] void Refuse(std::string_view code, std::string_view why) {
  throw FormatError("Invalid number format \"" + std::string(code) + "\": " + std::string(why));
}

size_t CodePointLength(std::string_view s, size_t i) {
  if (i >= s.size()) return 0;
  const auto c = static_cast<unsigned char>(s[i]);
  const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
  // Only continuation bytes belong to the code point: a damaged sequence must not swallow the
  // quote or bracket after it, or the lexer and the section splitter would disagree.
  size_t k = 1;
  while (k < n && i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80) ++k;
  return k;
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool StartsWithNoCase(std::string_view s, size_t i, std::string_view word) {
  if (s.size() - i < word.size()) return false;
  for (size_t k = 0; k < word.size(); ++k) {
    if (Lower(s[i + k]) != Lower(word[k])) return false;
  }
  return true;
}

Section SectionParser::Parse() {
  Lex();
  const bool isDate = std::any_of(items_.begin(), items_.end(), [](const Item& it) {
    return it.kind == Raw::Date || it.kind == Raw::AmPm || it.kind == Raw::AmPmCustom ||
           it.kind == Raw::Elapsed;
  });
  const bool general = std::any_of(items_.begin(), items_.end(),
                                   [](const Item& it) { return it.kind == Raw::General; });
  const bool digits = std::any_of(items_.begin(), items_.end(),
                                  [](const Item& it) { return it.kind == Raw::Placeholder; });
  section_.hasText = std::any_of(items_.begin(), items_.end(),
                                 [](const Item& it) { return it.kind == Raw::At; });
  if (isDate) {
    BuildDate();
  } else if (general) {
    section_.kind = SectionKind::General;
    BuildPlain();
  } else if (digits) {
    BuildNumber();
  } else {
    section_.kind = section_.hasText ? SectionKind::Text : SectionKind::Literal;
    BuildPlain();
  }
  MergeLiterals();
  return std::move(section_);
}

void SectionParser::Lex() {
  const std::string_view t = text_;
  size_t i = 0;
  while (i < t.size()) {
    const char c = t[i];
    Item it;
    switch (c) {
      case '"': {
        const size_t j = std::min(t.find('"', i + 1), t.size());
        items_.push_back(LiteralItem(t.substr(i + 1, j - i - 1)));
        i = j + 1;
        continue;
      }
      case '\\': {
        const size_t n = CodePointLength(t, i + 1);
        items_.push_back(LiteralItem(t.substr(i + 1, n)));
        i += 1 + n;
        continue;
      }
      case '_':
        it.kind = Raw::Blank;
        items_.push_back(it);
        i += 1 + CodePointLength(t, i + 1);
        continue;
      case '*':  // fill: the text is not padded to a column width
        i += 1 + CodePointLength(t, i + 1);
        continue;
      case '[': {
        const size_t j = std::min(t.find(']', i + 1), t.size());
        Bracket(t.substr(i + 1, j - i - 1));
        i = j + 1;
        continue;
      }
      case '0':
      case '#':
      case '?':
        it.kind = Raw::Placeholder;
        it.ch = c;
        break;
      case '.': it.kind = Raw::Point; break;
      case ',': it.kind = Raw::Comma; break;
      case '%': it = LiteralItem("%"); it.kind = Raw::Percent; break;
      case '@': it.kind = Raw::At; break;
      case '/': it.kind = Raw::Slash; break;
      default:
        i = LexWord(i);
        continue;
    }
    items_.push_back(it);
    ++i;
  }
}

size_t SectionParser::LexWord(size_t i) {
  const std::string_view t = text_;
  const char c = t[i];
  const char lc = Lower(c);
  Item it;
  if ((lc == 'e') && i + 1 < t.size() && (t[i + 1] == '+' || t[i + 1] == '-')) {
    it.kind = Raw::Exp;
    it.ch = c;
    it.count = t[i + 1] == '+' ? 1 : 0;
    items_.push_back(it);
    return i + 2;
  }
  if (StartsWithNoCase(t, i, "general")) {
    it.kind = Raw::General;
    items_.push_back(it);
    return i + 7;
  }
  if (StartsWithNoCase(t, i, "am/pm")) {
    it.kind = Raw::AmPm;
    items_.push_back(it);
    return i + 5;
  }
  if (StartsWithNoCase(t, i, "a/p")) {
    items_.push_back(AmPmPair(t.substr(i, 1), t.substr(i + 2, 1)));
    return i + 3;
  }
  // The Chinese designators written in place of AM/PM.
  static constexpr std::string_view kChinese = "\u4e0a\u5348/\u4e0b\u5348";
  if (t.substr(i, kChinese.size()) == kChinese) {
    items_.push_back(AmPmPair(kChinese.substr(0, 6), kChinese.substr(7, 6)));
    return i + kChinese.size();
  }
  if (lc == 'b' && i + 1 < t.size() && (t[i + 1] == '1' || t[i + 1] == '2')) {
    section_.hijri = t[i + 1] == '2';  // B1 Gregorian, B2 Hijri calendar
    return i + 2;
  }
  if (lc == 'y' || lc == 'm' || lc == 'd' || lc == 'h' || lc == 's' || lc == 'e' || lc == 'b' ||
      lc == 'g') {
    size_t j = i;
    while (j < t.size() && Lower(t[j]) == lc) ++j;
    it.kind = Raw::Date;
    it.ch = lc;
    it.count = static_cast<int>(std::min<size_t>(j - i, 64));
    items_.push_back(it);
    return j;
  }
  const size_t n = CodePointLength(t, i);
  items_.push_back(LiteralItem(t.substr(i, n)));
  return i + n;
}

Item SectionParser::AmPmPair(std::string_view am, std::string_view pm) {
  Item it;
  it.kind = Raw::AmPmCustom;
  it.offset = static_cast<uint32_t>(pool_.size());
  it.len = static_cast<uint16_t>(am.size());
  it.arg = static_cast<uint8_t>(pm.size());
  pool_.append(am);
  pool_.append(pm);
  return it;
}

void SectionParser::Bracket(std::string_view inner) {
  if (inner.empty()) Refuse(code_, "it has an empty '[]'");
  const char c0 = inner[0];
  if (c0 == '$') {
    // [$<currency>-<locale id>]: the currency text is shown, the locale id is not.
    const size_t dash = inner.find('-', 1);
    const std::string_view currency = inner.substr(1, dash - 1);
    if (!currency.empty()) items_.push_back(LiteralItem(currency));
    const std::string_view id = dash == std::string_view::npos ? "" : inner.substr(dash + 1);
    if (IsJapanese(id)) {
      section_.japaneseEra = true;
      section_.gannen = id.find("gannen") != std::string_view::npos;
    }
    if (EqualsNoCase(id, "F800") || EqualsNoCase(id, "x-sysdate")) {
      section_.system = Section::System::LongDate;
    } else if (EqualsNoCase(id, "F400") || EqualsNoCase(id, "x-systime")) {
      section_.system = Section::System::LongTime;
    } else if (!id.empty()) {
      const LocaleTag tag = ReadLocaleTag(id);
      if (tag.names != nullptr) section_.names = tag.names;
      if (tag.digits != nullptr) section_.digits = tag.digits;
      section_.japaneseEra = section_.japaneseEra || tag.calendar == LocaleTag::Calendar::Japanese;
      section_.hijri = section_.hijri || tag.calendar == LocaleTag::Calendar::Hijri;
      section_.buddhistYears = tag.calendar == LocaleTag::Calendar::ThaiBuddhist;
    }
    return;
  }
  if (c0 == '<' || c0 == '>' || c0 == '=') {
    Condition cond;
    size_t k = 1;
    if (c0 == '<' && inner.size() > 1 && inner[1] == '=') cond.cmp = Condition::Cmp::Le, k = 2;
    else if (c0 == '<' && inner.size() > 1 && inner[1] == '>') cond.cmp = Condition::Cmp::Ne, k = 2;
    else if (c0 == '>' && inner.size() > 1 && inner[1] == '=') cond.cmp = Condition::Cmp::Ge, k = 2;
    else cond.cmp = c0 == '<' ? Condition::Cmp::Lt : c0 == '>' ? Condition::Cmp::Gt : Condition::Cmp::Eq;
    std::string_view num = inner.substr(k);
    if (!num.empty() && num[0] == '+') num.remove_prefix(1);
    auto r = std::from_chars(num.data(), num.data() + num.size(), cond.value);
    if (num.empty() || r.ec != std::errc() || r.ptr != num.data() + num.size()) {
      Refuse(code_, "a condition does not compare with a number");
    }
    section_.condition = cond;
    return;
  }
  const char l0 = Lower(c0);
  if ((l0 == 'h' || l0 == 'm' || l0 == 's') &&
      std::all_of(inner.begin(), inner.end(), [l0](char c) { return Lower(c) == l0; })) {
    Item it;
    it.kind = Raw::Elapsed;
    it.ch = l0;
    it.count = static_cast<int>(std::min<size_t>(inner.size(), 64));
    items_.push_back(it);
    return;
  }
  if (IsColour(inner) || IsDigitSuffixed(inner, "dbnum") || IsDigitSuffixed(inner, "natnum") ||
      EqualsNoCase(inner, "eng") || EqualsNoCase(inner, "hij") || EqualsNoCase(inner, "jpn") ||
      EqualsNoCase(inner, "twn")) {
    return;  // colours, numeral systems and calendars do not change the text
  }
  Refuse(code_, "it has an unknown '[" + std::string(inner) + "]'");
}

}  // namespace orv::numfmt::detail
