#include "numfmt/number_format.h"

#include <cmath>

#include "numfmt/decimal_digits.h"
#include "numfmt/format_program.h"
#include "numfmt/section_renderer.h"

namespace orv::numfmt {
namespace {

using detail::Op;
using detail::Section;
using detail::SectionKind;

// The compiled code of a locale's long date or time, compiled once per thread.
const NumberFormat* SystemFormat(const std::string& code) {
  thread_local FormatCache cache;
  try {
    return &cache.Get(code);
  } catch (const FormatError&) {
    return nullptr;
  }
}

class CompiledFormat final : public NumberFormat {
 public:
  CompiledFormat(std::string_view code, detail::Program program)
      : code_(code), p_(std::move(program)) {
    for (const Section& s : p_.sections) {
      if (s.names != nullptr && tagged_ == nullptr) tagged_ = s.names;
    }
  }

  const std::string& Code() const override { return code_; }
  const Locale* TaggedNames() const override { return tagged_; }
  bool IsDateFormat() const override { return p_.isDate; }

  void RenderTo(const CellValue& value, const RenderContext& ctx, std::string& out) const override {
    switch (value.kind) {
      case CellValue::Kind::Empty: return;
      case CellValue::Kind::Boolean: out.append(value.number != 0 ? "TRUE" : "FALSE"); return;
      case CellValue::Kind::Error: out.append(value.text); return;
      case CellValue::Kind::Text: RenderText(value.text, out); return;
      case CellValue::Kind::Number: RenderNumber(value.number, ctx, out); return;
    }
  }

 private:
  const Section& At(int i) const { return p_.sections[static_cast<size_t>(i)]; }

  // A text shows through the text section, or as itself when the code has none.
  void RenderText(std::string_view text, std::string& out) const {
    if (p_.textSection < 0) {
      out.append(text);
      return;
    }
    for (const detail::Token& t : At(p_.textSection).tokens) {
      if (t.op == Op::Literal) out.append(p_.pool, t.offset, t.len);
      else if (t.op == Op::Blank) out.push_back(' ');
      else if (t.op == Op::Text || t.op == Op::General) out.append(text);
      else if (t.op == Op::DateSeparator) out.push_back('/');
    }
  }

  // The section for `v`, and whether it shows the number without its sign.
  int Choose(double v, bool& dropSign) const {
    const int n = p_.numericCount;
    dropSign = false;
    if (!p_.anyCondition) {
      if (n == 1 || (v > 0) || (v == 0 && n == 2)) return 0;
      if (v < 0) {
        dropSign = true;
        return 1;
      }
      return 2;
    }
    // With conditions, a section without one takes what the sections before it left.
    const detail::Condition& c0 = At(0).condition;
    if (c0.cmp != detail::Condition::Cmp::None ? c0.Matches(v) : (n == 1 || v > 0 || (v == 0 && n == 2))) {
      return 0;
    }
    if (n >= 2) {
      const detail::Condition& c1 = At(1).condition;
      if (c1.cmp != detail::Condition::Cmp::None) {
        if (c1.Matches(v)) return 1;
      } else if (n == 2 || v < 0) {
        // A section without a condition is the negative one, shown without the sign, when
        // only negative numbers reach it: always past a third section, and in two sections
        // when the first takes every number from a bound of zero or below upwards ("[>=-1]0;0"
        // shows -2 as "2"; "[>=1]0;0" shows it as "-2").
        using Cmp = detail::Condition::Cmp;
        const bool restNegative = (c0.cmp == Cmp::Ge && c0.value <= 0) ||
                                  (c0.cmp == Cmp::Gt && c0.value < 0);
        dropSign = n > 2 || c0.cmp == Cmp::None || restNegative;
        return 1;
      }
    }
    if (n >= 3 && At(2).condition.Matches(v)) return 2;
    return -1;
  }

  void RenderNumber(double v, const RenderContext& ctx, std::string& out) const {
    const Locale& locale = *ctx.locale;
    if (!std::isfinite(v)) {
      out.append("#NUM!");
      return;
    }
    if (p_.numericCount == 0) {
      detail::AppendGeneral(v, locale, out);
      return;
    }
    bool dropSign = false;
    const int index = Choose(v, dropSign);
    if (index < 0) {
      out.append(detail::kHashRun);
      return;
    }
    const Section& s = At(index);
    const bool negative = v < 0 && !dropSign;
    const double x = std::fabs(v);
    switch (s.kind) {
      case SectionKind::Number: detail::RenderNumber(p_, s, x, negative, locale, out); return;
      case SectionKind::Scientific: detail::RenderScientific(p_, s, x, negative, locale, out); return;
      case SectionKind::Fraction: detail::RenderFraction(p_, s, x, negative, locale, out); return;
      case SectionKind::Date:
        if (s.system != Section::System::None && !negative) {
          // The application shows the locale's own long date or time, whatever the code says.
          const NumberFormat* f = SystemFormat(s.system == Section::System::LongDate
                                                   ? locale.longDateCode
                                                   : locale.longTimeCode);
          if (f != nullptr && !f->IsDateFormat()) f = nullptr;
          if (f != nullptr) {
            f->RenderTo(CellValue::Number(v), ctx, out);
            return;
          }
        }
        // Dates and times before serial 0 do not exist.
        if (negative || !detail::RenderDate(p_, s, x, ctx, out)) out.append(detail::kHashRun);
        return;
      case SectionKind::General:
      case SectionKind::Literal:
      case SectionKind::Text:
        if (negative && s.kind == SectionKind::General) out.push_back('-');
        for (const detail::Token& t : s.tokens) {
          if (t.op == Op::Literal) out.append(p_.pool, t.offset, t.len);
          else if (t.op == Op::Blank) out.push_back(' ');
          else if (t.op == Op::General || t.op == Op::Text) detail::AppendGeneral(x, locale, out);
        }
        return;
    }
  }

  std::string code_;
  detail::Program p_;
  const Locale* tagged_ = nullptr;
};

}  // namespace

std::shared_ptr<const NumberFormat> NumberFormat::Compile(std::string_view code) {
  return std::make_shared<CompiledFormat>(code, detail::ParseFormat(code));
}

}  // namespace orv::numfmt
