#pragma once

// The window's dress: the designed look (white faces, captions on the frames' borders) and the
// optional skin file "x/o.cjs" beside the program.
//
// The skin file is a Qt style sheet (https://doc.qt.io/qt-6/stylesheet-reference.html) applied
// to the window's controls after the designed look, so its rules win where both speak.

#include <string>

class QColor;
class QMainWindow;

namespace orv::app {

// The skin file's place under the program's folder.
inline constexpr const char* kSkinFile = "x/o.cjs";

// Gives the window and every frame, option button, check box and label the colour `colour`.
void ColourBackgrounds(QMainWindow& window, const QColor& colour);

// The designed look: white backgrounds, white push-button faces, frame captions on the border.
void ApplyDesignLook(QMainWindow& window);

// With a skin file under `programFolder`: the button-face colour on the window and its frames,
// option buttons, check boxes and labels, then the file as a style sheet. Without one: nothing.
// A file that is not a readable style sheet leaves the colours changed and the look as it was.
void ApplySkin(QMainWindow& window, const std::string& programFolder);

}  // namespace orv::app
