#include "app/file_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace orv::app {

std::string DialogResultText(const QStringList& chosen) {
  if (chosen.isEmpty()) return "";
  if (chosen.size() == 1) return QDir::toNativeSeparators(chosen.front()).toStdString();
  std::string text = QDir::toNativeSeparators(QFileInfo(chosen.front()).absolutePath()).toStdString();
  for (const QString& path : chosen) {
    text += '\0';
    text += QFileInfo(path).fileName().toStdString();
  }
  return text;
}

void QtOpenFileDialog::ShowOpen() {
  QFileDialog dialog(owner_, QString::fromStdString(DialogTitle));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode((Flags & kAllowMultiSelect) != 0 ? QFileDialog::ExistingFiles
                                                      : QFileDialog::ExistingFile);
  // "Description|pattern|" pairs become Qt's "Description (pattern)" filters.
  QStringList filters;
  const QStringList pieces = QString::fromStdString(Filter).split(QLatin1Char('|'));
  for (qsizetype i = 0; i + 1 < pieces.size(); i += 2) {
    const QString& description = pieces[i];
    filters << (description.contains(QLatin1Char('('))
                    ? description
                    : description + QStringLiteral(" (") + pieces[i + 1] + QLatin1Char(')'));
  }
  if (!filters.isEmpty()) dialog.setNameFilters(filters);
  FileName = dialog.exec() == QDialog::Accepted ? DialogResultText(dialog.selectedFiles()) : "";
}

}  // namespace orv::app
