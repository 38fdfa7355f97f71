#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace orv::convert {

// The ten date parts a date-part picker offers, in their order. They are number-format codes
// and go into the composed format unchanged.
inline constexpr std::array<std::string_view, 10> kDatePartItems = {
    "d", "dd", "ddd", "dddd", "m", "mm", "mmm", "mmmm", "yy", "yyyy"};

// The six separators a separator picker offers, in their order; "Space" stands for one blank.
inline constexpr std::array<std::string_view, 6> kSeparatorItems = {"Space", "-", "/", "|", ".", ","};

// One of the five pickers that stand side by side, left to right.
struct PickerDef {
  std::string_view settingsKey;           // also the picker's control name
  std::span<const std::string_view> items;
  std::string_view defaultValue;
  bool isSeparator;
};

inline constexpr std::array<PickerDef, 5> kPickers = {{
    {"Combo1", kDatePartItems, "dd", false},
    {"Combo2", kSeparatorItems, "-", true},
    {"Combo3", kDatePartItems, "mm", false},
    {"Combo4", kSeparatorItems, "-", true},
    {"Combo5", kDatePartItems, "yyyy", false},
}};

// The five picker values, left to right.
using PickerValues = std::array<std::string, 5>;

// The pickers' defaults: "dd", "-", "mm", "-", "yyyy".
PickerValues DefaultPickerValues();

// The character a separator value contributes: "Space" is one blank, any other value itself.
std::string_view SeparatorText(std::string_view value);

// Joins the five values into one number-format code: separators mapped, date parts as they are,
// nothing quoted or checked; an empty value contributes nothing. Defaults give "dd-mm-yyyy".
std::string ComposeDateFormat(const PickerValues& values);

// The value a picker shows for a stored text: the text when it is one of the picker's items,
// the picker's default otherwise (the store lies outside the program and can be edited).
std::string_view RestorePickerValue(const PickerDef& picker, std::string_view stored);

// The leading apostrophe of text dates: the host shows it as a literal before the date.
inline constexpr std::string_view kTextDatePrefix = "'";

}  // namespace orv::convert
