#include "app/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QDesktopServices>
#include <QUrl>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTreeWidget>

#include <filesystem>
#include <vector>

#include "app/artwork.h"
#include "app/skin.h"
#include "batch/batch_run.h"
#include "batch/host_checks.h"
#include "batch/step_runner.h"
#include "filelist/folder_walk.h"
#include "filelist/sample_copies.h"
#include "numfmt/locale.h"
#include "settings/journal_settings.h"

namespace orv::app {
namespace {

// The window is laid out in twips, 15 to a pixel at 96 dots per inch.
QRect Twips(int left, int top, int width, int height) {
  return QRect(left / 15, top / 15, width / 15, height / 15);
}

constexpr char kSeparator = '/';

QString Q(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The status line under the buttons, below the designed client area.
constexpr int kStatusHeight = 300;

// The window's choices as they stood when a run started. The conversion asks for the output
// mode and the pickers at every date cell; the controls cannot change during a run (its input is
// held back), so the answers are copied once instead of read from five pickers each time.
class ChoicesAtStart final : public convert::ConversionOptions {
 public:
  explicit ChoicesAtStart(const convert::ConversionOptions& window)
      : output_(window.Output()),
        pickers_(window.Pickers()),
        scope_(window.ApplyTo()),
        skipFirstRow_(window.SkipFirstRow()) {}
  convert::OutputMode Output() const override { return output_; }
  convert::PickerValues Pickers() const override { return pickers_; }
  convert::Scope ApplyTo() const override { return scope_; }
  bool SkipFirstRow() const override { return skipFirstRow_; }

 private:
  convert::OutputMode output_;
  convert::PickerValues pickers_;
  convert::Scope scope_;
  bool skipFirstRow_;
};

QIcon ProgramIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128}) icon.addPixmap(QPixmap::fromImage(DrawIcon(size)));
  return icon;
}

}  // namespace

MainWindow::MainWindow(settings::SettingsStore& store, Startup startup, QWidget* parent)
    : QMainWindow(parent),
      store_(store),
      startup_(std::move(startup)),
      undo_(store, startup_.journalFolder.empty() ? settings::JournalFolder()
                                                  : std::filesystem::path(startup_.journalFolder)),
      hosts_([this, &store]() -> std::unique_ptr<batch::HostProvider> {
        host::HostOptions options{numfmt::Locale::FromSystem(), &blockPrompt_};
        options.officeTimeoutSeconds = settings::OfficeTimeoutSeconds(store);
        options.journal = &undo_.Journal();
        options.progress = &live_;
        if (startup_.hosts) return startup_.hosts(options);
        return std::make_unique<batch::BuiltinHostProvider>(options);
      }()) {
  dialog_ = startup_.fileDialog ? startup_.fileDialog : std::make_shared<QtOpenFileDialog>(this);
  BuildControls();
  undo_.Install(*this, prompts_);
  // The handlers are connected before start-up restores the choices, so that a restored choice
  // that changes a control writes the same choice back.
  ConnectSettingsHandlers();
  Form_Load();
}

MainWindow::~MainWindow() = default;

void MainWindow::Form_Load() {
  const std::string& folder = startup_.programFolder;
  startup::CentreOnScreen(*this);
  ApplySkin(*this, folder);
  // A cursor file that cannot be read as a cursor leaves the hand an arrow.
  const std::string cursorPath = folder + "/" + kHandCursorFile;
  if (startup::FileExists(cursorPath)) pointer_.SetHand(LoadCursorFile(cursorPath));
  startup::OpenHomePageAtRandom(startup_.random, startup_.openUrl);
  splash_ = std::make_unique<splash::Splash>(store_, folder, startup_.pause);
  splash_->SplashShow();
  setWindowTitle(QStringLiteral("Orvandel"));
  const QIcon icon = ProgramIcon();
  setWindowIcon(icon);
  // Message boxes and dialogs carry it too.
  QApplication::setWindowIcon(icon);
  listView1_->setColumnCount(1);
  listView1_->setHeaderLabels({QStringLiteral("Excel File(s)")});
  listView1_->header()->resizeSection(0, 7000 / 15);
  RestoreChoices();
  FillFormatPickers();
  batch::CheckHostInstalled(*hosts_, prompts_);
}

