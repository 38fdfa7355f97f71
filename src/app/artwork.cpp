#include "app/artwork.h"

#include <QCursor>
#include <QFile>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <array>
#include <cstdint>

namespace orv::app {
namespace {

void Put16(QByteArray& out, uint16_t v) {
  out.append(static_cast<char>(v & 0xff));
  out.append(static_cast<char>(v >> 8));
}

void Put32(QByteArray& out, uint32_t v) {
  Put16(out, static_cast<uint16_t>(v & 0xffff));
  Put16(out, static_cast<uint16_t>(v >> 16));
}

uint16_t Get16(const QByteArray& in, int at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(in[at]) |
                               (static_cast<uint8_t>(in[at + 1]) << 8));
}

// A sheet of a tear-off calendar with a grid of days, in a `side`-pixel square at `origin`.
void DrawCalendar(QPainter& p, QPointF origin, double side) {
  const QRectF page(origin.x() + side * 0.12, origin.y() + side * 0.16, side * 0.76, side * 0.72);
  p.setPen(QPen(QColor(0x2b, 0x3a, 0x55), side * 0.025));
  p.setBrush(Qt::white);
  p.drawRoundedRect(page, side * 0.06, side * 0.06);
  const QRectF band(page.left(), page.top(), page.width(), page.height() * 0.26);
  QPainterPath top;
  top.addRoundedRect(band, side * 0.06, side * 0.06);
  top.addRect(band.adjusted(0, band.height() / 2, 0, 0));
  p.fillPath(top.simplified(), QColor(0xd9, 0x4a, 0x38));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(page, side * 0.06, side * 0.06);
  // Two rings that hold the sheet.
  p.setBrush(QColor(0x2b, 0x3a, 0x55));
  for (double x : {0.32, 0.68}) {
    p.drawRoundedRect(QRectF(origin.x() + side * (x - 0.03), origin.y() + side * 0.09,
                             side * 0.06, side * 0.16),
                      side * 0.03, side * 0.03);
  }
  // The days: four rows of five, one of them marked.
  p.setPen(Qt::NoPen);
  const double cell = page.width() / 5.6;
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 5; ++column) {
      const QRectF day(page.left() + cell * (0.35 + column * 1.0),
                       band.bottom() + cell * (0.3 + row * 0.92), cell * 0.7, cell * 0.62);
      p.setBrush(row == 2 && column == 3 ? QColor(0x1f, 0x7a, 0xd6) : QColor(0xc5, 0xcd, 0xd8));
      p.drawRoundedRect(day, cell * 0.12, cell * 0.12);
    }
  }
}

}  // namespace

QImage DrawIcon(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  DrawCalendar(p, QPointF(0, 0), size);
  return image;
}

