#include "app/live_run.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QWidget>
#include <QWindow>

#include <algorithm>

#include "app/qt_prompts.h"
#include "batch/prompts.h"

#ifdef ORV_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#endif

namespace orv::app {
namespace {

// Pending events run at least this often while a run works: the window repaints and answers
// the desktop, and the run loses little time to it.
constexpr qint64 kTurnMs = 15;
// A file shows how far into it the run is once it has taken this long.
constexpr qint64 kPercentAfterMs = 1000;
// How often the display server is asked whether the window is still there.
constexpr qint64 kWindowCheckMs = 250;

QString Q(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The user's input, held back from the window during a run.
bool IsUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::InputMethod:
      return true;
    default:
      return false;
  }
}

}  // namespace

LiveRun::LiveRun(QWidget* window) : window_(window) {}

LiveRun::~LiveRun() {
  if (running_) QApplication::instance()->removeEventFilter(this);
}

void LiveRun::Run(const std::function<void()>& run) {
  running_ = true;
  stop_ = false;
  closeAsked_ = false;
  closeAfterRun_ = false;
  QApplication::instance()->installEventFilter(this);
  sinceTurn_.start();
  const auto end = [this] {
    QApplication::instance()->removeEventFilter(this);
    running_ = false;
    // A run that ended before its files (a journal that failed) leaves no question open.
    if (prompt_) prompt_->reject();
  };
  try {
    run();
  } catch (...) {
    end();
    throw;
  }
  end();
}

void LiveRun::Turn() {
  if (sinceTurn_.isValid() && sinceTurn_.elapsed() < kTurnMs) return;
  QCoreApplication::processEvents();
  sinceTurn_.restart();
  if (!closeAfterRun_ && (!sinceCheck_.isValid() || sinceCheck_.elapsed() >= kWindowCheckMs)) {
    sinceCheck_.restart();
    if (WindowGone()) {
      // Nobody is left to ask: the run ends after this file, and the program with it.
      if (prompt_) prompt_->reject();
      stop_ = true;
      closeAfterRun_ = true;
    }
  }
}

bool LiveRun::WindowGone() const {
  // The desktop can destroy the window outright (a killed frame, `xdotool windowclose`); Qt
  // then tells the window nothing, so the X server is asked whether it still knows it.
#ifdef ORV_HAVE_XCB
  // Only the xcb platform's connection is the window's (offscreen may have one of its own).
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return false;
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  const QWindow* handle = window_->windowHandle();
  if (x11 == nullptr || handle == nullptr || handle->handle() == nullptr) return false;
  xcb_connection_t* connection = x11->connection();
  if (connection == nullptr) return false;
  xcb_generic_error_t* error = nullptr;
  std::free(xcb_get_window_attributes_reply(
      connection, xcb_get_window_attributes(connection, static_cast<xcb_window_t>(handle->winId())),
      &error));
  const bool gone = error != nullptr && error->error_code == XCB_WINDOW;
  std::free(error);
  return gone;
#else
  return false;
#endif
}

void LiveRun::CloseRequested() { AskToStop(true); }

void LiveRun::AskToStop(bool byClose) {
  if (byClose) closeAsked_ = true;
  if (stop_) {
    // Stopping already: a close request now closes the window after the file.
    closeAfterRun_ = closeAfterRun_ || byClose;
    return;
  }
  if (prompt_) return;
  auto* box = new QMessageBox(QMessageBox::Question, Q(batch::kAppTitle), Q(kStopQuestion),
                              QMessageBox::Yes | QMessageBox::No, window_);
  box->setDefaultButton(QMessageBox::Yes);
  box->setAttribute(Qt::WA_DeleteOnClose);
  WidenForTitle(*box);
  prompt_ = box;
  // The run goes on while the question is open; the busy pointer must not hide it.
  QApplication::setOverrideCursor(Qt::ArrowCursor);
  connect(box, &QMessageBox::finished, this, [this, box] {
    QApplication::restoreOverrideCursor();
    if (box->clickedButton() == box->button(QMessageBox::Yes)) {
      stop_ = true;
      closeAfterRun_ = closeAsked_;
    } else {
      closeAsked_ = false;
    }
    prompt_ = nullptr;
  });
  box->open();
}

bool LiveRun::ToWindow(QObject* watched) const {
  if (watched->isWidgetType()) return static_cast<QWidget*>(watched)->window() == window_;
  return watched->isWindowType() && watched == window_->windowHandle();
}

bool LiveRun::eventFilter(QObject* watched, QEvent* event) {
  if (!running_ || !ToWindow(watched)) return QObject::eventFilter(watched, event);
  if (event->type() == QEvent::ShortcutOverride) {
    // Taken as the focus widget's own key, which is then held back below: no shortcut fires.
    event->accept();
    return true;
  }
  if (!IsUserInput(event->type())) return QObject::eventFilter(watched, event);
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape && !key->isAutoRepeat()) AskToStop(false);
  }
  return true;
}

void LiveRun::Working(int position, int count, std::string_view path) {
  percent_ = -1;
  onFile_.start();
  if (status_ != nullptr) status_->Working(position, count, path);
  Turn();
}

void LiveRun::Tick(double fraction) {
  if (!running_) return;
  if (fraction >= 0 && onFile_.isValid() && onFile_.elapsed() >= kPercentAfterMs) {
    // Never backwards: a phase may begin a little before the last one's share was reached. The
    // file is done when the next one begins (or the run ends), not at the last tick: 99 at most.
    const int percent = std::min(99, static_cast<int>(fraction * 100));
    if (percent > percent_ && status_ != nullptr) {
      percent_ = percent;
      status_->Percent(percent);
    }
  }
  Turn();
}

bool LiveRun::StopAfterFile() {
  // A question still open is answered before the next file is opened.
  while (prompt_) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  Turn();
  return stop_;
}

void LiveRun::Finished(int cells, int files, int failed) {
  if (status_ != nullptr) status_->Finished(cells, files, failed);
}

void LiveRun::Stopped(int cells, int files, int failed, int untouched) {
  if (status_ != nullptr) status_->Stopped(cells, files, failed, untouched);
}

}  // namespace orv::app
