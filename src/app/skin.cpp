#include "app/skin.h"

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QPalette>
#include <QStringDecoder>

#include "startup/startup.h"

namespace orv::app {
namespace {

// Set on the window itself; a skin goes on its central widget, below it, so that its rules win
// and a skin Qt cannot parse drops only itself.
constexpr const char* kDesignSheet = R"(
QGroupBox {
  border: 1px solid #9a9a9a;
  margin-top: 8px;
}
QGroupBox::title {
  subcontrol-origin: margin;
  subcontrol-position: top left;
  left: 7px;
  padding: 0 2px;
}
QPushButton {
  background-color: #ffffff;
  border: 1px solid #8c8c8c;
  border-radius: 3px;
}
QPushButton:hover { border-color: #3c7fb1; }
QPushButton:pressed { background-color: #e3eef8; }
QPushButton:focus { border: 1px solid #3c7fb1; }
)";

// The window's own sheet: the designed look and the background colour of the window, its
// frames, option buttons, check boxes and labels. Qt gives controls under a style sheet the
// sheet's colours, not a palette of their own, so the colour is a rule too.
void SetWindowSheet(QMainWindow& window, const QColor& colour) {
  const QString rule = QStringLiteral(
                           "QMainWindow, QWidget#Central, QGroupBox, QRadioButton, QCheckBox, "
                           "QLabel { background-color: %1; }\n")
                           .arg(colour.name());
  window.setStyleSheet(QString::fromLatin1(kDesignSheet) + rule);
}

}  // namespace

void ColourBackgrounds(QMainWindow& window, const QColor& colour) { SetWindowSheet(window, colour); }

void ApplyDesignLook(QMainWindow& window) {
  if (window.centralWidget() != nullptr)
    window.centralWidget()->setObjectName(QStringLiteral("Central"));
  ColourBackgrounds(window, Qt::white);
}

void ApplySkin(QMainWindow& window, const std::string& programFolder) {
  const std::string path = programFolder + "/" + kSkinFile;
  if (!startup::FileExists(path)) return;
  const QColor face = QApplication::palette().color(QPalette::Button);
  ColourBackgrounds(window, face);
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return;
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString sheet = utf8.decode(file.readAll());
  // Bytes that are not text are no style sheet; Qt itself drops a sheet it cannot parse.
  if (utf8.hasError() || window.centralWidget() == nullptr) return;
  window.centralWidget()->setStyleSheet(sheet);
}

}  // namespace orv::app
