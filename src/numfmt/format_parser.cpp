#include "numfmt/format_program.h"
#include "numfmt/number_format.h"
#include "numfmt/section_parser.h"

namespace orv::numfmt::detail {
namespace {

// Splits at ';' outside quotes, escapes and brackets.
std::vector<std::string_view> SplitSections(std::string_view code) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '"') {
      const size_t j = code.find('"', i + 1);
      if (j == std::string_view::npos) Refuse(code, "a quoted text is not closed");
      i = j;
    } else if (c == '\\' || c == '_' || c == '*') {
      if (i + 1 >= code.size()) Refuse(code, "it ends in an escape");
      i += CodePointLength(code, i + 1);
    } else if (c == '[') {
      const size_t j = code.find(']', i + 1);
      if (j == std::string_view::npos) Refuse(code, "a '[' is not closed");
      i = j;
    } else if (c == ';') {
      out.push_back(code.substr(start, i - start));
      start = i + 1;
    }
  }
  out.push_back(code.substr(start));
  if (out.size() > 4) Refuse(code, "it has more than four sections");
  return out;
}

}  // namespace

bool Condition::Matches(double v) const {
  switch (cmp) {
    case Cmp::None: return true;
    case Cmp::Lt: return v < value;
    case Cmp::Le: return v <= value;
    case Cmp::Gt: return v > value;
    case Cmp::Ge: return v >= value;
    case Cmp::Eq: return v == value;
    case Cmp::Ne: return v != value;
  }
  return false;
}

Program ParseFormat(std::string_view code) {
  // Offsets into the text pool are 32-bit and literal runs 16-bit.
  if (code.size() > 0xFFFF) Refuse(code.substr(0, 32), "it is too long");
  // An empty code is how a cell without a format reads: General.
  if (code.empty()) code = "General";
  Program p;
  for (std::string_view text : SplitSections(code)) {
    p.sections.push_back(SectionParser(code, text, p.pool).Parse());
  }
  const int n = static_cast<int>(p.sections.size());
  // The fourth section, or a last one showing '@', is for texts; the others are for numbers.
  if (n == 4 || (n > 0 && p.sections[static_cast<size_t>(n - 1)].hasText)) p.textSection = n - 1;
  p.numericCount = p.textSection >= 0 ? n - 1 : n;
  for (int i = 0; i < p.numericCount; ++i) {
    p.numeric[i] = i;
    p.anyCondition = p.anyCondition || p.sections[static_cast<size_t>(i)].condition.cmp != Condition::Cmp::None;
  }
  for (const Section& s : p.sections) p.isDate = p.isDate || s.kind == SectionKind::Date;
  return p;
}

}  // namespace orv::numfmt::detail