void MainWindow::Form_Unload() {
  splash_.reset();
  QCoreApplication::quit();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (live_.Running()) {
    // The run asks first; the window closes after the file if it is told to stop.
    event->ignore();
    live_.CloseRequested();
    return;
  }
  event->accept();
  Form_Unload();
}

void MainWindow::BuildControls() {
  auto* central = new QWidget(this);
  setCentralWidget(central);
  // A fixed single border: minimise, no maximise.
  setFixedSize(8040 / 15, (5925 + kStatusHeight) / 15);
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  central->setAutoFillBackground(true);
  QPalette white = central->palette();
  white.setColor(QPalette::Window, Qt::white);
  central->setPalette(white);
  QFont font(QStringLiteral("Arial"), 9);
  font.setBold(true);
  central->setFont(font);

  listView1_ = new QTreeWidget(central);
  listView1_->setObjectName(QStringLiteral("ListView1"));
  listView1_->setGeometry(Twips(120, 120, 7800, 1575));
  // The column comes with start-up; until then the list shows no heading.
  listView1_->setHeaderLabels({QString()});
  listView1_->setRootIsDecorated(false);
  listView1_->setToolTip(QStringLiteral(
      "Drag and drop files here. Double-click item to remove it. Move bar to right and out of "
      "window to reveal full names."));

  QFont buttonFont(QStringLiteral("Arial"));
  buttonFont.setPointSizeF(11.25);
  buttonFont.setBold(true);
  auto button = [&](const char* name, const char* caption, QRect geometry) {
    auto* b = new QPushButton(QString::fromLatin1(caption), central);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(geometry);
    b->setFont(buttonFont);
    return b;
  };
  pushButton1_ = button("PushButton1", "Add Excel Files", Twips(120, 1800, 3840, 400));
  pushButton5_ = button("PushButton5", "Add All Excel Files In Folder", Twips(4080, 1800, 3840, 405));
  pushButton7_ = button("PushButton7", "Clear List", Twips(120, 2310, 3840, 405));
  pushButton3_ = button("PushButton3", "Load Sample/Example Files", Twips(4080, 2310, 3840, 405));

  auto* frame4 = new QGroupBox(QStringLiteral("Convert Dates To"), central);
  frame4->setObjectName(QStringLiteral("Frame4"));
  frame4->setGeometry(Twips(120, 2775, 7800, 870));
  const int comboLeft[5] = {240, 1540, 2840, 4140, 5440};
  for (int i = 0; i < 5; ++i) {
    auto* c = new QComboBox(frame4);
    c->setObjectName(QStringLiteral("Combo%1").arg(i + 1));
    c->setGeometry(Twips(comboLeft[i], 315, 1230, 345));
    combos_[static_cast<size_t>(i)] = c;
  }

  auto* frame1 = new QGroupBox(QStringLiteral("Options"), central);
  frame1->setObjectName(QStringLiteral("Frame1"));
  frame1->setGeometry(Twips(120, 3720, 7800, 735));
  options_[0] = new QRadioButton(QStringLiteral("Create Formatted Dates"), frame1);
  options_[0]->setGeometry(Twips(240, 300, 2325, 255));
  options_[1] = new QRadioButton(QStringLiteral("Create Text Dates"), frame1);
  options_[1]->setGeometry(Twips(2760, 300, 1965, 255));
  check4_ = new QCheckBox(QStringLiteral("Skip First Row"), frame1);
  check4_->setObjectName(QStringLiteral("Check4"));
  check4_->setGeometry(Twips(4800, 300, 1680, 255));

  auto* frame2 = new QGroupBox(QStringLiteral("Apply Changes To"), central);
  frame2->setObjectName(QStringLiteral("Frame2"));
  frame2->setGeometry(Twips(120, 4560, 7800, 735));
  options_[2] = new QRadioButton(QStringLiteral("Entire workbook"), frame2);
  options_[2]->setGeometry(Twips(240, 300, 1860, 255));
  options_[3] = new QRadioButton(QStringLiteral("Active sheet"), frame2);
  options_[3]->setGeometry(Twips(2160, 300, 1545, 255));
  options_[4] = new QRadioButton(QStringLiteral("Block of specific cells"), frame2);
  options_[4]->setGeometry(Twips(3840, 300, 2175, 255));
  for (int i = 0; i < 5; ++i) {
    options_[static_cast<size_t>(i)]->setObjectName(QStringLiteral("Option%1").arg(i + 1));
  }
  // Where the designed font is missing, a wider stand-in must not clip a caption.
  for (QWidget* w : {static_cast<QWidget*>(options_[0]), static_cast<QWidget*>(options_[1]),
                     static_cast<QWidget*>(check4_), static_cast<QWidget*>(options_[2]),
                     static_cast<QWidget*>(options_[3]), static_cast<QWidget*>(options_[4])}) {
    if (w->sizeHint().width() > w->width()) w->resize(w->sizeHint().width(), w->height());
  }
  // The design state: formatted dates, entire workbook.
  options_[0]->setChecked(true);
  options_[2]->setChecked(true);

  pushButton2_ = button("PushButton2", "Start Changing", Twips(120, 5415, 7800, 405));
  statusText_ = new QLabel(central);
  statusText_->setObjectName(QStringLiteral("StatusText"));
  statusText_->setGeometry(Twips(120, 5880, 7800, kStatusHeight - 15));
  statusLine_ = std::make_unique<StatusLine>(statusText_);
  live_.ShowOn(statusLine_.get());
  ApplyDesignLook(*this);
  WatchPointer();

  connect(pushButton1_, &QPushButton::clicked, this, &MainWindow::PushButton1_Click);
  connect(pushButton2_, &QPushButton::clicked, this, &MainWindow::PushButton2_Click);
  connect(pushButton3_, &QPushButton::clicked, this, &MainWindow::PushButton3_Click);
  connect(pushButton7_, &QPushButton::clicked, this, &MainWindow::PushButton7_Click);
  folders_ = std::make_unique<FolderCommands>(
      this, listView1_,
      QList<QWidget*>{pushButton1_, pushButton2_, pushButton3_, pushButton5_, pushButton7_},
      store_, prompts_, pointer_, [this](const std::string& path) { AppendFile(path); });
  connect(pushButton5_, &QPushButton::clicked, this, &MainWindow::PushButton5_Click);
  connect(listView1_, &QTreeWidget::itemDoubleClicked, this, &MainWindow::RemoveSelected);
  listView1_->installEventFilter(this);

  // Keyboard order as designed.
  const QList<QWidget*> tabOrder = {listView1_, pushButton2_, pushButton7_, pushButton5_,
                                    pushButton1_, options_[4], options_[3], options_[2],
                                    combos_[4], combos_[3], combos_[2], combos_[1], combos_[0],
                                    check4_, pushButton3_};
  for (int i = 1; i < tabOrder.size(); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

void MainWindow::ConnectSettingsHandlers() {
  const char* optionValue[5] = {"1", "2", "1", "2", "3"};
  for (size_t i = 0; i < 5; ++i) {
    const std::string key = i < 2 ? "Option" : "Type";
    const std::string value = optionValue[i];
    connect(options_[i], &QRadioButton::toggled, this, [this, key, value](bool on) {
      if (on) store_.Write(key, value);
    });
  }
  connect(check4_, &QCheckBox::toggled, this, [this](bool on) {
    store_.Write("Skip First Row", on ? "True" : "False");
  });
}

void MainWindow::RestoreChoices() {
  if (store_.ReadNumber("Option", 1) == 1) {
    options_[0]->setChecked(true);
  } else {
    options_[1]->setChecked(true);
  }
  switch (store_.ReadNumber("Type", 1)) {
    case 1: options_[2]->setChecked(true); break;
    case 2: options_[3]->setChecked(true); break;
    case 3: options_[4]->setChecked(true); break;
    default: break;  // the design state stays: "Entire workbook"
  }
  check4_->setChecked(store_.Read("Skip First Row", "True") == "True");
}

void MainWindow::FillFormatPickers() {
  for (size_t i = 0; i < combos_.size(); ++i) {
    for (std::string_view item : convert::kPickers[i].items) combos_[i]->addItem(Q(item));
  }
  for (size_t i = 0; i < combos_.size(); ++i) {
    const auto& picker = convert::kPickers[i];
    const std::string key(picker.settingsKey);
    connect(combos_[i], &QComboBox::currentTextChanged, this,
            [this, key](const QString& text) { store_.Write(key, text.toStdString()); });
    const std::string stored = store_.Read(key, picker.defaultValue);
    combos_[i]->setCurrentText(Q(convert::RestorePickerValue(picker, stored)));
  }
}

convert::PickerValues MainWindow::PickerValues() const {
  convert::PickerValues v;
  for (size_t i = 0; i < combos_.size(); ++i) v[i] = combos_[i]->currentText().toStdString();
  return v;
}

convert::OutputMode MainWindow::Output() const {
  if (options_[0]->isChecked()) return convert::OutputMode::Formatted;
  if (options_[1]->isChecked()) return convert::OutputMode::Text;
  return convert::OutputMode::None;
}

convert::Scope MainWindow::ApplyTo() const {
  if (options_[2]->isChecked()) return convert::Scope::Workbook;
  if (options_[3]->isChecked()) return convert::Scope::ActiveSheet;
  if (options_[4]->isChecked()) return convert::Scope::Block;
  return convert::Scope::None;
}

bool MainWindow::SkipFirstRow() const { return check4_->isChecked(); }

void MainWindow::AppendFile(const std::string& path) {
  files_.Append(path);
  auto* row = new QTreeWidgetItem(listView1_);
  row->setText(0, QString::fromStdString(path));
}

void MainWindow::PushButton1_Click() {
  OpenFileDialog& dialog = *dialog_;
  std::vector<std::string> parts;
  size_t first = 0, last = 0, k = 0;
  std::string path;
  using batch::Next;
  batch::RunSteps(
      "PushButton1_Click",
      {
          {100, [&] { dialog.FileName.clear(); }},
          {102, [&] { dialog.Flags = kAddFilesFlags; }},
          {104, [&] { dialog.DialogTitle = "Add File(s) - Hold Ctrl to select multiple files"; }},
          {106, [&] { dialog.Filter = "Excel Files (*.xl*)|*.xl*|"; }},
          {108, [&] { dialog.ShowOpen(); }},
          {110, [&] { return dialog.FileName.empty() ? Next::End() : Next::GoOn(); }},
          {112,
           [&] {
             parts.clear();
             size_t from = 0;
             for (size_t nul; (nul = dialog.FileName.find('\0', from)) != std::string::npos;
                  from = nul + 1) {
               parts.push_back(dialog.FileName.substr(from, nul - from));
             }
             parts.push_back(dialog.FileName.substr(from));
           }},
          {114, [&] { return parts.size() == 1 ? Next::GoOn() : Next::GoTo(120); }},
          {116, [&] { path = parts[0]; }},
          {118, [&] { AppendFile(path); }, Next::End()},
          {120, [&] { return parts.size() > 1 ? Next::GoOn() : Next::End(); }},
          {122, [&] { first = 1; }},
          {124, [&] { last = parts.size() - 1; }},
          {126, [&] { k = first; }},
          {128, [&] { path = parts[0] + kSeparator + parts[k]; }},
          {130,
           [&] {
             // A folder that is the root already ends in the separator: the join doubles it.
             if (!parts[0].empty() && parts[0].back() == kSeparator) path.erase(parts[0].size(), 1);
           }},
          {132, [&] { AppendFile(path); }},
          {134, [&] { return ++k <= last ? Next::GoTo(128) : Next::End(); }},
      },
      prompts_);
}

void MainWindow::PushButton2_Click() {
  live_.Run([this] {
    const ChoicesAtStart choices(*this);
    batch::BatchRun(files_, choices, *hosts_, prompts_, pointer_, &live_)
        .WithJournal(&undo_.ForRun())
        .Run();
  });
  if (live_.CloseAfterRun()) close();
}

std::string UserSampleFolder() {
  // Without a home the platform names no data folder; the copies then have nowhere to go.
  const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  return data.isEmpty() ? std::string() : data.toStdString() + "/Samples";
}

std::string MainWindow::SampleFolder() const {
  if (!sampleFolder_.empty()) return sampleFolder_;
  return startup_.programFolder + "/Samples";
}

void MainWindow::PushButton3_Click() {
  std::vector<std::string> names;
  size_t position = 0;
  const std::string folder = SampleFolder();
  const std::string& copies = startup_.sampleCopies;
  using batch::Next;
  batch::RunSteps(
      "PushButton3_Click",
      {
          {100,
           [&] {
             // Every file of the folder, hidden ones too; a missing folder lists nothing.
             names = filelist::ListFolderFiles(folder, "*.*");
           }},
          {102, [&] { return position < names.size() ? Next::GoOn() : Next::GoTo(106); }},
          {104,
           [&] {
             // The list gets the user's copy, fresh from the installed sample.
             AppendFile(filelist::RefreshSampleCopy(folder, copies, names[position++]));
           },
           Next::GoTo(102)},
          {106,
           [&] {
             const auto answer = prompts_.Message(
                 "Would you like this software to open the folder where these sample files are "
                 "stored (so that you can view them before working with them)?",
                 batch::Buttons::YesNo, batch::Icon::None, batch::kAppTitle);
             return answer == batch::Answer::Yes ? Next::GoOn() : Next::End();
           }},
          {108,
           [&] {
             // The program shows nothing of its own when the folder cannot be opened.
             QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(copies)));
           }},
      },
      prompts_);
}

