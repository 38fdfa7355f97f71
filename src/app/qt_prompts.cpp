#include "app/qt_prompts.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QSpacerItem>
#include <QString>

namespace orv::app {
namespace {

QString Q(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Room on a title bar beside the title: the window manager's icon and its three buttons.
constexpr int kTitleBarExtras = 160;

}  // namespace

void WidenForTitle(QMessageBox& box) {
  // A message box sizes itself to its text only; a short text ("Done.") would leave the title
  // cut to its first letter. Bold, as many window managers draw titles, for some margin.
  QFont font = box.font();
  font.setBold(true);
  const int wanted = QFontMetrics(font).horizontalAdvance(box.windowTitle()) + kTitleBarExtras;
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
  }
}

batch::Answer QtPrompts::Message(std::string_view text, batch::Buttons buttons, batch::Icon icon,
                                 std::string_view title) {
  QMessageBox box(icon == batch::Icon::Exclamation ? QMessageBox::Warning : QMessageBox::NoIcon,
                  Q(title), Q(text),
                  buttons == batch::Buttons::YesNo ? (QMessageBox::Yes | QMessageBox::No)
                                                   : QMessageBox::Ok,
                  owner_);
  WidenForTitle(box);
  // A busy pointer must not hide that the program waits for an answer.
  const bool busy = QApplication::overrideCursor() != nullptr;
  if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
  const int pressed = box.exec();
  if (busy) QApplication::restoreOverrideCursor();
  if (buttons == batch::Buttons::Ok) return batch::Answer::Ok;
  return pressed == QMessageBox::Yes ? batch::Answer::Yes : batch::Answer::No;
}

WindowPointer::~WindowPointer() {
  if (value_ == batch::kHourglassPointer) QApplication::restoreOverrideCursor();
}

void WindowPointer::Set(int value) {
  const bool wasBusy = value_ == batch::kHourglassPointer;
  const bool busy = value == batch::kHourglassPointer;
  value_ = value;
  if (busy && !wasBusy) QApplication::setOverrideCursor(Qt::WaitCursor);
  if (!busy && wasBusy) QApplication::restoreOverrideCursor();
  if (busy) return;
  // The window's own cursor is what its controls show, none of them having one of their own.
  if (value == 99 && hand_) {
    window_->setCursor(*hand_);
  } else {
    window_->setCursor(Qt::ArrowCursor);
  }
}

std::string InputBox(QWidget* owner, std::string_view prompt, std::string_view title,
                     std::string_view defaultAnswer) {
  QString label = Q(prompt);
  label.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  label.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QInputDialog box(owner);
  box.setWindowTitle(Q(title));
  box.setLabelText(label);
  box.setTextValue(Q(defaultAnswer));
  const bool busy = QApplication::overrideCursor() != nullptr;
  if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
  const int result = box.exec();
  if (busy) QApplication::restoreOverrideCursor();
  return result == QDialog::Accepted ? box.textValue().toStdString() : std::string();
}

}  // namespace orv::app
