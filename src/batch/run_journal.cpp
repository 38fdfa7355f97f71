#include "batch/run_journal.h"

namespace orv::batch {

journal::RunDescription DescribeRun(const convert::ConversionOptions& options) {
  journal::RunDescription d;
  const convert::PickerValues pickers = options.Pickers();
  for (std::size_t i = 0; i < d.pickers.size() && i < pickers.size(); ++i)
    d.pickers[i] = pickers[i];
  switch (options.Output()) {
    case convert::OutputMode::Formatted:
      d.output = "formatted";
      break;
    case convert::OutputMode::Text:
      d.output = "text";
      break;
    case convert::OutputMode::None:
      d.output = "none";
      break;
  }
  switch (options.ApplyTo()) {
    case convert::Scope::Workbook:
      d.scope = "workbook";
      break;
    case convert::Scope::ActiveSheet:
      d.scope = "sheet";
      break;
    case convert::Scope::Block:
      d.scope = "block";
      break;
    case convert::Scope::None:
      d.scope = "none";
      break;
  }
  return d;
}

}  // namespace orv::batch
