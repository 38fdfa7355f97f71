#include "settings/settings_store.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <sstream>

namespace orv::settings {
namespace {

// Each test gets a store of its own in a temporary folder: the user's settings are never touched.
class SettingsStoreTest : public ::testing::Test {
 protected:
  QTemporaryDir dir_;
  SettingsStore store_{std::filesystem::path(dir_.path().toStdString())};

  std::string FileText() {
    std::ifstream in(store_.FileFor(kAppKey));
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
};

TEST_F(SettingsStoreTest, MissingKeysYieldTheDefaultAsText) {
  EXPECT_EQ(store_.ReadSetting("Brennick", "Orvandel", "Option", "1"), "1");
  EXPECT_EQ(store_.Read("Skip First Row", "True"), "True");
  EXPECT_EQ(store_.ReadNumber("Type", 1), 1);
  EXPECT_FALSE(std::filesystem::exists(store_.FileFor(kAppKey))) << "reading creates nothing";
}

TEST_F(SettingsStoreTest, WritesRoundTripAndReplaceEarlierValues) {
  store_.Write("Combo4", "/");
  store_.Write("Skip First Row", "False");
  store_.Write("Combo2", "Space");
  store_.Write("Combo2", ",");
  store_.Write("Extension", "xl* ; \"quoted\" = value");

  SettingsStore again{store_.FileFor(kAppKey).parent_path()};  // as after a restart
  EXPECT_EQ(again.Read("Combo4", "-"), "/");
  EXPECT_EQ(again.Read("Skip First Row", "True"), "False");
  EXPECT_EQ(again.Read("Combo2", "-"), ",");
  EXPECT_EQ(again.Read("Extension", ""), "xl* ; \"quoted\" = value");
}

TEST_F(SettingsStoreTest, KeepsTheThreeLevelNaming) {
  store_.Write("Type", "2");
  EXPECT_EQ(store_.FileFor(kAppKey).filename(), "Brennick.ini");
  const std::string text = FileText();
  EXPECT_NE(text.find("[Orvandel]"), std::string::npos) << text;
  EXPECT_NE(text.find("Type=2"), std::string::npos) << text;
  // Another application key or section is another place.
  EXPECT_EQ(store_.ReadSetting("Brennick", "Other", "Type", "1"), "1");
  EXPECT_EQ(store_.ReadSetting("Someone", "Orvandel", "Type", "1"), "1");
}

TEST_F(SettingsStoreTest, NumbersReadAsTheStoredWholeNumber) {
  store_.Write("Type", "02");
  EXPECT_EQ(store_.ReadNumber("Type", 1), 2);
  store_.Write("Type", "7");
  EXPECT_EQ(store_.ReadNumber("Type", 1), 7) << "out-of-range numbers are the caller's to judge";
  store_.Write("Type", "three");
  EXPECT_EQ(store_.ReadNumber("Type", 1), 1);
  store_.Write("Type", "");
  EXPECT_EQ(store_.ReadNumber("Type", 1), 1);
}

TEST(ParseSettingNumber, AcceptsWholeNumbersOnly) {
  EXPECT_EQ(ParseSettingNumber("1"), 1);
  EXPECT_EQ(ParseSettingNumber(" 3 "), 3);
  EXPECT_EQ(ParseSettingNumber("2.0"), 2);
  EXPECT_EQ(ParseSettingNumber("-1"), -1);
  EXPECT_EQ(ParseSettingNumber("1.5"), std::nullopt);
  EXPECT_EQ(ParseSettingNumber("0x10"), std::nullopt);
  EXPECT_EQ(ParseSettingNumber("1e3"), std::nullopt);
  EXPECT_EQ(ParseSettingNumber("2abc"), std::nullopt);
  EXPECT_EQ(ParseSettingNumber("99999999999"), std::nullopt);
}

TEST_F(SettingsStoreTest, HandEditedFileIsRead) {
  std::filesystem::create_directories(store_.FileFor(kAppKey).parent_path());
  std::ofstream(store_.FileFor(kAppKey)) << "[Orvandel]\nOption=2\nSkip%20First%20Row=TRUE\n";
  EXPECT_EQ(store_.ReadNumber("Option", 1), 2);
  EXPECT_EQ(store_.Read("Skip First Row", "True"), "TRUE") << "returned as stored; the flag reader compares";
}

}  // namespace
}  // namespace orv::settings
