#pragma once

#include <QWidget>

#include <functional>
#include <string>

#include "settings/settings_store.h"

class QCheckBox;
class QLabel;

namespace orv::splash {

// Waits `seconds` while window events are processed; elapsed time on a monotonic clock, so
// midnight or a change of the system clock does not matter.
void Pause(double seconds);

// The splash screen `Splash`: the first picture of the folder "Splash" beside the program,
// framed by four lines, with "Hide this at next startup" below it.
class Splash final : public QWidget {
  Q_OBJECT

 public:
  using PauseFunction = std::function<void(double seconds)>;

  Splash(settings::SettingsStore& store, std::string programFolder, PauseFunction pause = Pause);

  // Shows the picture for 4 seconds (0.4 in a development environment) and hides it again;
  // returns at once when it is switched off or there is no picture.
  void SplashShow();

  // Stores the check box's state under "ShowAgain" at once.
  void Check1_Click();

  QLabel* Image1() const { return image1_; }
  QCheckBox* Check1() const { return check1_; }

 private:
  settings::SettingsStore& store_;
  std::string programFolder_;
  PauseFunction pause_;
  QLabel* image1_ = nullptr;
  QCheckBox* check1_ = nullptr;
  QWidget* lines_ = nullptr;
};

}  // namespace orv::splash
