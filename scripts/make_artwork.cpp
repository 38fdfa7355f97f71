// Draws the program's pictures into a folder, laid out as they sit beside the program:
//   Splash/orvandel-splash.png  the splash picture
//   HAND-M.CUR                  the hand cursor
//   orvandel.png                the icon, 256 pixels, for the desktop entry
// usage: make_artwork FOLDER   (the build runs it into the program's folder)

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

#include "app/artwork.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_artwork FOLDER\n");
    return 2;
  }
  // Drawing needs fonts but no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  if (!folder.mkpath(QStringLiteral("Splash"))) return 1;
  bool ok = orv::app::DrawSplashPicture().save(folder.filePath("Splash/orvandel-splash.png"));
  ok = orv::app::WriteCursorFile(folder.filePath("HAND-M.CUR").toStdString(),
                                 orv::app::DrawHandCursor()) && ok;
  ok = orv::app::DrawIcon(256).save(folder.filePath("orvandel.png")) && ok;
  if (!ok) std::fprintf(stderr, "make_artwork: could not write into %s\n", argv[1]);
  return ok ? 0 : 1;
}
