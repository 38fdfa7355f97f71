#pragma once

#include <QString>

#include <string_view>

#include "batch/batch_run.h"

class QLabel;

namespace orv::app {

// The line under the buttons that tells how "Start Changing" goes. It is repainted at once,
// without letting window events run, so no handler can start while a run works.
class StatusLine final : public batch::RunProgress {
 public:
  explicit StatusLine(QLabel* label) : label_(label) {}
  void Working(int position, int count, std::string_view path) override;
  void Finished(int cells, int files, int failed) override;

 private:
  void Show(const QString& text);
  QLabel* label_;
};

}  // namespace orv::app
