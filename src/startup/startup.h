#pragma once

// The small start-up routines shared by the main window and the splash screen. They sit below
// both windows, so neither reaches into the other's folder for them.

#include <functional>
#include <string>
#include <string_view>

class QWidget;

namespace orv::startup {

// The maker's home page, opened on about one start in a hundred.
inline constexpr std::string_view kHomePage = "https://orvandel.example/";

// The folder the program runs from, where its optional files (Samples/, Splash/, HAND-M.CUR,
// x/o.cjs) live.
std::string ProgramFolder();

// Places the window's outer frame in the middle of the screen it opens on. A window larger than
// the screen gets a negative edge; its size is not changed.
void CentreOnScreen(QWidget& window);

// True when the path names something whose time of last change can be read; never fails.
bool FileExists(const std::string& path);

// Whether the program runs inside a development environment. The built program never does.
bool InDevelopmentEnvironment();

// The random source of OpenHomePageAtRandom: a number in [0, 1).
using RandomSource = std::function<double()>;
// Hands an address to the desktop's URL handler.
using UrlOpener = std::function<void(std::string_view url)>;

// A random source drawn from the system's generator.
RandomSource SystemRandom();
// The desktop's handler for web addresses; nothing waits for it.
UrlOpener DesktopUrlOpener();

// Draws n = whole part of (random * 100) + 1; when n is 7 opens the home page.
void OpenHomePageAtRandom(const RandomSource& random, const UrlOpener& open);

}  // namespace orv::startup
