#include "app/main_window.h"

#include <QCheckBox>
#include <QCoreApplication>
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
#include <QTreeWidget>

#include <filesystem>
#include <vector>

#include "batch/batch_run.h"
#include "batch/step_runner.h"
#include "filelist/folder_walk.h"
#include "numfmt/locale.h"

namespace orv::app {
namespace {

// The window is laid out in twips, 15 to a pixel at 96 dots per inch.
QRect Twips(int left, int top, int width, int height) {
  return QRect(left / 15, top / 15, width / 15, height / 15);
}

QString Q(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

MainWindow::MainWindow(settings::SettingsStore& store, QWidget* parent)
    : QMainWindow(parent),
      store_(store),
      hosts_(host::HostOptions{numfmt::Locale::FromSystem(), &blockPrompt_}) {
  BuildControls();
  setWindowTitle(QStringLiteral("Orvandel"));
  // Steps 8 to 11 of the start-up: the handlers are connected first, so that a restored
  // choice that changes a control writes the same choice back.
  ConnectSettingsHandlers();
  RestoreChoices();
  FillFormatPickers();
}

void MainWindow::BuildControls() {
  auto* central = new QWidget(this);
  setCentralWidget(central);
  // A fixed single border: minimise, no maximise.
  setFixedSize(8040 / 15, 5925 / 15);
  setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowMinimizeButtonHint) &
                 ~Qt::WindowMaximizeButtonHint);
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
  listView1_->setColumnCount(1);
  listView1_->setHeaderLabels({QStringLiteral("Excel File(s)")});
  listView1_->header()->resizeSection(0, 7000 / 15);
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
    b->setCursor(Qt::PointingHandCursor);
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
  const QStringList chosen = QFileDialog::getOpenFileNames(
      this, QStringLiteral("Add File(s) - Hold Ctrl to select multiple files"), QString(),
      QStringLiteral("Excel Files (*.xl*)"));
  for (const QString& path : chosen) AppendFile(QDir::toNativeSeparators(path).toStdString());
}

void MainWindow::PushButton2_Click() {
  batch::BatchRun(files_, *this, hosts_, prompts_, pointer_).Run();
}

std::string MainWindow::SampleFolder() const {
  if (!sampleFolder_.empty()) return sampleFolder_;
  const QString app = QCoreApplication::applicationDirPath();
  return QDir::toNativeSeparators(app + QStringLiteral("/Samples")).toStdString();
}

void MainWindow::PushButton3_Click() {
  std::vector<std::string> names;
  size_t position = 0;
  const std::string folder = SampleFolder();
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
             AppendFile(filelist::JoinFolderName(folder, names[position++]));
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
             QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder)));
           }},
      },
      prompts_);
}

void MainWindow::PushButton7_Click() {
  files_.Clear();
  listView1_->clear();
}

void MainWindow::RemoveSelected() {
  QTreeWidgetItem* selected = listView1_->currentItem();
  if (selected == nullptr || !selected->isSelected()) return;
  const int position = listView1_->indexOfTopLevelItem(selected) + 1;
  files_.RemoveAt(position);
  delete selected;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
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
