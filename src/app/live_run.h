#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <functional>
#include <string_view>

#include "app/status_line.h"
#include "batch/batch_run.h"
#include "host/object_model.h"

class QMessageBox;
class QWidget;

namespace orv::app {

// The window while "Start Changing" runs on its thread: the run's reports (between files, and
// the host's ticks inside one) let pending events run at least every few dozen milliseconds, so
// the window repaints, moves and answers the desktop. The user's input to the window is held
// back meanwhile (dropped, so nothing re-enters a handler), except Escape and closing the
// window, which ask whether to stop after the current file.
class LiveRun final : public QObject, public batch::RunProgress, public host::HostProgress {
  Q_OBJECT

 public:
  explicit LiveRun(QWidget* window);
  // Where the run's reports are shown.
  void ShowOn(StatusLine* status) { status_ = status; }
  ~LiveRun() override;

  // Runs `run` (the batch run, which reports to this object) with the window alive.
  void Run(const std::function<void()>& run);
  bool Running() const { return running_; }
  // The window was asked to close during a run: asks to stop after the current file. (When the
  // desktop destroys the window outright, the run stops after the file without asking.)
  void CloseRequested();
  // After Run: the run was stopped by closing the window, which should close now.
  bool CloseAfterRun() const { return closeAfterRun_; }

  // The stop prompt's text.
  static constexpr std::string_view kStopQuestion =
      "Stop after this file?\n\nThe file being converted is finished; the files after it are "
      "left as they are.";

  void Working(int position, int count, std::string_view path) override;
  void Finished(int cells, int files, int failed) override;
  bool StopAfterFile() override;
  void Stopped(int cells, int files, int failed, int untouched) override;
  void Tick(double fraction) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void AskToStop(bool byClose);
  bool WindowGone() const;
  // Runs pending events when the last turn is old enough.
  void Turn();
  bool ToWindow(QObject* watched) const;

  QWidget* window_;
  StatusLine* status_ = nullptr;
  bool running_ = false;
  bool stop_ = false;
  bool closeAsked_ = false;
  bool closeAfterRun_ = false;
  QPointer<QMessageBox> prompt_;
  QElapsedTimer sinceTurn_;
  QElapsedTimer onFile_;
  QElapsedTimer sinceCheck_;
  int percent_ = -1;
};

}  // namespace orv::app
