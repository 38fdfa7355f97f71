#pragma once

// A non-negative number as decimal digits, the way the application keeps numbers: at most 15
// significant digits, rounded half away from zero when shown with fewer.

#include <cstdint>
#include <string>

#include "numfmt/locale.h"

namespace orv::numfmt::detail {

class DecimalDigits {
 public:
  // The digits of `v` (finite, >= 0) to 15 significant digits.
  static DecimalDigits Of(double v);
  // The digits of the whole number `v`.
  static DecimalDigits OfInteger(uint64_t v);

  // Multiplies by 10^p.
  void Shift(int p) { point_ += p; }
  // Rounds to `decimals` digits after the decimal point (negative: to tens, hundreds...).
  void RoundToDecimals(int decimals) { RoundToDigits(point_ + decimals); }
  // Rounds to `digits` significant digits.
  void RoundToDigits(int digits);

  bool IsZero() const { return count_ == 0; }
  // The digit of 10^q.
  int DigitAt(int q) const {
    const int j = point_ - 1 - q;
    return j >= 0 && j < count_ ? digits_[j] - '0' : 0;
  }
  // Digits before the decimal point, without leading zeros (0 for a number below 1).
  int IntegerDigits() const { return count_ == 0 ? 0 : (point_ > 0 ? point_ : 0); }
  // Digits after the decimal point up to the last non-zero one.
  int Decimals() const { return count_ > point_ ? count_ - point_ : 0; }
  // Significant digits, trailing zeros not counted.
  int Significant() const { return count_; }
  // The exponent of the first significant digit (1234 -> 3).
  int Exponent() const { return point_ - 1; }

 private:
  void StripZeros();

  char digits_[24] = {};
  int count_ = 0;  // significant digits in digits_, no trailing zeros
  int point_ = 0;  // the value is 0.d1d2d3... * 10^point_
};

// Appends `v` as the General format shows it in a standard-width cell: at most 11 characters
// (the sign not counted), switching to scientific notation when that shows more digits.
void AppendGeneral(double v, const Locale& locale, std::string& out);

// Appends the decimal digits of `v`, padded with zeros to `minDigits`.
void AppendUnsigned(uint64_t v, int minDigits, std::string& out);

}  // namespace orv::numfmt::detail
