// The undo journal's settings as the window and the command-line tool read them.

#include "settings/journal_settings.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace orv::settings {
namespace {

TEST(JournalSettings, DefaultsStoredValuesAndTextsThatAreNotNumbers) {
  QTemporaryDir dir;
  SettingsStore store{std::filesystem::path(dir.path().toStdString())};
  JournalChoices c = ReadJournalChoices(store);
  EXPECT_TRUE(c.enabled);
  EXPECT_EQ(c.runs, 20);
  EXPECT_EQ(c.bytes, std::uint64_t{1} << 30);

  store.Write("Undo Journal", "False");
  store.Write("Undo Runs", "5");
  store.Write("Undo Megabytes", "10");
  c = ReadJournalChoices(store);
  EXPECT_FALSE(c.enabled);
  EXPECT_EQ(c.runs, 5);
  EXPECT_EQ(c.bytes, std::uint64_t{10} << 20);

  store.Write("Undo Journal", "True");
  store.Write("Undo Runs", "0");
  store.Write("Undo Megabytes", "lots");
  c = ReadJournalChoices(store);
  EXPECT_TRUE(c.enabled);
  EXPECT_EQ(c.runs, 20) << "keeping no run would make every run impossible to undo";
  EXPECT_EQ(c.bytes, std::uint64_t{1} << 30);
}

TEST(JournalSettings, TheFolderIsInTheUsersDataFolder) {
  QTemporaryDir data;
  qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
  EXPECT_EQ(JournalFolder(),
            std::filesystem::path(data.path().toStdString()) / "Orvandel" / "journal");
}

}  // namespace
}  // namespace orv::settings
