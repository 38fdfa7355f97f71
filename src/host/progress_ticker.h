#pragma once

// Tells a HostProgress how far one file's work has gone. The built-in host's loops report to it
// often (every piece, every band of cells); it passes a report on only every few dozen
// milliseconds, so the reports cost a clock read and no more.

#include <chrono>
#include <cstddef>
#include <future>
#include <utility>

#include "host/object_model.h"

namespace orv::host {

class ProgressTicker {
 public:
  // A ticker that tells `progress` (none: nobody).
  explicit ProgressTicker(HostProgress* progress = nullptr) : progress_(progress) {}

  // The work from now on covers the file's whole from `from` to `to` (0 to 1).
  void Phase(double from, double to) {
    from_ = from;
    to_ = to;
  }
  // `done` (0 to 1) of the current phase is done; passed on when the last report is old enough.
  void Tick(double done) {
    if (progress_ == nullptr) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < kInterval) return;
    last_ = now;
    if (done < 0) done = 0;
    if (done > 1) done = 1;
    reached_ = from_ + (to_ - from_) * done;
    progress_->Tick(reached_);
  }

  // Runs `work`, one long call over `bytes` bytes that cannot report (a write and sync to disk),
  // on a thread of its own while this thread reports every interval how far the file had come;
  // returns or throws what `work` does. Without a progress, or for a small file (a thread costs
  // more than the call takes), `work` runs here.
  template <class Work>
  void While(std::size_t bytes, Work&& work) {
    if (progress_ == nullptr || bytes < kThreadBytes) {
      work();
      return;
    }
    std::future<void> done = std::async(std::launch::async, std::forward<Work>(work));
    while (done.wait_for(kInterval) != std::future_status::ready) progress_->Tick(reached_);
    done.get();
  }

  // Reports closer together than this are dropped.
  static constexpr std::chrono::milliseconds kInterval{30};
  // Below this a call is run on the caller's thread: it takes a few milliseconds.
  static constexpr std::size_t kThreadBytes = std::size_t{4} << 20;

 private:
  HostProgress* progress_;
  double from_ = 0;
  double to_ = 1;
  double reached_ = 0;
  std::chrono::steady_clock::time_point last_{};
};

// The parts of a built-in host file's work, as they share its time (a 1,000,000-row workbook
// converted on two cores): reading, judging the cells, saving.
inline constexpr double kReadEnd = 0.45;
inline constexpr double kVisitEnd = 0.75;

}  // namespace orv::host
