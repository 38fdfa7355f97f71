#pragma once

// Byte-level helpers for reading UTF-8 display texts.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace orv::convert {

// The length in bytes of the blank starting at `pos`, 0 when there is none. Blanks are the ASCII
// white space and the Unicode space characters (no-break, narrow, ideographic and the like).
inline size_t WhitespaceLength(std::string_view text, size_t pos) {
  if (pos >= text.size()) return 0;
  const auto b0 = static_cast<uint8_t>(text[pos]);
  if (b0 == ' ' || (b0 >= '\t' && b0 <= '\r')) return 1;
  if (b0 < 0xC2 || pos + 1 >= text.size()) return 0;
  const auto b1 = static_cast<uint8_t>(text[pos + 1]);
  if (b0 == 0xC2) return (b1 == 0xA0 || b1 == 0x85) ? 2 : 0;
  if (pos + 2 >= text.size()) return 0;
  const auto b2 = static_cast<uint8_t>(text[pos + 2]);
  if (b0 == 0xE1 && b1 == 0x9A && b2 == 0x80) return 3;  // U+1680
  if (b0 == 0xE2 && b1 == 0x80 && (b2 <= 0x8A || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF))
    return 3;                                            // U+2000-200A, 2028/9, 202F
  if (b0 == 0xE2 && b1 == 0x81 && b2 == 0x9F) return 3;  // U+205F
  if (b0 == 0xE3 && b1 == 0x80 && b2 == 0x80) return 3;  // U+3000
  return 0;
}

// Folds one byte of UTF-8 to lower case, given the byte before it: ASCII letters, and the
// Latin-1 capitals (U+00C0-U+00DE but the multiplication sign), whose second byte moves by 0x20.
inline uint8_t FoldByte(uint8_t b, uint8_t previous) {
  if (b >= 'A' && b <= 'Z') return static_cast<uint8_t>(b + 0x20);
  if (previous == 0xC3 && b >= 0x80 && b <= 0x9E && b != 0x97)
    return static_cast<uint8_t>(b + 0x20);
  return b;
}

}  // namespace orv::convert
