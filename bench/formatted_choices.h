#pragma once

// The choices the benchmarks convert with: formatted dates in the default format, the whole
// workbook.

#include "convert/conversion_options.h"

namespace orv::bench {

class Formatted : public convert::ConversionOptions {
 public:
  convert::OutputMode Output() const override { return convert::OutputMode::Formatted; }
  convert::PickerValues Pickers() const override { return convert::DefaultPickerValues(); }
  convert::Scope ApplyTo() const override { return convert::Scope::Workbook; }
};

}  // namespace orv::bench
