#include "convert/date_text_names.h"

#include "convert/date_text_chars.h"

namespace orv::convert {

DateTextNames::DateTextNames(const numfmt::Locale& locale, const numfmt::Locale* formatNames) {
  const numfmt::Locale& en = numfmt::Locale::EnglishUS();
  // The locale's names before the English ones: "mar" is March before it is Tuesday in Spanish.
  // A format's language comes between: the user's own names win every tie.
  std::vector<const numfmt::Locale*> order = {&locale};
  if (formatNames != nullptr) order.push_back(formatNames);
  order.push_back(&en);
  for (const numfmt::Locale* l : order) {
    for (int k = 0; k < 12; ++k) Add(l->monthNames[k], Kind::Month, k + 1);
  }
  for (const numfmt::Locale* l : order) {
    for (int k = 0; k < 12; ++k) Add(l->monthAbbrevs[k], Kind::Month, k + 1);
  }
  for (const numfmt::Locale* l : order) {
    for (int k = 0; k < 7; ++k) Add(l->dayNames[k], Kind::Weekday, 0);
  }
  for (const numfmt::Locale* l : order) {
    for (int k = 0; k < 7; ++k) Add(l->dayAbbrevs[k], Kind::Weekday, 0);
  }
  for (const numfmt::Locale* l : order) {
    Add(l->am, Kind::Am, 0);
    Add(l->pm, Kind::Pm, 0);
  }
}

void DateTextNames::Add(std::string_view name, Kind kind, int month) {
  if (name.empty()) return;
  std::string folded(name);
  uint8_t previous = 0;
  for (char& ch : folded) {
    const auto b = static_cast<uint8_t>(ch);
    ch = static_cast<char>(FoldByte(b, previous));
    previous = b;
  }
  for (const Name& n : names_) {
    if (n.folded == folded) return;  // an earlier name wins every tie
  }
  byFirstByte_[static_cast<uint8_t>(folded[0])].push_back(static_cast<uint16_t>(names_.size()));
  names_.push_back({std::move(folded), kind, month});
}

DateTextNames::Match DateTextNames::Find(std::string_view text, size_t pos) const {
  Match best;
  if (pos >= text.size()) return best;
  for (uint16_t index : byFirstByte_[FoldByte(static_cast<uint8_t>(text[pos]), 0)]) {
    const Name& n = names_[index];
    if (n.folded.size() <= best.length || n.folded.size() > text.size() - pos) continue;
    size_t j = 1;
    while (j < n.folded.size() &&
           FoldByte(static_cast<uint8_t>(text[pos + j]), static_cast<uint8_t>(text[pos + j - 1])) ==
               static_cast<uint8_t>(n.folded[j])) {
      ++j;
    }
    if (j == n.folded.size()) best = {n.kind, n.month, j};
  }
  return best;
}

}  // namespace orv::convert
