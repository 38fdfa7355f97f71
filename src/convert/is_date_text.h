#pragma once

// Whether a cell's displayed text reads as a date, by the rules of the desktop platform's
// locale-aware conversion of text to a date value, with one rule of our own over it: a plain
// number is never a date.

#include <memory>
#include <optional>
#include <string_view>

#include "numfmt/locale.h"

namespace orv::convert {

// Reads texts as dates in one locale. Build once, call per cell: a call does not allocate.
class DateTextReader {
 public:
  // `currentYear` completes dates written without a year; 0 takes this year from the clock.
  explicit DateTextReader(const numfmt::Locale& locale, int currentYear = 0);
  ~DateTextReader();
  DateTextReader(const DateTextReader&) = delete;
  DateTextReader& operator=(const DateTextReader&) = delete;

  // True when `text` is a date, a time of day, or a date with a time.
  bool IsDate(std::string_view text) const;
  // The same, reading the month and day names of `formatNames` as well as the locale's: the
  // language the cell's format named (NumberFormat::TaggedNames, Range::TextNames), which
  // showed the text. Null reads as above. Safe to call from several threads at once.
  bool IsDate(std::string_view text, const numfmt::Locale* formatNames) const;
  // True when `text` reads as a date that names a day (a date, or a date with a time), not as
  // a time of day alone. `formatNames` as for IsDate.
  bool HasDatePart(std::string_view text, const numfmt::Locale* formatNames = nullptr) const;
  // The date value `text` stands for, in days since 30 December 1899 (the time as the fraction);
  // nothing when it is not a date.
  std::optional<double> Parse(std::string_view text) const;

 private:
  struct Impl;
  struct FormatReaders;
  const Impl& ReaderFor(const numfmt::Locale* formatNames) const;
  numfmt::Locale locale_;
  int year_;
  Impl* impl_;
  std::unique_ptr<FormatReaders> formatReaders_;
};

// True when the displayed text reads as a date in `locale` (English, United States, by default).
// Keeps a reader for each of the last few locales used on the calling thread.
bool IsDateText(std::string_view text, const numfmt::Locale& locale = numfmt::Locale::EnglishUS());

}  // namespace orv::convert
