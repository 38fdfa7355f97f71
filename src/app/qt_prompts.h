#pragma once

#include <string>

#include "batch/prompts.h"

class QWidget;

namespace orv::app {

// The system's message box, as a Qt message box owned by the main window.
class QtPrompts final : public batch::Prompts {
 public:
  explicit QtPrompts(QWidget* owner) : owner_(owner) {}
  batch::Answer Message(std::string_view text, batch::Buttons buttons, batch::Icon icon,
                        std::string_view title) override;

 private:
  QWidget* owner_;
};

// The main window's mouse pointer: 11 shows the busy cursor over the whole application until
// 0 brings the ordinary one back.
class WindowPointer final : public batch::MousePointer {
 public:
  ~WindowPointer() override;
  void Set(int value) override;
  int Value() const { return value_; }

 private:
  int value_ = batch::kDefaultPointer;
};

// The system's input box: `prompt` (a carriage return, alone or before a line feed, is a line
// break), the title, the default answer; the text the user typed, or "" when cancelled.
std::string InputBox(QWidget* owner, std::string_view prompt, std::string_view title,
                     std::string_view defaultAnswer);

}  // namespace orv::app
