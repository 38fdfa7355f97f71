#include <algorithm>
#include <charconv>
#include <cmath>

#include "numfmt/decimal_digits.h"
#include "numfmt/integer_writer.h"
#include "numfmt/section_renderer.h"

namespace orv::numfmt::detail {
namespace {

struct Fraction {
  double numerator = 0;
  double denominator = 1;
};

// The last continued-fraction convergent of `x` whose denominator does not exceed `maxDen`;
// that, and not the closest fraction, is what the application shows (0.3 as 1/3 under "?/?").
Fraction Approximate(double x, double maxDen) {
  double h2 = 0, h1 = 1, k2 = 1, k1 = 0;  // convergents n-2 and n-1
  double rest = x;
  for (int i = 0; i < 64; ++i) {
    const double a = std::floor(rest);
    const double h = a * h1 + h2;
    const double k = a * k1 + k2;
    if (k > maxDen) break;
    h2 = h1, h1 = h, k2 = k1, k1 = k;
    const double frac = rest - a;
    if (frac < 1e-10) break;
    rest = 1 / frac;
  }
  if (k1 == 0) return {std::round(x), 1};
  return {h1, k1};
}

}  // namespace

void RenderFraction(const Program& p, const Section& s, double v, bool negative,
                    const Locale& locale, std::string& out) {
  v = v * std::pow(10.0, s.powerOfTen);
  if (!std::isfinite(v)) {
    // Percent signs can scale a large number past the range of a double: nothing to show.
    out.append(kHashRun);
    return;
  }
  double whole = 0;
  double frac = v;
  if (s.fractionHasInteger) {
    whole = std::floor(v);
    frac = v - whole;
  } else if (v >= 9007199254740992.0) {
    frac = std::floor(v);  // beyond 2^53 a double has no fraction left to show
  }
  Fraction f;
  if (s.fixedDenominator > 0) {
    f = {std::round(frac * static_cast<double>(s.fixedDenominator)),
         static_cast<double>(s.fixedDenominator)};
  } else {
    // The application looks no further than seven-digit denominators, however many places the
    // code gives: 0.123251512342345 under "# ??/?????????" shows 480894/3901729, and the
    // places left over stay blank.
    constexpr int kMaxDenominatorDigits = 7;
    f = Approximate(frac, std::pow(10.0, std::min(s.denDigits, kMaxDenominatorDigits)) - 1);
  }
  if (s.fractionHasInteger && f.numerator >= f.denominator) {
    whole += 1;
    f.numerator = 0;
  }
  const bool blankFraction = s.fractionHasInteger && f.numerator == 0;
  const DecimalDigits wholeDigits = DecimalDigits::Of(whole);
  char num[400];
  char den[24];
  const auto numEnd =
      f.numerator < 1e18
          ? std::to_chars(num, num + sizeof num, static_cast<uint64_t>(f.numerator)).ptr
          : std::to_chars(num, num + sizeof num, f.numerator, std::chars_format::fixed, 0).ptr;
  const auto denEnd = std::to_chars(den, den + sizeof den, static_cast<uint64_t>(f.denominator)).ptr;
  const int numLen = static_cast<int>(numEnd - num);
  const int denLen = static_cast<int>(denEnd - den);

  if (negative) out.push_back('-');
  int intWritten = 0;
  int numWritten = 0;
  int denWritten = 0;
  IntegerWriter integer(wholeDigits, s.intDigits, s.grouping, locale, out);
  for (const Token& t : s.tokens) {
    if (t.inFraction && blankFraction) {
      // A whole number shows blanks where its fraction would stand.
      size_t width = 1;
      if (t.op == Op::Literal || t.op == Op::DenFixed) {
        width = 0;
        for (size_t k = 0; k < t.len; ++k) width += (p.pool[t.offset + k] & 0xC0) != 0x80;
      }
      out.append(width, ' ');
      continue;
    }
    switch (t.op) {
      case Op::Literal: out.append(p.pool, t.offset, t.len); break;
      case Op::DenFixed: out.append(den, denEnd); break;
      case Op::Blank: out.push_back(' '); break;
      case Op::Digit: {
        // A zero with a blank fraction still shows "0", even under '#'.
        const bool last = ++intWritten == s.intDigits;
        integer.Place(blankFraction && last ? '0' : static_cast<char>(t.arg));
        break;
      }
      case Op::NumDigit: {
        const int pos = s.numDigits - numWritten++;
        if (numWritten == 1 && numLen > s.numDigits) out.append(num, num + (numLen - s.numDigits));
        if (pos <= numLen) out.push_back(num[numLen - pos]);
        else if (t.arg == '0') out.push_back('0');
        else if (t.arg == '?') out.push_back(' ');
        break;
      }
      case Op::DenDigit:
        if (denWritten++ == 0) out.append(den, denEnd);
        if (denWritten > denLen) {
          if (t.arg == '0') out.push_back('0');
          else if (t.arg == '?') out.push_back(' ');
        }
        break;
      default: break;
    }
  }
}

}  // namespace orv::numfmt::detail
