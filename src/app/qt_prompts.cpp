#include "app/qt_prompts.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QString>

namespace orv::app {
namespace {

QString Q(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

batch::Answer QtPrompts::Message(std::string_view text, batch::Buttons buttons, batch::Icon icon,
                                 std::string_view title) {
  QMessageBox box(icon == batch::Icon::Exclamation ? QMessageBox::Warning : QMessageBox::NoIcon,
                  Q(title), Q(text),
                  buttons == batch::Buttons::YesNo ? (QMessageBox::Yes | QMessageBox::No)
                                                   : QMessageBox::Ok,
                  owner_);
  // A busy pointer must not hide that the program waits for an answer.
  const bool busy = QApplication::overrideCursor() != nullptr;
  if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
  const int pressed = box.exec();
  if (busy) QApplication::restoreOverrideCursor();
  if (buttons == batch::Buttons::Ok) return batch::Answer::Ok;
  return pressed == QMessageBox::Yes ? batch::Answer::Yes : batch::Answer::No;
}

WindowPointer::~WindowPointer() { Set(batch::kDefaultPointer); }

void WindowPointer::Set(int value) {
  const bool wasBusy = value_ == batch::kHourglassPointer;
  const bool busy = value == batch::kHourglassPointer;
  value_ = value;
  if (busy && !wasBusy) QApplication::setOverrideCursor(Qt::WaitCursor);
  if (!busy && wasBusy) QApplication::restoreOverrideCursor();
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
