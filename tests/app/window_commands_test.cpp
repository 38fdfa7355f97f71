// The window's commands driven through its own controls: "Add Excel Files" with Qt's dialog,
// "Clear List", the cursor over the controls and during a run, the status line, Skip First Row
// and the message boxes' width.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEnterEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "app/artwork.h"
#include "app/quiet_startup.h"
#include "app/status_line.h"
#include "host/object_model.h"
#include "test_application.h"

namespace orv::app {
namespace {

namespace fs = std::filesystem;

// Returns what it is told to and records what the handler set.
class ScriptedDialog : public OpenFileDialog {
 public:
  void ShowOpen() override {
    ++shown;
    seen = DialogTitle + " | " + Filter + " | " + std::to_string(Flags);
    if (fail) throw std::runtime_error("Dialog failed");
    FileName = answer;
  }
  std::string answer;
  bool fail = false;
  int shown = 0;
  std::string seen;
};

std::vector<std::string> Rows(const MainWindow& w) {
  std::vector<std::string> rows;
  for (int i = 0; i < w.ListView1()->topLevelItemCount(); ++i)
    rows.push_back(w.ListView1()->topLevelItem(i)->text(0).toStdString());
  return rows;
}

void Hover(QWidget* w) {
  QEnterEvent enter(QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), w->mapToGlobal(QPointF(2, 2)));
  QApplication::sendEvent(w, &enter);
  QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), w->mapToGlobal(QPointF(3, 3)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &move);
}

class WindowCommandsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::EnsureTestApplication(); }

  std::unique_ptr<MainWindow> Window(std::shared_ptr<OpenFileDialog> dialog = nullptr) {
    Startup startup = testing::QuietStartup(folder_.path().toStdString());
    startup.fileDialog = std::move(dialog);
    return std::make_unique<MainWindow>(store_, std::move(startup));
  }
  std::string Touch(const std::string& name) {
    const std::string path = files_.path().toStdString() + "/" + name;
    std::ofstream(path) << "x";
    return path;
  }
  // Runs `act` on the next modal window the handler opens.
  template <class F>
  void OnModal(F act) {
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        timer->stop();
        timer->deleteLater();
        act(modal);
      }
    });
    timer->start(10);
  }

  QTemporaryDir config_;
  QTemporaryDir folder_;
  QTemporaryDir files_;
  settings::SettingsStore store_{fs::path(config_.path().toStdString())};
};

TEST_F(WindowCommandsTest, QtsOwnDialogAddsOneFileOrSeveralInTheDialogsOrder) {
  auto w = Window();
  const std::string a = Touch("a.xlsx"), b = Touch("b.xlsm");
  Touch("notes.txt");
  QString title;
  QStringList filters;
  bool native = true;
  OnModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    title = dialog->windowTitle();
    filters = dialog->nameFilters();
    native = !dialog->testOption(QFileDialog::DontUseNativeDialog);
    dialog->setDirectory(files_.path());
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText("\"b.xlsm\" \"a.xlsx\"");
    QMetaObject::invokeMethod(dialog, "accept");
  });
  w->PushButton(1)->click();
  EXPECT_EQ(title, "Add File(s) - Hold Ctrl to select multiple files");
  EXPECT_EQ(filters, QStringList{"Excel Files (*.xl*)"});
  EXPECT_FALSE(native);
  EXPECT_EQ(Rows(*w), (std::vector<std::string>{b, a}));

  OnModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    dialog->setDirectory(files_.path());
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText("a.xlsx");
    QMetaObject::invokeMethod(dialog, "accept");
  });
  w->PushButton(1)->click();
  EXPECT_EQ(Rows(*w), (std::vector<std::string>{b, a, a})) << "duplicates are entries too";

  OnModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
  w->PushButton(1)->click();
  EXPECT_EQ(w->Files().Count(), 3) << "a cancelled dialog adds nothing";

  w->PushButton(7)->click();
  EXPECT_EQ(w->Files().Count(), 0);
  EXPECT_EQ(w->ListView1()->topLevelItemCount(), 0);
}

