#include "app/main_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "app/quiet_startup.h"
#include "test_application.h"

namespace orv::app {
namespace {

class MainWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::EnsureTestApplication(); }

  QTemporaryDir dir_;
  QTemporaryDir folder_;
  settings::SettingsStore store_{std::filesystem::path(dir_.path().toStdString())};
};

TEST_F(MainWindowTest, FirstStartShowsTheDefaultsAndStoresWhatItShows) {
  MainWindow w(store_, testing::QuietStartup(folder_.path().toStdString()));
  EXPECT_TRUE(w.Option(1)->isChecked());
  EXPECT_TRUE(w.Option(3)->isChecked());
  EXPECT_TRUE(w.Check4()->isChecked());
  EXPECT_EQ(w.PickerValues(), convert::DefaultPickerValues());
  EXPECT_EQ(w.ListView1()->headerItem()->text(0), "Excel File(s)");
  EXPECT_EQ(w.ListView1()->topLevelItemCount(), 0);
  EXPECT_EQ(w.Combo(0)->count(), 10);
  EXPECT_EQ(w.Combo(1)->itemText(0), "Space");
  // Start-up writes back what it turned on; the store then holds what the window shows.
  EXPECT_EQ(store_.Read("Skip First Row", ""), "True");
  EXPECT_EQ(store_.Read("Combo2", ""), "-");
}

TEST_F(MainWindowTest, RestoresStoredChoicesWithTheirFallbacks) {
  store_.Write("Option", "5");
  store_.Write("Type", "7");
  store_.Write("Skip First Row", "true");
  store_.Write("Combo1", "mmmm");
  store_.Write("Combo2", "Space");
  store_.Write("Combo4", "/");
  store_.Write("Combo5", "not an item");
  MainWindow w(store_, testing::QuietStartup(folder_.path().toStdString()));
  EXPECT_TRUE(w.Option(2)->isChecked()) << "any number but 1 turns text dates on";
  EXPECT_TRUE(w.Option(3)->isChecked()) << "an unknown scope leaves Entire workbook on";
  EXPECT_EQ(store_.Read("Type", ""), "7") << "kept until the user picks a scope";
  EXPECT_FALSE(w.Check4()->isChecked()) << "only exactly True ticks the box";
  EXPECT_EQ(w.PickerValues(), (convert::PickerValues{"mmmm", "Space", "mm", "/", "yyyy"}));
  EXPECT_EQ(convert::ComposeDateFormat(w.PickerValues()), "mmmm mm/yyyy");
}

TEST_F(MainWindowTest, EveryChoiceIsWrittenWhenItChanges) {
  MainWindow w(store_, testing::QuietStartup(folder_.path().toStdString()));
  w.Option(4)->click();
  EXPECT_EQ(store_.Read("Type", ""), "2");
  w.Option(2)->click();
  EXPECT_EQ(store_.Read("Option", ""), "2");
  w.Check4()->click();
  EXPECT_EQ(store_.Read("Skip First Row", ""), "False");
  w.Check4()->click();
  EXPECT_EQ(store_.Read("Skip First Row", ""), "True");
  w.Combo(3)->setCurrentText("|");
  EXPECT_EQ(store_.Read("Combo4", ""), "|");

  MainWindow again(store_, testing::QuietStartup(folder_.path().toStdString()));  // a restart
  EXPECT_TRUE(again.Option(4)->isChecked());
  EXPECT_TRUE(again.Option(2)->isChecked());
  EXPECT_EQ(again.Combo(3)->currentText(), "|");
}

}  // namespace
}  // namespace orv::app
