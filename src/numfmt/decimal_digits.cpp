#include "numfmt/decimal_digits.h"

#include <charconv>
#include <cmath>

namespace orv::numfmt::detail {

DecimalDigits DecimalDigits::Of(double v) {
  DecimalDigits d;
  if (!(v > 0) || !std::isfinite(v)) return d;
  // "d.dddddddddddddde+XX": the 15 significant digits the application keeps.
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
  const char* e = buf;
  while (e < r.ptr && *e != 'e') ++e;
  d.digits_[0] = buf[0];
  int n = 1;
  for (const char* p = buf + 2; p < e; ++p) d.digits_[n++] = *p;
  int exponent = 0;
  const char* p = e + 1;
  if (p < r.ptr && *p == '+') ++p;
  std::from_chars(p, r.ptr, exponent);
  d.count_ = n;
  d.point_ = exponent + 1;
  d.StripZeros();
  return d;
}

DecimalDigits DecimalDigits::OfInteger(uint64_t v) {
  DecimalDigits d;
  if (v == 0) return d;
  const auto r = std::to_chars(d.digits_, d.digits_ + sizeof d.digits_, v);
  d.count_ = static_cast<int>(r.ptr - d.digits_);
  d.point_ = d.count_;
  d.StripZeros();
  return d;
}

void DecimalDigits::StripZeros() {
  while (count_ > 0 && digits_[count_ - 1] == '0') --count_;
}

void DecimalDigits::RoundToDigits(int keep) {
  if (keep >= count_) return;
  if (keep < 0) {
    count_ = 0;
    point_ = 0;
    return;
  }
  const bool up = digits_[keep] >= '5';
  count_ = keep;
  if (!up) {
    StripZeros();
    if (count_ == 0) point_ = 0;
    return;
  }
  int i = count_ - 1;
  while (i >= 0 && digits_[i] == '9') --i;
  if (i < 0) {
    // 9.99 -> 10: the carry adds a digit in front.
    digits_[0] = '1';
    count_ = 1;
    ++point_;
    return;
  }
  ++digits_[i];
  count_ = i + 1;
}

void AppendUnsigned(uint64_t v, int minDigits, std::string& out) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  for (int pad = minDigits - static_cast<int>(r.ptr - buf); pad > 0; --pad) out.push_back('0');
  out.append(buf, r.ptr);
}

namespace {

constexpr int kGeneralWidth = 11;

void AppendFixed(const DecimalDigits& d, const Locale& locale, std::string& out) {
  const int intDigits = d.IntegerDigits();
  if (intDigits == 0) out.push_back('0');
  for (int q = intDigits - 1; q >= 0; --q) out.push_back(static_cast<char>('0' + d.DigitAt(q)));
  if (d.Decimals() > 0) {
    out.append(locale.decimalSeparator);
    for (int k = 1; k <= d.Decimals(); ++k) out.push_back(static_cast<char>('0' + d.DigitAt(-k)));
  }
}

}  // namespace

void AppendGeneral(double v, const Locale& locale, std::string& out) {
  if (std::isnan(v) || std::isinf(v)) {
    out.append("#NUM!");
    return;
  }
  if (v < 0) out.push_back('-');
  const DecimalDigits all = DecimalDigits::Of(std::fabs(v));
  if (all.IsZero()) {
    out.push_back('0');
    return;
  }
  // The fixed form: as many decimals as fit the width after the integer digits and the point.
  DecimalDigits fixed = all;
  const int intChars = fixed.IntegerDigits() > 0 ? fixed.IntegerDigits() : 1;
  fixed.RoundToDecimals(kGeneralWidth - intChars - 1 > 0 ? kGeneralWidth - intChars - 1 : 0);
  const bool fixedFits = !fixed.IsZero() && fixed.IntegerDigits() <= kGeneralWidth;
  // The scientific form: d.ddddE+XX in the same width.
  DecimalDigits sci = all;
  int exponent = sci.Exponent();
  int expDigits = std::abs(exponent) >= 100 ? 3 : 2;
  sci.RoundToDigits(kGeneralWidth - 3 - expDigits);  // d.dddddE+XX
  if (sci.Exponent() != exponent) {
    exponent = sci.Exponent();
    expDigits = std::abs(exponent) >= 100 ? 3 : 2;
  }
  if (fixedFits && fixed.Significant() >= sci.Significant()) {
    AppendFixed(fixed, locale, out);
    return;
  }
  out.push_back(static_cast<char>('0' + sci.DigitAt(exponent)));
  if (sci.Significant() > 1) {
    out.append(locale.decimalSeparator);
    for (int k = 1; k < sci.Significant(); ++k) {
      out.push_back(static_cast<char>('0' + sci.DigitAt(exponent - k)));
    }
  }
  out.push_back('E');
  out.push_back(exponent < 0 ? '-' : '+');
  AppendUnsigned(static_cast<uint64_t>(std::abs(exponent)), expDigits, out);
}

}  // namespace orv::numfmt::detail
