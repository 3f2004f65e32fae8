/*
 * Supplies marker images by name from a cache shared by all threads. On a miss, image() tries the
 * resource file and then drawn(), which picks a painting function by name and runs it on a
 * transparent square. drawn() neither reads nor fills the cache.
 */
#include "document/QVMarkerImages.h"

#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>

#include "platform/Files.h"
#include "platform/Resources.h"

namespace markerimages {
namespace {

// The painting functions use fixed coordinates for a 64-pixel square, so a change here alone would
// crop the images or leave a margin.
constexpr int kSide = 64;

QImage canvas() {
  QImage img(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined pixels, so it is cleared before anything is painted.
  img.fill(Qt::transparent);
  return img;
}

void padlock(QPainter& p, bool locked) {
  p.setPen(QPen(QColor(60, 60, 60), 6, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  // The shackle: closed it meets the body on both sides, open it swings up.
  QPainterPath shackle;
  if (locked) {
    shackle.moveTo(20, 32);
    shackle.lineTo(20, 20);
    // Qt measures arc angles counter-clockwise from three o'clock: starting at 180 and sweeping
    // -180 runs from the left leg over the top to the right leg.
    shackle.arcTo(QRectF(20, 6, 24, 24), 180, -180);
    shackle.lineTo(44, 32);
  } else {
    shackle.moveTo(20, 32);
    shackle.lineTo(20, 14);
    shackle.arcTo(QRectF(20, 2, 24, 24), 180, -180);
    // The right leg ends at y = 18, well above the body's top edge at 30, which leaves the visible
    // gap of an open lock.
    shackle.lineTo(44, 18);
  }
  // Painted before the body, which then covers the lower ends of the legs.
  p.drawPath(shackle);
  p.setPen(Qt::NoPen);
  p.setBrush(locked ? QColor(200, 40, 40) : QColor(40, 150, 60));
  p.drawRoundedRect(QRectF(12, 30, 40, 30), 6, 6);
  p.setBrush(Qt::white);
  p.drawEllipse(QRectF(28, 38, 8, 8));
  p.drawRect(QRectF(30, 44, 4, 9));
}

void deleteMark(QPainter& p) {
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(210, 30, 30));
  p.drawEllipse(QRectF(4, 4, 56, 56));
  p.setPen(QPen(Qt::white, 7, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(22, 22), QPointF(42, 42));
  p.drawLine(QPointF(42, 22), QPointF(22, 42));
}

void formMark(QPainter& p) {
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(30, 100, 200));
  p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
  p.setBrush(Qt::white);
  p.drawRect(QRectF(14, 12, 26, 40));
  p.setPen(QPen(QColor(30, 100, 200), 3));
  // Four text lines, at y = 20, 28, 36 and 44, in the background's blue on the white page.
  for (int y = 20; y <= 44; y += 8) p.drawLine(QPointF(18, y), QPointF(36, y));
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  QPainterPath arrow;
  arrow.moveTo(42, 22);
  arrow.lineTo(56, 32);
  arrow.lineTo(42, 42);
  arrow.closeSubpath();
  p.drawPath(arrow);
}

void cameraMark(QPainter& p, bool highlighted) {
  const QColor body = highlighted ? QColor(240, 150, 20) : QColor(50, 50, 50);
  p.setPen(Qt::NoPen);
  p.setBrush(body);
  p.drawRoundedRect(QRectF(4, 18, 56, 38), 7, 7);
  p.drawRect(QRectF(22, 10, 20, 10));
  p.setBrush(Qt::white);
  p.drawEllipse(QRectF(18, 23, 28, 28));
  p.setBrush(body);
  // Both circles are centred on (32, 37); with radii of 14 and 8 they leave a white ring 6 wide as
  // the lens.
  p.drawEllipse(QRectF(24, 29, 16, 16));
}

}  // namespace

QImage drawn(const QString& name) {
  QImage img = canvas();
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  if (name == QLatin1String("locked.png")) padlock(p, true);
  else if (name == QLatin1String("unlocked.png")) padlock(p, false);
  else if (name == QLatin1String("delete1.png")) deleteMark(p);
  else if (name == QLatin1String("gotoForm.png")) formMark(p);
  else if (name == QLatin1String("cam.png")) cameraMark(p, false);
  else if (name == QLatin1String("cam_highlight.png")) cameraMark(p, true);
  else {
    p.end();
    // A null image, not a blank square, so that a caller can tell an unknown name with isNull().
    return QImage();
  }
  p.end();
  return img;
}

QImage image(const QString& name) {
  // Objects are made on several threads during a page load.
  static QMutex lock;
  // Held through loading and drawing as well, so two threads asking for the same name do not both
  // make it.
  QMutexLocker hold(&lock);
  static QHash<QString, QImage> cache;
  auto it = cache.constFind(name);
  if (it != cache.cend()) return *it;
  QImage img;
  const QString file = res::path(QStringLiteral("images/") + name);
  if (files::exists(file)) img.load(file);
  // Also reached when the file exists but cannot be read, since a failed load leaves the image
  // null.
  if (img.isNull()) img = drawn(name);
  // A null result is cached too, so an unknown name is looked up on disk once. A resource file
  // added later is not noticed while the program runs.
  cache.insert(name, img);
  return img;
}

}  // namespace markerimages
