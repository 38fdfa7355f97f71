#pragma once

#include <string_view>

#include "convert/date_format.h"

namespace orv::host {
class Range;
}

namespace orv::convert {

// The output mode of the frame of "Create Formatted Dates" and "Create Text Dates".
enum class OutputMode {
  Formatted,  // the composed format
  Text,       // the composed format led by an apostrophe
  None,       // neither option set: date cells are left as they are
};

// The scope of the frame "Apply Changes To"; the first option that is set decides.
enum class Scope {
  Workbook,     // "Entire workbook"
  ActiveSheet,  // "Active sheet"
  Block,        // "Block of specific cells"
  None,         // no option set: nothing is converted
};

// The user's current choices as they stand on the main window. The conversion asks for the
// output mode and the pickers at every date cell, the batch run for the scope at every file, so
// a change made while a run works would count from the next question on (the window takes no
// input during a run, and answers from its choices as they stood at the run's start).
class ConversionOptions {
 public:
  virtual ~ConversionOptions() = default;
  // The output mode now.
  virtual OutputMode Output() const = 0;
  // The five pickers' values now, left to right.
  virtual PickerValues Pickers() const = 0;
  // The scope now.
  virtual Scope ApplyTo() const = 0;
  // "Skip First Row" now: the first row of each visited area (a worksheet's used range, or the
  // block) is left as it is. Read once per area, when its turn comes.
  virtual bool SkipFirstRow() const { return false; }
};

// Watches a conversion cell by cell; the window needs none, the command-line tool counts and
// lists with it.
class ConversionObserver {
 public:
  virtual ~ConversionObserver() = default;
  // A date cell showing `text` is about to receive `code`; false leaves it unchanged (a dry run).
  virtual bool WillChange(const host::Range& cell, std::string_view text,
                          std::string_view code) = 0;
  // The cell has received `code`.
  virtual void Changed(const host::Range& cell, std::string_view text, std::string_view code) = 0;
};

}  // namespace orv::convert