TEST_F(WindowCommandsTest, FilesOfTheRootFolderGetOneSeparator) {
  EXPECT_EQ(DialogResultText({"/a.xlsx", "/b.xlsx"}), std::string("/\0a.xlsx\0b.xlsx", 15));
  EXPECT_EQ(DialogResultText({"/a.xlsx"}), "/a.xlsx");
  EXPECT_EQ(DialogResultText({}), "");

  auto dialog = std::make_shared<ScriptedDialog>();
  auto w = Window(dialog);
  dialog->answer = std::string("/\0a.xlsx\0b.xlsx", 15);
  w->PushButton(1)->click();
  dialog->answer = std::string("/srv/books\0c.xltx", 17);
  w->PushButton(1)->click();
  EXPECT_EQ(Rows(*w), (std::vector<std::string>{"/a.xlsx", "/b.xlsx", "/srv/books/c.xltx"}));
  EXPECT_EQ(dialog->seen,
            "Add File(s) - Hold Ctrl to select multiple files | Excel Files (*.xl*)|*.xl*| | " +
                std::to_string(0x280201));
}

TEST_F(WindowCommandsTest, AFailingDialogIsReportedAtItsLineAndAddsNothing) {
  auto dialog = std::make_shared<ScriptedDialog>();
  dialog->fail = true;
  dialog->answer = "/never.xlsx";
  auto w = Window(dialog);
  std::string report;
  OnModal([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    report = box->windowTitle().toStdString() + ": " + box->text().toStdString();
    box->accept();
  });
  w->PushButton(1)->click();
  EXPECT_EQ(report,
            "Application Error: Dialog failed\r\nin Orvandel11/7/2013.Form1.PushButton1_Click at "
            "line 108\r\rPlease email screenshot of this message to support@orvandel.example");
  EXPECT_EQ(w->Files().Count(), 0);
}

