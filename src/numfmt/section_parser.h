#pragma once

// Turns the text of one section of a number-format code into its tokens.

#include <string>
#include <string_view>
#include <vector>

#include "numfmt/format_program.h"

namespace orv::numfmt::detail {

// Throws FormatError naming `code` and the reason it is refused.
[[noreturn]] void Refuse(std::string_view code, std::string_view why);
// Bytes of the UTF-8 code point that starts at s[i].
size_t CodePointLength(std::string_view s, size_t i);
char Lower(char c);
bool StartsWithNoCase(std::string_view s, size_t i, std::string_view word);

enum class Raw : uint8_t {
  Literal, Blank, Placeholder, Point, Comma, Percent, At, Slash, Exp, General, Date, AmPm,
  AmPmCustom, Elapsed
};

struct Item {
  Raw kind = Raw::Literal;
  char ch = 0;     // placeholder; date letter (lower case); exponent letter; elapsed letter
  int count = 0;   // date letter run; elapsed digits; 1 when the exponent shows '+'
  uint32_t offset = 0;
  uint16_t len = 0;
  uint8_t arg = 0;
};

class SectionParser {
 public:
  SectionParser(std::string_view code, std::string_view text, std::string& pool)
      : code_(code), text_(text), pool_(pool) {}
  Section Parse();

 private:
  Item LiteralItem(std::string_view bytes) {
    Item it;
    it.kind = Raw::Literal;
    it.offset = static_cast<uint32_t>(pool_.size());
    it.len = static_cast<uint16_t>(bytes.size());
    pool_.append(bytes);
    return it;
  }
  void Lex();
  // Keywords, date letters and literal characters; returns the index after what was read.
  size_t LexWord(size_t i);
  Item AmPmPair(std::string_view am, std::string_view pm);
  void Bracket(std::string_view inner);

  void Emit(Op op, uint8_t arg = 0) {
    Token t;
    t.op = op;
    t.arg = arg;
    section_.tokens.push_back(t);
  }
  void EmitLiteral(const Item& it) {
    Token t;
    t.op = Op::Literal;
    t.offset = it.offset;
    t.len = it.len;
    section_.tokens.push_back(t);
  }
  void EmitChar(char c) { EmitLiteral(LiteralItem(std::string_view(&c, 1))); }

  // Literal, text and General sections: every item but '@' and General is shown as written.
  void BuildPlain();
  void BuildDate();
  void BuildNumber();
  void BuildFraction(size_t slash);
  size_t SkipText(size_t from, int step) const;
  void MergeLiterals();

  std::string_view code_;
  std::string_view text_;
  std::string& pool_;
  std::vector<Item> items_;
  Section section_;
  Token fixedDen_;
};

}  // namespace orv::numfmt::detail
