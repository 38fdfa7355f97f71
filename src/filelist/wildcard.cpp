#include "filelist/wildcard.h"

#include <string>

namespace orv::filelist {
namespace {

// One code point of UTF-8 at `at`, which moves past it. A byte that starts no valid sequence
// stands for itself, in a range no character uses, so it still matches only itself.
char32_t NextCodePoint(std::string_view s, size_t& at) {
  const auto b0 = static_cast<unsigned char>(s[at]);
  if (b0 < 0x80) {
    ++at;
    return b0;
  }
  const int length = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 0;
  if (length == 0 || at + static_cast<size_t>(length) > s.size()) {
    ++at;
    return 0xDC00 + b0;
  }
  char32_t cp = b0 & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(s[at + static_cast<size_t>(i)]);
    if ((b & 0xC0) != 0x80) {
      ++at;
      return 0xDC00 + b0;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  at += static_cast<size_t>(length);
  return cp;
}

// Lower case for the scripts file names are mostly written in: Latin, Greek, Cyrillic.
char32_t Fold(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  if (c >= 0x100 && c <= 0x137 && c != 0x130) return c | 1;
  if (c >= 0x139 && c <= 0x148) return (c & 1) != 0 ? c + 1 : c;
  if (c >= 0x14A && c <= 0x177) return c | 1;
  if (c == 0x178) return 0xFF;
  if (c >= 0x179 && c <= 0x17E) return (c & 1) != 0 ? c + 1 : c;
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  return c;
}

std::u32string Folded(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (size_t at = 0; at < s.size();) out.push_back(Fold(NextCodePoint(s, at)));
  return out;
}

// Greedy matching with one remembered star: linear for the patterns people type.
bool Match(std::u32string_view p, std::u32string_view n) {
  size_t pi = 0, ni = 0;
  size_t star = std::u32string_view::npos, starName = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == U'?' || p[pi] == n[ni])) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == U'*') {
      star = pi++;
      starName = ni;
    } else if (star != std::u32string_view::npos) {
      pi = star + 1;
      ni = ++starName;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == U'*') ++pi;
  return pi == p.size();
}

}  // namespace

bool MatchesWildcard(std::string_view pattern, std::string_view name) {
  const std::u32string p = Folded(pattern);
  const std::u32string n = Folded(name);
  if (Match(p, n)) return true;
  const std::u32string_view pv(p);
  return pv.size() >= 2 && pv.substr(pv.size() - 2) == U".*" &&
         Match(pv.substr(0, pv.size() - 2), n);
}

}  // namespace orv::filelist