void MainWindow::PushButton7_Click() {
  batch::RunSteps("PushButton7_Click",
                  {{100,
                    [&] {
                      files_.Clear();
                      listView1_->clear();
                    }}},
                  prompts_);
}

void MainWindow::RemoveSelected() {
  QTreeWidgetItem* selected = listView1_->currentItem();
  if (selected == nullptr || !selected->isSelected()) return;
  const int position = listView1_->indexOfTopLevelItem(selected) + 1;
  files_.RemoveAt(position);
  delete selected;
}

void MainWindow::WatchPointer() {
  // Moves reach these without a button held; the option buttons, check box and pickers are
  // left out, so the cursor stays as it was over them.
  QWidget* central = centralWidget();
  central->setMouseTracking(true);
  central->installEventFilter(this);
  for (QWidget* w : central->findChildren<QWidget*>()) {
    if (qobject_cast<QGroupBox*>(w) || qobject_cast<QPushButton*>(w)) {
      w->setMouseTracking(true);
      w->installEventFilter(this);
    }
  }
  listView1_->viewport()->setMouseTracking(true);
  listView1_->viewport()->installEventFilter(this);
  listView1_->header()->setMouseTracking(true);
  listView1_->header()->installEventFilter(this);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // A move a control ignores travels on to its parent; only the widget under the mouse counts.
  const bool onItself =
      event->type() == QEvent::Enter ||
      (event->type() == QEvent::MouseMove &&
       static_cast<QWidget*>(watched)->childAt(
           static_cast<QMouseEvent*>(event)->position().toPoint()) == nullptr);
  if (onItself && pointer_.Value() != batch::kHourglassPointer) {
    if (qobject_cast<QPushButton*>(watched) != nullptr) {
      pointer_.Set(kHandPointer);
    } else if (watched == centralWidget() || qobject_cast<QGroupBox*>(watched) != nullptr ||
               watched == listView1_->viewport() || watched == listView1_->header()) {
      pointer_.Set(batch::kDefaultPointer);
    }
  }
  // Only the key code counts: Delete removes the selected entry with Shift or Ctrl held too.
  if (watched == listView1_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    RemoveSelected();
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

QRadioButton* MainWindow::Option(int number) const {
  return options_.at(static_cast<size_t>(number - 1));
}

QPushButton* MainWindow::PushButton(int number) const {
  switch (number) {
    case 1: return pushButton1_;
    case 2: return pushButton2_;
    case 3: return pushButton3_;
    case 5: return pushButton5_;
    case 7: return pushButton7_;
    default: return nullptr;
  }
}

}  // namespace orv::app
