#pragma once

// The batch run's side of the undo journal: what the manifest says about the choices.

#include "convert/conversion_options.h"
#include "journal/journal.h"

namespace orv::batch {

// The choices as they stand when a run starts, for the journal's manifest.
journal::RunDescription DescribeRun(const convert::ConversionOptions& options);

}  // namespace orv::batch