TEST_F(WindowCommandsTest, PointerFollowsTheMouseAndStaysBusyDuringARun) {
  ASSERT_TRUE(WriteCursorFile(folder_.path().toStdString() + "/HAND-M.CUR", DrawHandCursor()));
  auto w = Window();
  w->show();
  ASSERT_TRUE(w->MouseIcon().has_value());
  EXPECT_EQ(w->MousePointer(), 0);
  Hover(w->PushButton(5));
  EXPECT_EQ(w->MousePointer(), 99);
  EXPECT_EQ(w->cursor().shape(), Qt::BitmapCursor) << "the hand from the file";
  Hover(w->Option(2));  // no handler: the hand stays
  EXPECT_EQ(w->MousePointer(), 99);
  Hover(w->findChild<QGroupBox*>(QStringLiteral("Frame1")));
  EXPECT_EQ(w->MousePointer(), 0);
  EXPECT_EQ(w->cursor().shape(), Qt::ArrowCursor);
  Hover(w->PushButton(2));
  Hover(w->ListView1()->viewport());
  EXPECT_EQ(w->MousePointer(), 0);

  // A run on a real workbook: at "Done." the run is still busy, and a move over a button does
  // not bring the hand.
  const std::string book = files_.path().toStdString() + "/book.xlsx";
  fs::copy_file(fs::path(ORV_FIXTURES_DIR) / "regular/opx-formats.xlsx", book);
  w->AppendFile(book);
  std::vector<int> seen;
  OnModal([&](QWidget* modal) {
    seen.push_back(w->MousePointer());
    Hover(w->PushButton(1));
    seen.push_back(w->MousePointer());
    seen.push_back(QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : -1);
    qobject_cast<QMessageBox*>(modal)->accept();
  });
  w->PushButton(2)->click();
  // The box itself shows the arrow: the program waits for an answer.
  EXPECT_EQ(seen, (std::vector<int>{11, 11, Qt::ArrowCursor}));
  EXPECT_EQ(w->MousePointer(), 0);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(WindowCommandsTest, WithoutACursorFileTheHandIsTheArrow) {
  auto w = Window();
  w->show();
  EXPECT_FALSE(w->MouseIcon().has_value());
  Hover(w->PushButton(3));
  EXPECT_EQ(w->MousePointer(), 99);
  EXPECT_EQ(w->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(WindowCommandsTest, SkipFirstRowAndTheStatusLineOfARun) {
  // "Active" holds a date in B1, its first row, and a date typed as text in A2 (its format
  // changes, its text cannot).
  auto convert = [&](bool skip) {
    const std::string book =
        files_.path().toStdString() + (skip ? "/skip.xlsx" : "/all.xlsx");
    fs::copy_file(fs::path(ORV_FIXTURES_DIR) / "regular/opx-sheets.xlsx", book);
    auto w = Window();
    if (w->Check4()->isChecked() != skip) w->Check4()->click();
    w->Option(4)->click();  // active sheet
    w->AppendFile(book);
    std::string during;
    OnModal([&](QWidget* modal) {
      during = w->StatusText()->text().toStdString();
      qobject_cast<QMessageBox*>(modal)->accept();
    });
    w->PushButton(2)->click();
    auto app = host::CreateBuiltinApplication();
    host::Workbook& wb = app->Workbooks().Open(book);
    host::Worksheet& active = wb.ActiveSheet();
    std::vector<std::string> result{during, active.CellText(1, 2), active.CellText(2, 1)};
    app->Quit();
    return result;
  };
  EXPECT_EQ(convert(true), (std::vector<std::string>{"1 date cell given the new format in 1 file.",
                                                     "March 15, 2023", "15-Mar-2023"}));
  EXPECT_EQ(convert(false), (std::vector<std::string>{"2 date cells given the new format in 1 file.",
                                                      "15-03-2023", "15-Mar-2023"}));
}

TEST_F(WindowCommandsTest, TheStatusLineCountsTheFilesThatFailed) {
  const std::string good = files_.path().toStdString() + "/good.xlsx";
  fs::copy_file(fs::path(ORV_FIXTURES_DIR) / "regular/opx-sheets.xlsx", good);
  const std::string broken = files_.path().toStdString() + "/broken.xlsx";
  std::ofstream(broken) << "not a workbook";
  auto w = Window();
  w->Option(4)->click();  // active sheet
  for (const std::string& file : {broken, good, files_.path().toStdString() + "/gone.xlsx"})
    w->AppendFile(file);
  std::vector<std::string> shown;
  testing::AnswerMessageBoxes(*w, shown, false);
  w->PushButton(2)->click();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), "Done.");
  EXPECT_EQ(w->StatusText()->text().toStdString(),
            "1 date cell given the new format in 1 file; 2 files failed.");
}

TEST_F(WindowCommandsTest, TheStatusLineWritesLargeCountsInGroupsAndAStoppedRun) {
  QLabel label;
  StatusLine line(&label);
  line.Finished(1808997, 1, 0);
  EXPECT_EQ(label.text().toStdString(), "1,808,997 date cells given the new format in 1 file.");
  line.Stopped(16, 1, 1, 2);
  EXPECT_EQ(label.text().toStdString(),
            "Stopped: 16 date cells given the new format in 1 file; 1 file failed; 2 files not "
            "touched.");
}

TEST_F(WindowCommandsTest, MessageBoxesAreWideEnoughForTheirTitle) {
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Application Error"), QStringLiteral("Done."));
  const int before = box.sizeHint().width();
  WidenForTitle(box);
  QFont bold = box.font();
  bold.setBold(true);
  EXPECT_GE(box.sizeHint().width(),
            QFontMetrics(bold).horizontalAdvance(QStringLiteral("Application Error")) + 160);
  EXPECT_GT(box.sizeHint().width(), before);
}

}  // namespace
}  // namespace orv::app