QImage DrawSplashPicture() {
  QImage image(480, 240, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, image.height());
  sky.setColorAt(0, QColor(0xf4, 0xf7, 0xfb));
  sky.setColorAt(1, QColor(0xd6, 0xe2, 0xf0));
  p.fillRect(image.rect(), sky);
  DrawCalendar(p, QPointF(24, 40), 160);
  p.setPen(QColor(0x2b, 0x3a, 0x55));
  QFont title(QStringLiteral("Arial"));
  title.setPixelSize(44);
  title.setBold(true);
  p.setFont(title);
  p.drawText(QRectF(196, 58, 270, 56), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Orvandel"));
  QFont line(QStringLiteral("Arial"));
  line.setPixelSize(15);
  p.setFont(line);
  p.drawText(QRectF(198, 116, 270, 60), Qt::AlignLeft | Qt::TextWordWrap,
             QStringLiteral("One date format for every date cell of a whole batch of workbooks."));
  p.setPen(QColor(0x1f, 0x7a, 0xd6));
  line.setPixelSize(13);
  p.setFont(line);
  p.drawText(QRectF(198, 178, 276, 24), Qt::AlignLeft,
             QStringLiteral("dd-mm-yyyy  \u2022  mmmm d, yyyy  \u2022  yy/mm/dd"));
  return image;
}

CursorPicture DrawHandCursor() {
  QImage image(32, 32, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // The raised index finger, three folded fingers and the thumb, as one outline.
  QPainterPath hand;
  hand.moveTo(10, 13);
  hand.lineTo(10, 3);
  hand.quadTo(12, 0.5, 14, 3);
  hand.lineTo(14, 12);
  hand.quadTo(16, 10, 18, 12.5);
  hand.quadTo(20, 11, 22, 13.5);
  hand.quadTo(24.5, 12.5, 26, 15);
  hand.lineTo(26, 22);
  hand.quadTo(25, 27, 22, 29);
  hand.lineTo(12, 29);
  hand.quadTo(9, 26, 5, 19);
  hand.quadTo(4, 16, 6.5, 16);
  hand.quadTo(8, 16.5, 10, 19);
  hand.closeSubpath();
  p.setPen(QPen(Qt::black, 1.3));
  p.setBrush(Qt::white);
  p.drawPath(hand);
  p.setPen(QPen(Qt::black, 1.0));
  for (double x : {18.0, 22.0}) p.drawLine(QPointF(x, 14.5), QPointF(x, 19));
  p.end();
  return {image, QPoint(12, 1)};
}

bool WriteCursorFile(const std::string& path, const CursorPicture& cursor) {
  const QImage image = cursor.image.convertToFormat(QImage::Format_ARGB32);
  const int w = image.width();
  const int h = image.height();
  if (w <= 0 || w > 256 || h <= 0 || h > 256) return false;
  const int maskStride = ((w + 31) / 32) * 4;
  QByteArray bitmap;
  // BITMAPINFOHEADER; the height counts the colour image and the mask.
  Put32(bitmap, 40);
  Put32(bitmap, static_cast<uint32_t>(w));
  Put32(bitmap, static_cast<uint32_t>(h * 2));
  Put16(bitmap, 1);
  Put16(bitmap, 32);
  for (int i = 0; i < 6; ++i) Put32(bitmap, 0);
  for (int y = h - 1; y >= 0; --y) {  // bottom-up rows of BGRA
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < w; ++x) Put32(bitmap, row[x]);
  }
  for (int y = h - 1; y >= 0; --y) {  // the AND mask: 1 where the picture is transparent
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    QByteArray bits(maskStride, '\0');
    for (int x = 0; x < w; ++x) {
      if (qAlpha(row[x]) == 0) bits[x / 8] = static_cast<char>(bits[x / 8] | (0x80 >> (x % 8)));
    }
    bitmap.append(bits);
  }
  QByteArray file;
  Put16(file, 0);
  Put16(file, 2);  // a cursor
  Put16(file, 1);
  file.append(static_cast<char>(w == 256 ? 0 : w));
  file.append(static_cast<char>(h == 256 ? 0 : h));
  file.append('\0');
  file.append('\0');
  Put16(file, static_cast<uint16_t>(cursor.hotSpot.x()));
  Put16(file, static_cast<uint16_t>(cursor.hotSpot.y()));
  Put32(file, static_cast<uint32_t>(bitmap.size()));
  Put32(file, 22);
  file.append(bitmap);
  QFile out(QString::fromStdString(path));
  return out.open(QIODevice::WriteOnly) && out.write(file) == file.size();
}

std::optional<QCursor> LoadCursorFile(const std::string& path) {
  QFile in(QString::fromStdString(path));
  if (!in.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = in.read(22);
  // A cursor directory (type 2) with at least one entry; the hot spot is in the first entry.
  if (bytes.size() < 22 || Get16(bytes, 0) != 0 || Get16(bytes, 2) != 2 || Get16(bytes, 4) == 0)
    return std::nullopt;
  const QPoint hotSpot(Get16(bytes, 10), Get16(bytes, 12));
  in.close();
  QPixmap picture;
  if (!picture.load(QString::fromStdString(path), "cur") || picture.isNull()) return std::nullopt;
  return QCursor(picture, hotSpot.x(), hotSpot.y());
}

}  // namespace orv::app
