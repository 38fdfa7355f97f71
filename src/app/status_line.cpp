#include "app/status_line.h"

#include <QFileInfo>
#include <QLabel>
#include <QLocale>

namespace orv::app {
namespace {

// A count as the English sentence around it writes it: "1,808,997".
QString Count(int n) { return QLocale(QLocale::English, QLocale::UnitedStates).toString(n); }

}  // namespace

void StatusLine::Working(int position, int count, std::string_view path) {
  const QString name =
      QFileInfo(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()))).fileName();
  working_ = QStringLiteral("Working on file %1 of %2: %3").arg(position).arg(count).arg(name);
  Show(working_);
}

void StatusLine::Percent(int percent) {
  Show(working_ + QStringLiteral(" \u2014 %1 %").arg(percent));
}

QString StatusLine::Counts(int cells, int files, int failed) {
  // Cells that had the format already are counted too: the run gave it to them, as
  // `orvandel-cli convert` counts them.
  QString text = QStringLiteral("%1 date cell%2 given the new format in %3 file%4")
                     .arg(Count(cells))
                     .arg(cells == 1 ? "" : "s")
                     .arg(Count(files))
                     .arg(files == 1 ? "" : "s");
  if (failed > 0) text += QStringLiteral("; %1 file%2 failed").arg(failed).arg(failed == 1 ? "" : "s");
  return text;
}

void StatusLine::Finished(int cells, int files, int failed) {
  Show(Counts(cells, files, failed) + QLatin1Char('.'));
}

void StatusLine::Stopped(int cells, int files, int failed, int untouched) {
  Show(QStringLiteral("Stopped: ") + Counts(cells, files, failed) +
       QStringLiteral("; %1 file%2 not touched.").arg(untouched).arg(untouched == 1 ? "" : "s"));
}

void StatusLine::Show(const QString& text) {
  label_->setText(text);
  // Painted at the next turn of the event loop, which a run keeps turning.
  label_->update();
}

}  // namespace orv::app
