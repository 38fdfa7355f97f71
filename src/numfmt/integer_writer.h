#pragma once

#include <string>

#include "numfmt/decimal_digits.h"
#include "numfmt/locale.h"

namespace orv::numfmt::detail {

// Writes integer digits into placeholders, right-aligned; the leftmost placeholder takes the
// digits that do not fit, and a grouped number gets a separator every three digits.
class IntegerWriter {
 public:
  IntegerWriter(const DecimalDigits& digits, int placeholders, bool grouping, const Locale& locale,
                std::string& out)
      : d_(digits), length_(digits.IntegerDigits()), placeholders_(placeholders),
        grouping_(grouping), separator_(locale.thousandsSeparator), out_(out) {}

  // The next placeholder, from the left.
  void Place(char ph) {
    if (written_ == 0) Overflow();
    const int pos = placeholders_ - written_++;
    if (pos <= length_) {
      Digit(pos);
    } else if (ph == '0') {
      out_.push_back('0');
      Separator(pos);
    } else if (ph == '?') {
      out_.push_back(' ');
    }
  }

  // The digits when the code has no integer placeholder at all.
  void Overflow() {
    for (int pos = length_; pos > placeholders_; --pos) Digit(pos);
  }

 private:
  void Digit(int pos) {
    out_.push_back(static_cast<char>('0' + d_.DigitAt(pos - 1)));
    Separator(pos);
  }
  void Separator(int pos) {
    if (grouping_ && pos > 1 && (pos - 1) % 3 == 0) out_.append(separator_);
  }

  const DecimalDigits& d_;
  int length_;
  int placeholders_;
  bool grouping_;
  const std::string& separator_;
  std::string& out_;
  int written_ = 0;
};

}  // namespace orv::numfmt::detail
