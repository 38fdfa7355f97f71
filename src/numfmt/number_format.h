#pragma once

// The number-format engine: a cell value and a number-format code give the text the
// spreadsheet application displays. Codes are compiled once; rendering never re-parses.

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "numfmt/locale.h"

namespace orv::numfmt {

// The workbook's date system: serial 1 is 1 January 1900, or 2 January 1904.
enum class DateSystem { Date1900, Date1904 };

// A cell's value as the host holds it. `text` is UTF-8 and must outlive the call it is passed to.
struct CellValue {
  enum class Kind { Empty, Number, Text, Boolean, Error };
  Kind kind = Kind::Empty;
  double number = 0;        // Number; Boolean as 0 or 1
  std::string_view text;    // Text; Error as its code ("#DIV/0!")

  static CellValue Empty() { return {}; }
  static CellValue Number(double v) { return {Kind::Number, v, {}}; }
  static CellValue Text(std::string_view s) { return {Kind::Text, 0, s}; }
  static CellValue Boolean(bool b) { return {Kind::Boolean, b ? 1.0 : 0.0, {}}; }
  static CellValue Error(std::string_view code) { return {Kind::Error, 0, code}; }
};

// How a value is rendered: the locale and the workbook's date system.
struct RenderContext {
  const Locale* locale = &Locale::EnglishUS();
  DateSystem dateSystem = DateSystem::Date1900;
};

// A code the application would refuse. what() says why, naming the code.
class FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A compiled number-format code. Immutable and safe to share between threads.
class NumberFormat {
 public:
  virtual ~NumberFormat() = default;

  // Compiles `code`; throws FormatError for a code the application would refuse.
  static std::shared_ptr<const NumberFormat> Compile(std::string_view code);

  // The code as given to Compile.
  virtual const std::string& Code() const = 0;
  // True when the code shows a date or a time (any of d, m, y, h, s, AM/PM outside quotes).
  virtual bool IsDateFormat() const = 0;
  // The language whose month and day names a "[$-...]" tag of the code asks for (the first
  // section's that has one); null when the code shows the user's names. A text rendered with
  // this code reads back with these names.
  virtual const Locale* TaggedNames() const = 0;
  // Appends the displayed text of `value` to `out` (which is not cleared).
  virtual void RenderTo(const CellValue& value, const RenderContext& ctx, std::string& out) const = 0;
  // The displayed text of `value`.
  std::string Render(const CellValue& value, const RenderContext& ctx = {}) const {
    std::string out;
    RenderTo(value, ctx, out);
    return out;
  }
};

// The code of built-in format `id` (0-81) as the host shows it in `locale` (14 and 22 follow
// the locale's short date, and so do the East Asian date ids 50-58); empty for an id with no
// built-in code.
std::string BuiltinFormatCode(int id, const Locale& locale = Locale::EnglishUS());

// Compiled formats by code, each compiled once. Not thread-safe: one cache per workbook or thread.
class FormatCache {
 public:
  FormatCache();
  ~FormatCache();
  FormatCache(const FormatCache&) = delete;
  FormatCache& operator=(const FormatCache&) = delete;

  // The compiled `code`; throws FormatError as Compile does (a refused code is remembered too).
  const NumberFormat& Get(std::string_view code);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The serial number of a date in `system` (1900: 1 = 1 Jan 1900, 60 = the fictitious
// 29 Feb 1900); used by the host for ISO dates stored as text.
double DateToSerial(int year, int month, int day, DateSystem system = DateSystem::Date1900);

}  // namespace orv::numfmt
