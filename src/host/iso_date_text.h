#pragma once

// The ISO 8601 texts of date cells (t="d"), as producers write them.

#include <optional>
#include <string_view>

#include "numfmt/number_format.h"

namespace orv::host {

// The serial number (days since the epoch of `system`, the time as the fraction) that the text
// of a date cell stands for; nothing when it is not one of the forms read:
// - a date "2023-03-15", a date and a time "2023-03-15T13:45:00" (or a blank for the "T"),
//   seconds with a fraction of any length ("13:45:00.1234567") or none ("13:45");
// - a time of day alone "13:45:00" or "T13:45", as a fraction of a day;
// - either with a zone ("Z", "+01:00", "-0500", "+01"), which is ignored: a sheet has no time
//   zones, and the clock time written is the one its writer saw;
// - a duration "PT0H11M0.000S", "P2DT3H", "-PT30M": elapsed days.
std::optional<double> ParseIsoDateText(std::string_view text, numfmt::DateSystem system);

}  // namespace orv::host
