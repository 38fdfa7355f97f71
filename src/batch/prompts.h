#pragma once

#include <string_view>

namespace orv::batch {

// The title of a box that has none of its own: the application's title.
inline constexpr std::string_view kAppTitle = "Orvandel";

// The button sets of the system's message box.
enum class Buttons { Ok, YesNo };
// The icons used; most boxes have none.
enum class Icon { None, Exclamation };
// The button the user pressed.
enum class Answer { Ok, Yes, No };

// The system's message box, as the handlers use it; tests script the answers.
class Prompts {
 public:
  virtual ~Prompts() = default;
  // Shows `text` with the buttons, icon and title, and waits for the user's answer.
  virtual Answer Message(std::string_view text, Buttons buttons, Icon icon,
                         std::string_view title) = 0;
};

// Values of the main window's mouse pointer.
inline constexpr int kDefaultPointer = 0;
inline constexpr int kHourglassPointer = 11;

// The main window's mouse pointer.
class MousePointer {
 public:
  virtual ~MousePointer() = default;
  // Sets the pointer to one of the values above.
  virtual void Set(int value) = 0;
};

}  // namespace orv::batch
