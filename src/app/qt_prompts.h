#pragma once

#include <QCursor>

#include <optional>
#include <string>

#include "batch/prompts.h"

class QMessageBox;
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

// Makes the box at least as wide as its title needs on a title bar.
void WidenForTitle(QMessageBox& box);

// The main window's mouse pointer: 0 the arrow and 99 the hand over the window; 11 the busy
// cursor over the whole application, buttons included, until 0 brings the arrow back.
class WindowPointer final : public batch::MousePointer {
 public:
  explicit WindowPointer(QWidget* window) : window_(window) {}
  ~WindowPointer() override;
  void Set(int value) override;
  int Value() const { return value_; }
  // The picture of value 99; without one, 99 shows the arrow.
  void SetHand(std::optional<QCursor> hand) { hand_ = std::move(hand); }
  const std::optional<QCursor>& Hand() const { return hand_; }

 private:
  QWidget* window_;
  std::optional<QCursor> hand_;
  int value_ = batch::kDefaultPointer;
};

// The system's input box: `prompt` (a carriage return, alone or before a line feed, is a line
// break), the title, the default answer; the text the user typed, or "" when cancelled.
std::string InputBox(QWidget* owner, std::string_view prompt, std::string_view title,
                     std::string_view defaultAnswer);

}  // namespace orv::app
