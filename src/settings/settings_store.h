#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orv::settings {

// The three-level naming of every setting: application key, section, key.
inline constexpr std::string_view kAppKey = "Brennick";
inline constexpr std::string_view kSection = "Orvandel";

// Per-user string settings, one INI file per application key ("Brennick.ini" in the user's
// configuration folder), one [section] per section. Every write reaches the file at once.
class SettingsStore {
 public:
  // The store of the user who runs the program.
  SettingsStore();
  // A store kept in the given folder instead (tests, portable use).
  explicit SettingsStore(std::filesystem::path folder);

  // The stored value, or `fallback` when the key does not exist.
  std::string ReadSetting(std::string_view appKey, std::string_view section, std::string_view key,
                          std::string_view fallback) const;
  // Stores `value`, creating the section and key when missing and replacing an earlier value.
  void WriteSetting(std::string_view appKey, std::string_view section, std::string_view key,
                    std::string_view value);

  // Shorthands for the program's own application key and section.
  std::string Read(std::string_view key, std::string_view fallback) const;
  void Write(std::string_view key, std::string_view value);
  // A setting read as a whole number ("02" is 2); a value that is not one yields `fallback`.
  int ReadNumber(std::string_view key, int fallback) const;

  // The file that holds the settings of `appKey`.
  std::filesystem::path FileFor(std::string_view appKey) const;

 private:
  std::filesystem::path folder_;
};

// The whole number a stored text stands for: surrounding blanks allowed, "02" is 2, "2.0" is 2;
// nothing for text that is not a whole number.
std::optional<int> ParseSettingNumber(std::string_view text);

// Seconds one call into LibreOffice may take before its office is taken for hung and killed
// (key "Office Timeout"; default 60, also for a value that is no positive number).
inline constexpr std::string_view kOfficeTimeoutKey = "Office Timeout";
int OfficeTimeoutSeconds(const SettingsStore& store);

}  // namespace orv::settings
