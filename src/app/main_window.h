#pragma once

#include <QMainWindow>

#include <QCursor>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/block_prompt.h"
#include "app/file_dialog.h"
#include "app/folder_commands.h"
#include "app/live_run.h"
#include "app/qt_prompts.h"
#include "app/status_line.h"
#include "app/undo_last_run.h"
#include "batch/builtin_host.h"
#include "convert/conversion_options.h"
#include "convert/date_format.h"
#include "filelist/file_list.h"
#include "settings/settings_store.h"
#include "splash/splash.h"
#include "startup/startup.h"

class QCheckBox;
class QLabel;
class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace orv::app {

// The user's own folder of sample copies: the application's data folder, followed by
// "/Samples" (~/.local/share/Orvandel/Samples).
std::string UserSampleFolder();

// What start-up takes from outside the window; tests replace any of it.
struct Startup {
  // The folder of the optional files: Samples/, Splash/, HAND-M.CUR, x/o.cjs.
  std::string programFolder = startup::ProgramFolder();
  // Where "Load Sample/Example Files" puts the user's copies of the samples it lists.
  std::string sampleCopies = UserSampleFolder();
  startup::RandomSource random = startup::SystemRandom();
  startup::UrlOpener openUrl = startup::DesktopUrlOpener();
  splash::Splash::PauseFunction pause = splash::Pause;
  // The dialog of "Add Excel Files"; Qt's own when none is given.
  std::shared_ptr<OpenFileDialog> fileDialog;
  // The undo journal's folder; the per-user data folder's when empty.
  std::string journalFolder;
  // Makes the host the runs use from the window's host options; the built-in host's when empty.
  std::function<std::unique_ptr<batch::HostProvider>(const host::HostOptions&)> hosts;
};

// The cursor file beside the program.
inline constexpr const char* kHandCursorFile = "HAND-M.CUR";
// The window's mouse pointer value that shows the hand.
inline constexpr int kHandPointer = 99;

// The program's one working window, `Form1`: the file list, the five date-format pickers, the
// output mode, the scope and the command buttons. Every choice is written to the settings
// store the moment it changes and restored at start-up.
class MainWindow final : public QMainWindow, public convert::ConversionOptions {
  Q_OBJECT

 public:
  // Creates the window and runs its start-up, Form_Load; the window is not shown yet.
  explicit MainWindow(settings::SettingsStore& store, Startup startup = {},
                      QWidget* parent = nullptr);
  ~MainWindow() override;

  // The five pickers' current values, left to right.
  convert::PickerValues PickerValues() const;

  // The choices as they stand on the window, read by the batch run while it works.
  convert::OutputMode Output() const override;
  convert::PickerValues Pickers() const override { return PickerValues(); }
  convert::Scope ApplyTo() const override;
  bool SkipFirstRow() const override;

  // The window's mouse pointer: 0 arrow, 11 hourglass, 99 the hand (an arrow without a
  // cursor file).
  int MousePointer() const { return pointer_.Value(); }
  // The hand cursor loaded from the cursor file beside the program, if any.
  const std::optional<QCursor>& MouseIcon() const { return pointer_.Hand(); }
  // The splash screen, loaded by start-up and kept, hidden, for the program's life.
  splash::Splash* SplashWindow() const { return splash_.get(); }
  QLabel* StatusText() const { return statusText_; }

  // The workbook paths of the list.
  const filelist::FileList& Files() const { return files_; }
  // Adds `path` as the last entry of the list and its row.
  void AppendFile(const std::string& path);
  // The host the batch run creates its instances through.
  batch::HostProvider& Hosts() { return *hosts_; }
  batch::Prompts& Prompts() { return prompts_; }
  // The window while a run works.
  LiveRun& Live() { return live_; }
  // "Undo Last Run" and the journal of the window's runs.
  UndoLastRun& Undo() { return undo_; }

  // The command buttons and the list's own commands.
  void PushButton1_Click();
  void PushButton2_Click();
  void PushButton3_Click();
  void PushButton5_Click() { folders_->PushButton5_Click(); }
  void PushButton7_Click();
  void RemoveSelected();
  // The folder scan and the drop on the list.
  FolderCommands& Folders() { return *folders_; }
  // Where "Load Sample/Example Files" looks, instead of the folder beside the program, and
  // where it puts the copies it lists.
  void UseSampleFolder(std::string folder, std::string copies) {
    sampleFolder_ = std::move(folder);
    startup_.sampleCopies = std::move(copies);
  }

  // Controls by their names, for the handlers that read them while they work.
  QTreeWidget* ListView1() const { return listView1_; }
  QComboBox* Combo(int index) const { return combos_.at(static_cast<size_t>(index)); }
  QRadioButton* Option(int number) const;  // Option1 .. Option5
  QCheckBox* Check4() const { return check4_; }
  QPushButton* PushButton(int number) const;  // 1, 2, 3, 5, 7

 private:
  // The start-up sequence, in its order.
  void Form_Load();
  // Ends the program, whatever other window of it is still loaded.
  void Form_Unload();
  void closeEvent(QCloseEvent* event) override;
  void BuildControls();
  void WatchPointer();
  void ConnectSettingsHandlers();
  void RestoreChoices();
  void FillFormatPickers();
  // The folder of sample workbooks beside the program.
  std::string SampleFolder() const;
  bool eventFilter(QObject* watched, QEvent* event) override;

  settings::SettingsStore& store_;
  Startup startup_;
  filelist::FileList files_;
  QtPrompts prompts_{this};
  WindowPointer pointer_{this};
  std::unique_ptr<FolderCommands> folders_;
  std::string sampleFolder_;
  std::unique_ptr<splash::Splash> splash_;
  BlockPrompt blockPrompt_{this};
  UndoLastRun undo_;  // before hosts_: their instances journal their saves in it
  LiveRun live_{this};  // before hosts_: their instances tick it
  std::unique_ptr<batch::HostProvider> hosts_;
  QTreeWidget* listView1_ = nullptr;
  std::array<QComboBox*, 5> combos_{};
  std::array<QRadioButton*, 5> options_{};
  QCheckBox* check4_ = nullptr;
  QLabel* statusText_ = nullptr;
  std::unique_ptr<StatusLine> statusLine_;
  std::shared_ptr<OpenFileDialog> dialog_;
  QPushButton* pushButton1_ = nullptr;
  QPushButton* pushButton2_ = nullptr;
  QPushButton* pushButton3_ = nullptr;
  QPushButton* pushButton5_ = nullptr;
  QPushButton* pushButton7_ = nullptr;
};

}  // namespace orv::app
