#pragma once

// Rendering of one compiled section. `v` is the value the section shows (>= 0 for numeric
// sections); `negative` asks for a leading minus sign.

#include <string>

#include "numfmt/format_program.h"
#include "numfmt/number_format.h"

namespace orv::numfmt::detail {

// The run of '#' the application shows for a date or time it cannot show, as wide as a
// standard column's eleven characters.
inline constexpr std::string_view kHashRun = "###########";

void RenderNumber(const Program& p, const Section& s, double v, bool negative,
                  const Locale& locale, std::string& out);
void RenderScientific(const Program& p, const Section& s, double v, bool negative,
                      const Locale& locale, std::string& out);
void RenderFraction(const Program& p, const Section& s, double v, bool negative,
                    const Locale& locale, std::string& out);
// False, with nothing appended, for a value outside the dates the application can show.
bool RenderDate(const Program& p, const Section& s, double v, const RenderContext& ctx,
                std::string& out);

}  // namespace orv::numfmt::detail
