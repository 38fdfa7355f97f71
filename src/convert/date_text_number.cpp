#include "convert/date_text_number.h"

#include <array>

#include "convert/date_text_chars.h"

namespace orv::convert {
namespace {

constexpr std::array<std::string_view, 5> kCurrencySymbols = {"$", "\u20ac", "\u00a3", "\u00a5",
                                                              "kr"};

class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}

  bool AtEnd() const { return pos_ >= text_.size(); }
  bool IsDigit() const { return !AtEnd() && text_[pos_] >= '0' && text_[pos_] <= '9'; }
  bool Take(char c) {
    if (AtEnd() || text_[pos_] != c) return false;
    ++pos_;
    return true;
  }
  bool Take(std::string_view s) {
    if (s.empty() || text_.substr(pos_, s.size()) != s) return false;
    pos_ += s.size();
    return true;
  }
  // The length of the blank at the cursor, 0 when there is none.
  size_t BlankLength() const { return WhitespaceLength(text_, pos_); }
  void SkipBlanks() {
    while (size_t n = BlankLength()) pos_ += n;
  }
  int TakeDigits() {
    int n = 0;
    while (IsDigit()) ++pos_, ++n;
    return n;
  }
  bool TakeCurrency() {
    for (std::string_view symbol : kCurrencySymbols) {
      if (Take(symbol)) return true;
    }
    return false;
  }
  size_t Pos() const { return pos_; }
  void Reset(size_t pos) { pos_ = pos; }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

// A thousands separator at the cursor: the locale's own, or an ordinary blank standing in for a
// locale's non-breaking one.
bool TakeThousands(Cursor& c, std::string_view sep) {
  if (c.Take(sep)) return true;
  if (WhitespaceLength(sep, 0) == sep.size() && c.BlankLength() > 0) {
    c.Reset(c.Pos() + c.BlankLength());
    return true;
  }
  return false;
}

// The ASCII bytes a number may be written with besides the locale's separators: digits, blanks,
// signs, parentheses, the exponent, the percent sign and the ASCII currency symbols.
constexpr std::array<bool, 128> kNumberBytes = [] {
  std::array<bool, 128> bytes{};
  for (char c = '0'; c <= '9'; ++c) bytes[static_cast<unsigned char>(c)] = true;
  for (char c = '\t'; c <= '\r'; ++c) bytes[static_cast<unsigned char>(c)] = true;
  for (std::string_view symbol : kCurrencySymbols) {
    for (char c : symbol) {
      if (static_cast<unsigned char>(c) < 0x80) bytes[static_cast<unsigned char>(c)] = true;
    }
  }
  for (char c : std::string_view(" ()+-eE%")) bytes[static_cast<unsigned char>(c)] = true;
  return bytes;
}();

// False when `text` holds an ASCII byte no part of a number can take: most texts that are not
// numbers are turned away without being read.
bool MayBeNumber(std::string_view text, const NumberSyntax& syntax) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80 || kNumberBytes[b]) continue;
    // The blank reader takes any byte up to 0x8A after E2 80 as the end of a blank.
    if (i >= 2 && text[i - 2] == '\xE2' && text[i - 1] == '\x80') continue;
    if (syntax.decimalSeparator.find(c) == std::string_view::npos &&
        syntax.thousandsSeparator.find(c) == std::string_view::npos) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool ReadsAsNumber(std::string_view text, const NumberSyntax& syntax) {
  if (!MayBeNumber(text, syntax)) return false;
  Cursor c(text);
  c.SkipBlanks();
  const bool paren = c.Take('(');
  c.SkipBlanks();
  if (!paren && !c.Take('-')) c.Take('+');
  c.SkipBlanks();
  if (c.TakeCurrency()) c.SkipBlanks();
  if (!paren && !c.Take('-')) c.Take('+');

  int digits = c.TakeDigits();
  if (digits > 0 && !syntax.thousandsSeparator.empty()) {
    const int firstGroup = digits;
    for (;;) {
      const size_t mark = c.Pos();
      if (!TakeThousands(c, syntax.thousandsSeparator)) break;
      const int group = c.TakeDigits();
      if (group == 0) {
        // Not a separator after all ("5 %"): what follows decides.
        c.Reset(mark);
        break;
      }
      // "1,5" and "1234,567" are not grouped numbers.
      if (group != 3 || firstGroup > 3) return false;
      digits += group;
    }
  }
  if (c.Take(syntax.decimalSeparator)) digits += c.TakeDigits();
  if (digits == 0) return false;

  const size_t beforeExponent = c.Pos();
  if (c.Take('e') || c.Take('E')) {
    if (!c.Take('+')) c.Take('-');
    if (c.TakeDigits() == 0) c.Reset(beforeExponent);
  }
  c.SkipBlanks();
  c.Take('%');
  c.SkipBlanks();
  if (c.TakeCurrency()) c.SkipBlanks();
  if (paren && !c.Take(')')) return false;
  c.SkipBlanks();
  return c.AtEnd();
}

}  // namespace orv::convert
