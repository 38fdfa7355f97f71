#include "numfmt/section_renderer.h"

#include <cmath>

#include "numfmt/decimal_digits.h"
#include "numfmt/integer_writer.h"

namespace orv::numfmt::detail {
namespace {

// The literal tokens and blanks every numeric section shares.
bool AppendCommon(const Program& p, const Token& t, std::string& out) {
  if (t.op == Op::Literal) {
    out.append(p.pool, t.offset, t.len);
    return true;
  }
  if (t.op == Op::Blank) {
    out.push_back(' ');
    return true;
  }
  return false;
}

void AppendDecimal(const DecimalDigits& d, const Token& t, int k, std::string& out) {
  if (k <= d.Decimals()) {
    out.push_back(static_cast<char>('0' + d.DigitAt(-k)));
  } else if (t.arg == '0') {
    out.push_back('0');
  } else if (t.arg == '?') {
    out.push_back(' ');
  }
}

}  // namespace

void RenderNumber(const Program& p, const Section& s, double v, bool negative,
                  const Locale& locale, std::string& out) {
  DecimalDigits d = DecimalDigits::Of(v);
  d.Shift(s.powerOfTen);
  d.RoundToDecimals(s.decDigits);
  if (negative) out.push_back('-');
  IntegerWriter integer(d, s.intDigits, s.grouping, locale, out);
  int decimal = 0;
  for (const Token& t : s.tokens) {
    if (AppendCommon(p, t, out)) continue;
    switch (t.op) {
      case Op::Digit: integer.Place(static_cast<char>(t.arg)); break;
      case Op::DecimalPoint:
        if (s.intDigits == 0) integer.Overflow();
        out.append(locale.decimalSeparator);
        break;
      case Op::DecDigit: AppendDecimal(d, t, ++decimal, out); break;
      default: break;
    }
  }
}

void RenderScientific(const Program& p, const Section& s, double v, bool negative,
                      const Locale& locale, std::string& out) {
  DecimalDigits all = DecimalDigits::Of(v);
  all.Shift(s.powerOfTen);
  const int n = s.intDigits;
  auto chooseExponent = [&](int e) {
    if (s.engineering && n > 1) return (e >= 0 ? e / n : -((-e + n - 1) / n)) * n;
    return e - (n - 1);
  };
  int exponent = 0;
  DecimalDigits m = all;
  if (!all.IsZero()) {
    const int e = all.Exponent();
    exponent = chooseExponent(e);
    m.Shift(-exponent);
    m.RoundToDecimals(s.decDigits);
    if (m.Exponent() != e - exponent) {
      // Rounding carried into a new digit (9.99E+0 -> 10.0E+0): choose the exponent again.
      exponent = chooseExponent(e + 1);
      m = all;
      m.Shift(-exponent);
      m.RoundToDecimals(s.decDigits);
    }
  }
  if (negative) out.push_back('-');
  IntegerWriter integer(m, n, s.grouping, locale, out);
  int decimal = 0;
  bool exponentWritten = false;
  for (const Token& t : s.tokens) {
    if (AppendCommon(p, t, out)) continue;
    switch (t.op) {
      case Op::Digit: integer.Place(static_cast<char>(t.arg)); break;
      case Op::DecimalPoint:
        if (n == 0) integer.Overflow();
        out.append(locale.decimalSeparator);
        break;
      case Op::DecDigit: AppendDecimal(m, t, ++decimal, out); break;
      case Op::ExpMark:
        out.push_back(static_cast<char>(t.arg));
        if (exponent < 0) out.push_back('-');
        else if (t.len != 0) out.push_back('+');
        break;
      case Op::ExpDigit:
        if (!exponentWritten) {
          AppendUnsigned(static_cast<uint64_t>(std::abs(exponent)), s.expDigits, out);
          exponentWritten = true;
        }
        break;
      default: break;
    }
  }
}

}  // namespace orv::numfmt::detail
