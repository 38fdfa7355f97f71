#pragma once

// Where the undo journal lives and how much of it is kept, as the window and the command-line
// tool both read them.

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "settings/settings_store.h"

namespace orv::settings {

// "True" (the default) keeps the journal; any other text turns it off.
inline constexpr std::string_view kJournalKey = "Undo Journal";
// The newest runs kept (default 20) ...
inline constexpr std::string_view kJournalRunsKey = "Undo Runs";
// ... and together no more than this many MiB (default 1024), whichever is reached first.
inline constexpr std::string_view kJournalMegabytesKey = "Undo Megabytes";

struct JournalChoices {
  bool enabled = true;
  int runs = 20;
  std::uint64_t bytes = std::uint64_t{1} << 30;
};

// The stored choices; a number that is not a whole number of at least 1 gives the default.
JournalChoices ReadJournalChoices(const SettingsStore& store);

// The journal folder in the per-user data folder of the program (AppDataLocation, under the
// program's name "Orvandel"): "journal" there.
std::filesystem::path JournalFolder();

}  // namespace orv::settings
