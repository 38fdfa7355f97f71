#pragma once

#include <QMainWindow>

#include <array>

#include "convert/date_format.h"
#include "settings/settings_store.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace orv::app {

// The program's one working window, `Form1`: the file list, the five date-format pickers, the
// output mode, the scope and the command buttons. Every choice is written to the settings
// store the moment it changes and restored at start-up.
class MainWindow final : public QMainWindow {
  Q_OBJECT

 public:
  explicit MainWindow(settings::SettingsStore& store, QWidget* parent = nullptr);

  // The five pickers' current values, left to right.
  convert::PickerValues PickerValues() const;

  // Controls by their names, for the handlers that read them while they work.
  QTreeWidget* ListView1() const { return listView1_; }
  QComboBox* Combo(int index) const { return combos_.at(static_cast<size_t>(index)); }
  QRadioButton* Option(int number) const;  // Option1 .. Option5
  QCheckBox* Check4() const { return check4_; }
  QPushButton* PushButton(int number) const;  // 1, 2, 3, 5, 7

 private:
  void BuildControls();
  void ConnectSettingsHandlers();
  void RestoreChoices();
  void FillFormatPickers();

  settings::SettingsStore& store_;
  QTreeWidget* listView1_ = nullptr;
  std::array<QComboBox*, 5> combos_{};
  std::array<QRadioButton*, 5> options_{};
  QCheckBox* check4_ = nullptr;
  QPushButton* pushButton1_ = nullptr;
  QPushButton* pushButton2_ = nullptr;
  QPushButton* pushButton3_ = nullptr;
  QPushButton* pushButton5_ = nullptr;
  QPushButton* pushButton7_ = nullptr;
};

}  // namespace orv::app
