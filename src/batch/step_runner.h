#pragma once

// The numbered steps of a button handler and the error report they share: a handler is a table
// of (line number, step) rows run in order; a step that throws shows the report naming the
// handler and the step's line, and the handler then goes on with the step's successor, as if
// nothing had happened, inside loops too.

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "batch/prompts.h"

namespace orv::batch {

// The address the error report asks the user to write to.
inline constexpr std::string_view kSupportAddress = "support@orvandel.example";

// Where a handler goes after a step.
class Next {
 public:
  // The step's successor.
  static Next GoOn() { return Next(kGoOn); }
  // The step numbered `line`.
  static Next GoTo(int line) { return Next(line); }
  // Nowhere: the handler ends.
  static Next End() { return Next(kEnd); }

  bool IsGoOn() const { return line_ == kGoOn; }
  bool IsEnd() const { return line_ == kEnd; }
  int line() const { return line_; }

 private:
  static constexpr int kGoOn = 0;
  static constexpr int kEnd = -1;
  explicit Next(int line) : line_(line) {}
  int line_;
};

// One row of a handler's table. `then` is where the handler goes when the step has finished
// without naming a place, and also after its error report: the row below unless given.
struct Step {
  template <class F>
  Step(int line, F action, Next then = Next::GoOn()) : line(line), then(then) {
    if constexpr (std::is_same_v<std::invoke_result_t<F>, void>) {
      this->action = [action = std::move(action)]() {
        action();
        return Next::GoOn();
      };
    } else {
      this->action = std::move(action);
    }
  }

  int line;
  std::function<Next()> action;
  Next then;
};

// The text of the error report for a failure described by `description` in step `line` of the
// handler `handler` of the main window.
std::string ErrorReportText(std::string_view description, std::string_view handler, int line);

// Shows the error report: title "Application Error", the exclamation icon, OK only.
void ShowErrorReport(Prompts& prompts, std::string_view description, std::string_view handler,
                     int line);

// Runs `steps` from the first row as the handler `handler` (its name, e.g. "PushButton2_Click").
// Any exception a step throws is reported; a jump to a line the table lacks is a fault of the
// table and throws std::logic_error.
void RunSteps(std::string_view handler, const std::vector<Step>& steps, Prompts& prompts);

}  // namespace orv::batch
