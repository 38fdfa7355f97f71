#include <algorithm>

#include "numfmt/section_parser.h"

namespace orv::numfmt::detail {
namespace {

bool IsLiteralDigit(const Item& it, std::string_view pool) {
  return it.kind == Raw::Literal && it.len == 1 && pool[it.offset] >= '0' && pool[it.offset] <= '9';
}

// Tokens that do not decide whether an "m" is a month or a minute.
bool IsFiller(Op op) {
  return op == Op::Literal || op == Op::Blank || op == Op::DateSeparator || op == Op::Text;
}

}  // namespace

void SectionParser::BuildPlain() {
  for (const Item& it : items_) {
    switch (it.kind) {
      case Raw::Literal:
      case Raw::Percent: EmitLiteral(it); break;
      case Raw::Blank: Emit(Op::Blank); break;
      case Raw::Placeholder: EmitChar(it.ch); break;
      case Raw::Point: EmitChar('.'); break;
      case Raw::Comma: EmitChar(','); break;
      case Raw::Slash: EmitChar('/'); break;
      case Raw::At: Emit(Op::Text); break;
      case Raw::General: Emit(Op::General); break;
      case Raw::Exp:
        EmitChar(it.ch);
        EmitChar(it.count ? '+' : '-');
        break;
      default: break;
    }
  }
}

void SectionParser::BuildDate() {
  section_.kind = SectionKind::Date;
  for (size_t i = 0; i < items_.size(); ++i) {
    const Item& it = items_[i];
    switch (it.kind) {
      case Raw::Literal:
      case Raw::Percent: EmitLiteral(it); break;
      case Raw::Blank: Emit(Op::Blank); break;
      case Raw::Placeholder: EmitChar(it.ch); break;
      case Raw::Comma: EmitChar(','); break;
      case Raw::Slash: Emit(Op::DateSeparator); break;
      case Raw::At: Emit(Op::Text); break;
      case Raw::General: EmitChar('G'); break;
      case Raw::Exp:
        EmitChar(it.ch);
        EmitChar(it.count ? '+' : '-');
        break;
      case Raw::Point: {
        // A point followed by zeros shows fractions of a second, up to thousandths.
        size_t n = 0;
        while (i + 1 + n < items_.size() && items_[i + 1 + n].kind == Raw::Placeholder &&
               items_[i + 1 + n].ch == '0' && n < 3) {
          ++n;
        }
        if (n == 0) {
          EmitChar('.');
        } else {
          Emit(Op::SubSecond, static_cast<uint8_t>(n));
          section_.subSecondDigits = std::max(section_.subSecondDigits, static_cast<int>(n));
          i += n;
        }
        break;
      }
      case Raw::AmPm:
        Emit(Op::AmPm);
        section_.hasAmPm = true;
        break;
      case Raw::AmPmCustom: {
        Token t;
        t.op = Op::AmPmCustom;
        t.offset = it.offset;
        t.len = it.len;
        t.arg = it.arg;
        section_.tokens.push_back(t);
        section_.hasAmPm = true;
        break;
      }
      case Raw::Elapsed:
        Emit(it.ch == 'h' ? Op::ElapsedHours : it.ch == 'm' ? Op::ElapsedMinutes : Op::ElapsedSeconds,
             static_cast<uint8_t>(it.count));
        break;
      case Raw::Date: {
        const int n = it.count;
        switch (it.ch) {
          case 'y':
            if (section_.buddhistYears) Emit(n <= 2 ? Op::BuddhistYear2 : Op::BuddhistYear4);
            else Emit(n <= 2 ? Op::Year2 : Op::Year4);
            break;
          case 'e':
            if (section_.japaneseEra) Emit(Op::EraYear, static_cast<uint8_t>(std::min(n, 2)));
            else Emit(Op::Year4);
            break;
          case 'b': Emit(n <= 2 ? Op::BuddhistYear2 : Op::BuddhistYear4); break;
          case 'g':  // era names exist only in the Japanese calendar here
            if (section_.japaneseEra) Emit(Op::EraName, static_cast<uint8_t>(std::min(n, 3)));
            break;
          case 'd': Emit(n == 1 ? Op::Day : n == 2 ? Op::Day2 : n == 3 ? Op::DayAbbrev : Op::DayName); break;
          case 'h': Emit(n == 1 ? Op::Hour : Op::Hour2); break;
          case 's': Emit(n == 1 ? Op::Second : Op::Second2); break;
          case 'm':
            Emit(n == 1   ? Op::Month
                 : n == 2 ? Op::Month2
                 : n == 3 ? Op::MonthAbbrev
                 : n == 5 ? Op::MonthLetter
                          : Op::MonthName);
            break;
          default: break;
        }
        break;
      }
    }
  }
  // "m" and "mm" are minutes right after an hour or right before a second.
  auto& toks = section_.tokens;
  for (size_t i = 0; i < toks.size(); ++i) {
    if (toks[i].op != Op::Month && toks[i].op != Op::Month2) continue;
    bool minute = false;
    for (size_t j = i; j-- > 0;) {
      if (IsFiller(toks[j].op)) continue;
      minute = toks[j].op == Op::Hour || toks[j].op == Op::Hour2 || toks[j].op == Op::ElapsedHours;
      break;
    }
    for (size_t j = i + 1; !minute && j < toks.size(); ++j) {
      if (IsFiller(toks[j].op)) continue;
      minute = toks[j].op == Op::Second || toks[j].op == Op::Second2 ||
               toks[j].op == Op::ElapsedSeconds;
      break;
    }
    if (minute) toks[i].op = toks[i].op == Op::Month ? Op::Minute : Op::Minute2;
  }
}

void SectionParser::BuildNumber() {
  size_t exp = items_.size();
  size_t point = items_.size();
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].kind == Raw::Exp && exp == items_.size()) exp = i;
    if (items_[i].kind == Raw::Point && point == items_.size() && exp == items_.size()) point = i;
  }
  if (exp == items_.size()) {
    for (size_t i = 1; i + 1 < items_.size(); ++i) {
      if (items_[i].kind != Raw::Slash) continue;
      if (items_[i - 1].kind == Raw::Placeholder &&
          (items_[i + 1].kind == Raw::Placeholder || IsLiteralDigit(items_[i + 1], pool_))) {
        BuildFraction(i);
        return;
      }
      // Text may stand on either side of the bar ("# ?? / ????", "? \"a\" / \"b\" ?"): the
      // placeholders nearest to it are still the numerator and the denominator.
      const size_t before = SkipText(i, -1);
      const size_t after = SkipText(i, +1);
      if (before < items_.size() && after < items_.size() &&
          items_[before].kind == Raw::Placeholder && items_[after].kind == Raw::Placeholder) {
        BuildFraction(i);
        return;
      }
    }
  }
  section_.kind = exp < items_.size() ? SectionKind::Scientific : SectionKind::Number;
  const size_t intEnd = std::min(point, exp);
  size_t firstInt = items_.size();
  for (size_t i = 0; i < intEnd; ++i) {
    if (items_[i].kind == Raw::Placeholder) {
      firstInt = std::min(firstInt, i);
      ++section_.intDigits;
      if (items_[i].ch != '0' && exp < items_.size()) section_.engineering = true;
    }
  }
  for (size_t i = 0; i < items_.size(); ++i) {
    const Item& it = items_[i];
    switch (it.kind) {
      case Raw::Placeholder:
        if (i < intEnd) {
          Emit(Op::Digit, static_cast<uint8_t>(it.ch));
        } else if (i < exp) {
          Emit(Op::DecDigit, static_cast<uint8_t>(it.ch));
          ++section_.decDigits;
        } else {
          Emit(Op::ExpDigit, static_cast<uint8_t>(it.ch));
          ++section_.expDigits;
        }
        break;
      case Raw::Point:
        if (i == point) Emit(Op::DecimalPoint);
        else EmitChar('.');
        break;
      case Raw::Exp:
        if (i == exp) {
          Token t;
          t.op = Op::ExpMark;
          t.arg = static_cast<uint8_t>(it.ch);
          t.len = static_cast<uint16_t>(it.count);
          section_.tokens.push_back(t);
        } else {
          EmitChar(it.ch);
          EmitChar(it.count ? '+' : '-');
        }
        break;
      case Raw::Comma: {
        size_t next = i + 1;
        while (next < items_.size() && items_[next].kind == Raw::Comma) ++next;
        size_t prev = i;
        while (prev > 0 && items_[prev - 1].kind == Raw::Comma) --prev;
        const bool afterPlaceholder = prev > 0 && items_[prev - 1].kind == Raw::Placeholder;
        if (i < intEnd && i > firstInt && next < intEnd && items_[next].kind == Raw::Placeholder) {
          section_.grouping = true;  // a comma between integer digits groups thousands
        } else if (afterPlaceholder) {
          section_.powerOfTen -= 3;  // a comma after the last digit divides by a thousand
        } else {
          EmitChar(',');
        }
        break;
      }
      case Raw::Percent:
        section_.powerOfTen += 2;
        EmitLiteral(it);
        break;
      case Raw::Literal: EmitLiteral(it); break;
      case Raw::Blank: Emit(Op::Blank); break;
      case Raw::Slash: EmitChar('/'); break;
      default: break;
    }
  }
}

