/*
 * Paints the toolbox and line-width images into transparent pixmaps of the requested size. Each
 * function starts from a cleared pixmap and derives its coordinates from the pixmap's real size,
 * not from the argument, which may have been replaced. Nothing is cached, so each call paints
 * anew.
 */
#include "workspace/QVWorkspaceImages.h"

#include <QPainter>
#include <QPainterPath>

namespace workspaceImages {

namespace {

// An empty or invalid size becomes 1 x 1, because a painter cannot begin on a null pixmap. The
// fill is needed since a new pixmap's content is undefined.
QPixmap blank(QSize size) {
  QPixmap pm(size.isValid() && !size.isEmpty() ? size : QSize(1, 1));
  pm.fill(Qt::transparent);
  return pm;
}

}  // namespace

QPixmap toolIcon(Tool tool, QSize size) {
  QPixmap pm = blank(size);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  // The icons are drawn in a 100 x 100 space scaled to the shorter side, pen widths included: at
  // 78 pixels the 6-unit ink is 4.68 pixels wide. A size that is not square leaves the rest of the
  // longer side transparent.
  const double s = std::min(pm.width(), pm.height());
  p.scale(s / 100.0, s / 100.0);
  p.setBrush(QColor(250, 250, 250, 230));
  p.setPen(QPen(QColor(90, 90, 90), 3));
  p.drawRoundedRect(QRectF(3, 3, 94, 94), 14, 14);
  QPen ink(QColor(30, 30, 30), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(ink);
  p.setBrush(Qt::NoBrush);
  switch (tool) {
    case Tool::DrawShape: {
      QPainterPath path(QPointF(18, 70));
      path.cubicTo(30, 20, 50, 90, 62, 40);
      path.cubicTo(68, 20, 78, 30, 84, 26);
      p.drawPath(path);
      break;
    }
    case Tool::MarkShape: {
      // The translucent colour lets the button's face show through the broad stroke.
      QPen wide(QColor(255, 200, 0, 170), 18, Qt::SolidLine, Qt::RoundCap);
      p.setPen(wide);
      p.drawLine(QPointF(22, 70), QPointF(78, 32));
      break;
    }
    case Tool::DrawArea: {
      QPolygonF poly({QPointF(20, 75), QPointF(30, 25), QPointF(75, 20), QPointF(82, 72)});
      p.setBrush(QColor(0, 0, 255, 70));
      p.drawPolygon(poly);
      break;
    }
    case Tool::DrawRuler: {
      p.drawLine(QPointF(15, 60), QPointF(85, 60));
      p.drawLine(QPointF(15, 48), QPointF(15, 72));
      p.drawLine(QPointF(85, 48), QPointF(85, 72));
      QFont f;
      f.setPixelSize(22);
      p.setFont(f);
      p.drawText(QRectF(15, 18, 70, 28), Qt::AlignCenter, QStringLiteral("mm"));
      break;
    }
    case Tool::DrawLine:
      p.drawLine(QPointF(18, 80), QPointF(82, 20));
      break;
    case Tool::DrawText: {
      QFont f;
      f.setPixelSize(60);
      f.setBold(true);
      p.setFont(f);
      p.drawText(QRectF(0, 0, 100, 100), Qt::AlignCenter, QStringLiteral("T"));
      break;
    }
    case Tool::Camera: {
      p.setBrush(QColor(60, 60, 60));
      p.drawRoundedRect(QRectF(16, 32, 68, 46), 8, 8);
      p.drawRect(QRectF(36, 24, 24, 10));
      p.setBrush(QColor(230, 230, 230));
      p.drawEllipse(QPointF(50, 55), 14, 14);
      break;
    }
  }
  return pm;
}

QPixmap toolboxHandle(QSize size) {
  QPixmap pm = blank(size);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(90, 90, 90), 1.5));
  p.setBrush(QColor(240, 240, 240, 230));
  // Inset by half the 1.5 pen width, so the outline is not cut off at the edges.
  const QRectF r(0.75, 0.75, pm.width() - 1.5, pm.height() - 1.5);
  // The radius shrinks on narrow handles: width 22 gives 20.5 / 3, about 6.8, while width 50
  // reaches the limit of 8.
  p.drawRoundedRect(r, std::min(8.0, r.width() / 3), std::min(8.0, r.width() / 3));
  p.setPen(QPen(QColor(110, 110, 110), 2, Qt::SolidLine, Qt::RoundCap));
  const double cx = r.center().x();
  // Five grip lines around the centre, a tenth of the height apart and half the width long.
  for (int i = -2; i <= 2; ++i) {
    const double y = r.center().y() + i * r.height() / 10;
    p.drawLine(QPointF(cx - r.width() / 4, y), QPointF(cx + r.width() / 4, y));
  }
  return pm;
}

QPixmap widthStepIcon(bool plus, QSize size) {
  QPixmap pm = blank(size);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(90, 90, 90), 1.5));
  p.setBrush(QColor(245, 245, 245));
  p.drawEllipse(QRectF(1, 1, pm.width() - 2, pm.height() - 2));
  // A tenth of the width, but at least 2 pixels so that small icons keep a visible sign.
  p.setPen(QPen(QColor(30, 30, 30), std::max(2.0, pm.width() / 10.0), Qt::SolidLine, Qt::RoundCap));
  const QPointF c(pm.width() / 2.0, pm.height() / 2.0);
  const double a = pm.width() / 4.0;
  p.drawLine(c - QPointF(a, 0), c + QPointF(a, 0));
  if (plus) p.drawLine(c - QPointF(0, a), c + QPointF(0, a));
  return pm;
}

}  // namespace workspaceImages
