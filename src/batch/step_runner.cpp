#include "batch/step_runner.h"

#include <exception>
#include <stdexcept>

namespace orv::batch {
namespace {

size_t IndexOfLine(const std::vector<Step>& steps, int line, std::string_view handler) {
  for (size_t i = 0; i < steps.size(); ++i) {
    if (steps[i].line == line) return i;
  }
  throw std::logic_error(std::string(handler) + " has no step at line " + std::to_string(line));
}

}  // namespace

std::string ErrorReportText(std::string_view description, std::string_view handler, int line) {
  std::string text(description);
  text += "\r\n";
  text += "in Orvandel11/7/2013.Form1.";
  text += handler;
  text += ' ';
  text += "at line ";
  text += std::to_string(line);
  text += "\r\r";
  text += "Please email screenshot of this message to ";
  text += kSupportAddress;
  return text;
}

void ShowErrorReport(Prompts& prompts, std::string_view description, std::string_view handler,
                     int line) {
  prompts.Message(ErrorReportText(description, handler, line), Buttons::Ok, Icon::Exclamation,
                  "Application Error");
}

void RunSteps(std::string_view handler, const std::vector<Step>& steps, Prompts& prompts) {
  size_t at = 0;
  while (at < steps.size()) {
    const Step& step = steps[at];
    Next next = step.then;
    try {
      const Next asked = step.action();
      if (!asked.IsGoOn()) next = asked;
    } catch (const std::exception& error) {
      ShowErrorReport(prompts, error.what(), handler, step.line);
    } catch (...) {
      // The description the automation layer gives an error it cannot name.
      ShowErrorReport(prompts, "Automation error", handler, step.line);
    }
    if (next.IsEnd()) return;
    at = next.IsGoOn() ? at + 1 : IndexOfLine(steps, next.line(), handler);
  }
}

}  // namespace orv::batch
