/*
 * Each picture is painted on a transparent pixmap in the coordinates of a fixed grid, 30 by 30 for
 * the row icons and 24 by 23 for the bar images, and the painter is scaled from that grid to the
 * size asked for. Nothing is kept between calls, so a caller filling many rows should fetch an
 * image once and reuse it. As QPixmap requires, a QGuiApplication must exist first.
 */
#include "screens/QVPdfSelectionImages.h"

#include <QPainter>
#include <QPainterPath>

namespace pdfSelectionImages {

namespace {

// A new QPixmap holds undefined pixels, so the transparent fill is needed before anything is
// painted over it.
QPixmap canvas(QSize size) {
  QPixmap pm(size);
  pm.fill(Qt::transparent);
  return pm;
}

void antialias(QPainter& p) { p.setRenderHint(QPainter::Antialiasing, true); }

}  // namespace

QPixmap folderIcon(QSize size) {
  QPixmap pm = canvas(size);
  QPainter p(&pm);
  antialias(p);
  // Maps the grid to the real size: 60 x 60 doubles every coordinate and the pen widths too. Width
  // and height scale separately, so a size that is not square stretches the picture.
  p.scale(size.width() / 30.0, size.height() / 30.0);
  // A tab on top of a body, in the usual folder yellow.
  QPainterPath tab;
  tab.moveTo(3, 8);
  tab.lineTo(3, 6);
  tab.quadTo(3, 5, 4, 5);
  tab.lineTo(11, 5);
  tab.lineTo(13, 8);
  tab.closeSubpath();
  p.setPen(QPen(QColor(176, 128, 20), 1));
  p.setBrush(QColor(240, 190, 70));
  p.drawPath(tab);
  p.drawRoundedRect(QRectF(3, 8, 24, 17), 1.5, 1.5);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 214, 110));
  p.drawRoundedRect(QRectF(4, 11, 22, 13), 1, 1);
  return pm;
}

QPixmap fileIcon(QSize size) {
  QPixmap pm = canvas(size);
  QPainter p(&pm);
  antialias(p);
  p.scale(size.width() / 30.0, size.height() / 30.0);
  // A sheet with a folded corner and a red band reading "PDF".
  QPainterPath sheet;
  sheet.moveTo(6, 3);
  sheet.lineTo(19, 3);
  sheet.lineTo(25, 9);
  sheet.lineTo(25, 27);
  sheet.lineTo(6, 27);
  sheet.closeSubpath();
  p.setPen(QPen(QColor(110, 110, 110), 1));
  p.setBrush(Qt::white);
  p.drawPath(sheet);
  QPainterPath fold;
  fold.moveTo(19, 3);
  fold.lineTo(19, 9);
  fold.lineTo(25, 9);
  p.setBrush(QColor(220, 220, 220));
  p.drawPath(fold);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(200, 30, 30));
  p.drawRect(QRectF(4, 15, 19, 8));
  QFont f = p.font();
  f.setPixelSize(7);
  f.setBold(true);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(QRectF(4, 15, 19, 8), Qt::AlignCenter, QStringLiteral("PDF"));
  return pm;
}

QPixmap barButtonImage(const QString& name, QSize size) {
  QPixmap pm = canvas(size);
  QPainter p(&pm);
  antialias(p);
  p.scale(size.width() / 24.0, size.height() / 23.0);
  QPen pen(QColor(30, 30, 30), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  if (name == QLatin1String("barButtonBack.png")) {
    QPainterPath a;
    a.moveTo(14, 4);
    a.lineTo(6, 11.5);
    a.lineTo(14, 19);
    p.drawPath(a);
  } else if (name == QLatin1String("barButtonScan.png")) {
    // Corner marks around a few bars.
    for (QPointF c : {QPointF(3, 3), QPointF(21, 3), QPointF(3, 20), QPointF(21, 20)}) {
      // The arms point inwards from each corner: (21, 3) gives dx = -4 and dy = 4, hence lines to
      // (17, 3) and (21, 7).
      const double dx = c.x() < 12 ? 4 : -4, dy = c.y() < 11 ? 4 : -4;
      p.drawLine(c, c + QPointF(dx, 0));
      p.drawLine(c, c + QPointF(0, dy));
    }
    p.setPen(QPen(QColor(30, 30, 30), 1.2));
    for (double x : {8.0, 10.0, 11.5, 14.0, 16.0}) p.drawLine(QPointF(x, 7), QPointF(x, 16));
  } else if (name == QLatin1String("barButtonPhoto.png")) {
    p.drawRoundedRect(QRectF(2, 6, 20, 14), 2, 2);
    p.drawRect(QRectF(8, 3, 8, 3));
    p.drawEllipse(QPointF(12, 13), 4, 4);
  } else if (name == QLatin1String("barButtonClose.png")) {
    p.drawLine(QPointF(6, 5.5), QPointF(18, 17.5));
    p.drawLine(QPointF(18, 5.5), QPointF(6, 17.5));
  } else if (name == QLatin1String("barButtonSync.png")) {
    // drawArc() takes sixteenths of a degree, counter-clockwise from three o'clock. The arcs cover
    // 30 to 180 and 210 to 360 degrees, and the arrowheads sit at the two gaps, mirrored through
    // the centre (12, 11.5).
    p.drawArc(QRectF(4, 3.5, 16, 16), 30 * 16, 150 * 16);
    p.drawArc(QRectF(4, 3.5, 16, 16), 210 * 16, 150 * 16);
    p.setBrush(QColor(30, 30, 30));
    p.setPen(Qt::NoPen);
    QPolygonF head1{QPointF(19.5, 3.5), QPointF(20.5, 9.5), QPointF(15, 8)};
    QPolygonF head2{QPointF(4.5, 19.5), QPointF(3.5, 13.5), QPointF(9, 15)};
    p.drawPolygon(head1);
    p.drawPolygon(head2);
  } else {
    // An unknown name ends in a null pixmap, from which barButtonIcon() makes a null icon.
    p.end();
    return QPixmap();
  }
  return pm;
}

QIcon barButtonIcon(const QString& name) { return QIcon(barButtonImage(name)); }

}  // namespace pdfSelectionImages