// The first item from `from` in direction `step` that is not text; items_.size() when none.
size_t SectionParser::SkipText(size_t from, int step) const {
  size_t i = from;
  while (true) {
    if (step < 0 && i == 0) return items_.size();
    i = step < 0 ? i - 1 : i + 1;
    if (i >= items_.size()) return items_.size();
    if (items_[i].kind != Raw::Literal && items_[i].kind != Raw::Blank) return i;
  }
}

void SectionParser::BuildFraction(size_t slash) {
  section_.kind = SectionKind::Fraction;
  // The numerator's places end at the last placeholder before the bar, text between aside.
  size_t numEnd = slash;
  if (items_[slash - 1].kind != Raw::Placeholder) numEnd = SkipText(slash, -1) + 1;
  size_t numStart = numEnd;
  while (numStart > 0 && items_[numStart - 1].kind == Raw::Placeholder) --numStart;
  // The denominator: placeholders, or the digits of a fixed denominator.
  size_t denStart = slash + 1;
  if (items_[denStart].kind != Raw::Placeholder && !IsLiteralDigit(items_[denStart], pool_)) {
    denStart = SkipText(slash, +1);
  }
  size_t denEnd = denStart;
  if (items_[denEnd].kind == Raw::Placeholder) {
    while (denEnd < items_.size() && items_[denEnd].kind == Raw::Placeholder) ++denEnd;
  } else {
    int64_t den = 0;
    const uint32_t offset = static_cast<uint32_t>(pool_.size());
    while (denEnd < items_.size() &&
           (IsLiteralDigit(items_[denEnd], pool_) ||
            (items_[denEnd].kind == Raw::Placeholder && items_[denEnd].ch == '0'))) {
      // pool_ grows below: read it afresh each time, never through a view of it.
      const char d = items_[denEnd].kind == Raw::Placeholder ? '0' : pool_[items_[denEnd].offset];
      if (den < 100000000) den = den * 10 + (d - '0');
      pool_.push_back(d);
      ++denEnd;
    }
    section_.fixedDenominator = den;
    Token t;
    t.op = Op::DenFixed;
    t.offset = offset;
    t.len = static_cast<uint16_t>(pool_.size() - offset);
    t.inFraction = true;
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(slash) + 1,
                 items_.begin() + static_cast<std::ptrdiff_t>(denEnd));
    denEnd = slash + 1;
    fixedDen_ = t;
  }
  size_t lastInt = items_.size();
  size_t firstInt = items_.size();
  for (size_t i = 0; i < numStart; ++i) {
    if (items_[i].kind == Raw::Placeholder) {
      if (firstInt == items_.size()) firstInt = i;
      lastInt = i;
      ++section_.intDigits;
    }
  }
  section_.fractionHasInteger = section_.intDigits > 0;
  for (size_t i = 0; i < items_.size(); ++i) {
    const Item& it = items_[i];
    const bool inFraction = section_.fractionHasInteger && i > lastInt && i < denEnd;
    const size_t before = section_.tokens.size();
    switch (it.kind) {
      case Raw::Placeholder:
        if (i < numStart) {
          Emit(Op::Digit, static_cast<uint8_t>(it.ch));
        } else if (i < numEnd) {
          Emit(Op::NumDigit, static_cast<uint8_t>(it.ch));
          ++section_.numDigits;
        } else if (i >= denStart && i < denEnd) {
          Emit(Op::DenDigit, static_cast<uint8_t>(it.ch));
          ++section_.denDigits;
        } else {
          EmitChar(it.ch);
        }
        break;
      case Raw::Slash:
        EmitChar('/');
        if (i == slash && section_.fixedDenominator > 0) section_.tokens.push_back(fixedDen_);
        break;
      case Raw::Comma:
        if (i > firstInt && i < lastInt) section_.grouping = true;
        else EmitChar(',');
        break;
      case Raw::Percent:
        section_.powerOfTen += 2;
        EmitLiteral(it);
        break;
      case Raw::Point: EmitChar('.'); break;
      case Raw::Literal: EmitLiteral(it); break;
      case Raw::Blank: Emit(Op::Blank); break;
      case Raw::Exp:
        EmitChar(it.ch);
        EmitChar(it.count ? '+' : '-');
        break;
      default: break;
    }
    for (size_t k = before; k < section_.tokens.size(); ++k) {
      section_.tokens[k].inFraction = section_.tokens[k].inFraction || inFraction;
    }
  }
}

void SectionParser::MergeLiterals() {
  auto& toks = section_.tokens;
  size_t out = 0;
  for (size_t i = 0; i < toks.size(); ++i) {
    if (out > 0 && toks[i].op == Op::Literal && toks[out - 1].op == Op::Literal &&
        toks[out - 1].inFraction == toks[i].inFraction &&
        toks[out - 1].offset + toks[out - 1].len == toks[i].offset &&
        toks[out - 1].len + toks[i].len < 0xFFFF) {
      toks[out - 1].len = static_cast<uint16_t>(toks[out - 1].len + toks[i].len);
    } else {
      toks[out++] = toks[i];
    }
  }
  toks.resize(out);
}

}  // namespace orv::numfmt::detail
