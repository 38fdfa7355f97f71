#pragma once

#include <QString>

#include <string_view>

#include "batch/batch_run.h"

class QLabel;

namespace orv::app {

// The line under the buttons that tells how "Start Changing" goes.
class StatusLine final : public batch::RunProgress {
 public:
  explicit StatusLine(QLabel* label) : label_(label) {}
  void Working(int position, int count, std::string_view path) override;
  void Finished(int cells, int files, int failed) override;
  void Stopped(int cells, int files, int failed, int untouched) override;
  // How far into the file named by the last Working the run is, 0 to 100.
  void Percent(int percent);

 private:
  static QString Counts(int cells, int files, int failed);
  void Show(const QString& text);
  QLabel* label_;
  QString working_;
};

}  // namespace orv::app
