/*
 * Paints two pictures in memory at whatever size the caller asks for, taking the size of plan and
 * lettering from the shorter side. The splash is built up in layers: gradient, plan, then two
 * lines of text. The logo puts the same plan on a rounded square with the name to its right. The
 * shared plan routine leaves its own pen and brush in the painter, so the callers set a pen again
 * before they write text.
 */
#include "screens/QVSplashArt.h"

#include <QLinearGradient>
#include <QPainter>

namespace splash {
namespace {

void drawPlan(QPainter& p, const QRectF& r, const QColor& ink) {
  p.setPen(QPen(ink, 3));
  p.setBrush(Qt::NoBrush);
  p.drawRect(r);
  const double w = r.width(), h = r.height();
  p.drawLine(QPointF(r.left() + w * 0.45, r.top()), QPointF(r.left() + w * 0.45, r.top() + h * 0.6));
  p.drawLine(QPointF(r.left(), r.top() + h * 0.6), QPointF(r.right(), r.top() + h * 0.6));
  p.drawLine(QPointF(r.left() + w * 0.7, r.top() + h * 0.6), QPointF(r.left() + w * 0.7, r.bottom()));
  p.setPen(QPen(ink, 1.5));
  const QRectF door(r.left() + w * 0.45 - 20, r.top() + h * 0.6 - 40, 40, 40);
  // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock, so this
  // is a quarter circle.
  p.drawArc(door, 0, 90 * 16);
}

}  // namespace

QImage splashImage(QSize size) {
  // A zero or negative side becomes 1, because a QPainter cannot paint on a null image.
  QImage img(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, 0, img.height());
  g.setColorAt(0, QColor(18, 52, 96));
  g.setColorAt(1, QColor(40, 110, 170));
  p.fillRect(img.rect(), g);
  const double s = std::min(img.width(), img.height());
  // At 768 x 1024, s is 768 and the plan is 537.6 x 345.6 with its top at 419.84, below the text,
  // which ends at 345.6.
  const QRectF plan(img.width() / 2.0 - s * 0.35, img.height() / 2.0 - s * 0.12, s * 0.7, s * 0.45);
  drawPlan(p, plan, QColor(255, 255, 255, 60));
  QFont f("DejaVu Sans", std::max(12, int(s / 12)), QFont::Bold);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(QRectF(0, img.height() * 0.15, img.width(), s / 6), Qt::AlignCenter, "Pelko Zezare");
  f.setPointSize(std::max(8, int(s / 40)));
  f.setBold(false);
  p.setFont(f);
  p.setPen(QColor(220, 230, 240));
  p.drawText(QRectF(0, img.height() * 0.15 + s / 6, img.width(), s / 12), Qt::AlignCenter,
             "Drawings on site");
  return img;
}

QImage logoImage(QSize size) {
  QImage img(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const double s = std::min(img.width(), img.height());
  // At 400 x 100, s is 100: the mark is a 92-pixel square at (4, 4) and the name starts at x =
  // 108.
  const QRectF mark(4, (img.height() - s) / 2 + 4, s - 8, s - 8);
  p.setBrush(QColor(18, 52, 96));
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(mark, s / 8, s / 8);
  drawPlan(p, mark.adjusted(s * 0.18, s * 0.22, -s * 0.18, -s * 0.22), Qt::white);
  p.setPen(QColor(18, 52, 96));
  QFont f("DejaVu Sans", std::max(10, int(s / 3)), QFont::Bold);
  p.setFont(f);
  p.drawText(QRectF(s + 8, 0, img.width() - s - 8, img.height()), Qt::AlignVCenter | Qt::AlignLeft,
             "Pelko Zezare");
  return img;
}

}  // namespace splash
