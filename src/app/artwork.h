#pragma once

// The program's own pictures: its icon, the splash picture and the hand cursor. The window
// draws its icon at start-up; the build draws the rest into files beside the program (see
// scripts/make_artwork.cpp), so a newcomer sees them without anything downloaded.

#include <QImage>
#include <QPoint>

#include <optional>
#include <string>

class QCursor;

namespace orv::app {

// The program's icon, `size` pixels square.
QImage DrawIcon(int size);

// The picture of the splash screen.
QImage DrawSplashPicture();

// A hand pointing up, 32 pixels square; its hot spot is the tip of the index finger.
struct CursorPicture {
  QImage image;
  QPoint hotSpot;
};
CursorPicture DrawHandCursor();

// Writes `cursor` as a Windows cursor file (.cur: one 32-bit image with its AND mask).
bool WriteCursorFile(const std::string& path, const CursorPicture& cursor);

// Reads a .cur file as a cursor with its hot spot; nothing when the file is not one.
std::optional<QCursor> LoadCursorFile(const std::string& path);

}  // namespace orv::app
