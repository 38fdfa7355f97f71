#include "app/status_line.h"

#include <QFileInfo>
#include <QLabel>

namespace orv::app {

void StatusLine::Working(int position, int count, std::string_view path) {
  const QString name =
      QFileInfo(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()))).fileName();
  Show(QStringLiteral("Working on file %1 of %2: %3").arg(position).arg(count).arg(name));
}

void StatusLine::Finished(int cells, int files) {
  Show(QStringLiteral("%1 date cell%2 changed in %3 file%4.")
           .arg(cells)
           .arg(cells == 1 ? "" : "s")
           .arg(files)
           .arg(files == 1 ? "" : "s"));
}

void StatusLine::Show(const QString& text) {
  label_->setText(text);
  // Paints now; processing events here would let the user's clicks re-enter the handlers.
  label_->repaint();
}

}  // namespace orv::app
