/*
 * Paints a one-page PDF with a painter on a PDF writer and returns how many line segments went
 * into it. Every line passes through one lambda that draws and counts, so the returned number
 * matches the drawing; the labels are not counted. The random generator has a fixed seed, so each
 * run measures the same plan.
 */
#pragma once
// A heavy floor plan drawn here: A1 portrait with about 20,000 line segments
// (walls, doors, hatching, a grid) and a few hundred room labels.

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QString>

namespace bench {

// A1 is 594 x 841 mm, which at 72 points to the inch rounds to 1684 x 2384.
inline constexpr double kA1Width = 1684.0, kA1Height = 2384.0;

inline int writeHeavyPlan(const QString& path) {
  QPdfWriter writer(path);
  // At 72 dpi one painter unit is one point, and with no margins the coordinates below run over
  // the full page.
  writer.setResolution(72);
  writer.setPageLayout(QPageLayout(QPageSize(QSizeF(kA1Width, kA1Height), QPageSize::Point, QString(),
                                             QPageSize::ExactMatch),
                                   QPageLayout::Portrait, QMarginsF()));
  QPainter p(&writer);
  QRandomGenerator rng(20261218);
  int segments = 0;
  auto line = [&](double x1, double y1, double x2, double y2) {
    p.drawLine(QLineF(x1, y1, x2, y2));
    ++segments;
  };
  // Grid.
  p.setPen(QPen(QColor(180, 180, 180), 0.3));
  for (double x = 40; x < kA1Width - 40; x += 20) line(x, 40, x, kA1Height - 40);
  for (double y = 40; y < kA1Height - 40; y += 20) line(40, y, kA1Width - 40, y);
  // Rooms: walls, doors and hatching.
  const int cols = 14, rows = 20;
  // A 60-point border is left on each side. The 280 rooms draw 4 + 12 + 54 = 70 lines each, 19,600
  // together, and the grid adds 81 + 116.
  const double rw = (kA1Width - 120) / cols, rh = (kA1Height - 120) / rows;
  QFont font = p.font();
  font.setPointSizeF(6);
  p.setFont(font);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const double x = 60 + c * rw, y = 60 + r * rh;
      p.setPen(QPen(Qt::black, 1.2));
      line(x, y, x + rw, y);
      line(x, y, x, y + rh);
      line(x + rw, y, x + rw, y + rh);
      line(x, y + rh, x + rw, y + rh);
      p.setPen(QPen(Qt::black, 0.4));
      for (int k = 0; k < 12; ++k) {  // door swings and furniture strokes
        const double ax = x + rng.bounded(rw), ay = y + rng.bounded(rh);
        line(ax, ay, ax + rng.bounded(20.0) - 10, ay + rng.bounded(20.0) - 10);
      }
      p.setPen(QPen(QColor(90, 90, 160), 0.25));
      for (int k = 0; k < 54; ++k) {  // hatching
        // t runs from 1/55 to 54/55, so the diagonals from the top wall to the left wall never
        // reach a corner.
        const double t = (k + 1) / 55.0;
        line(x + t * rw, y + 4, x + 4, y + t * rh);
      }
      p.setPen(Qt::black);
      p.drawText(QPointF(x + 6, y + 12), QString("Room %1.%2").arg(r + 1).arg(c + 1));
      p.drawText(QPointF(x + 6, y + 20), QString("%1 m2").arg(8 + (r * cols + c) % 30));
    }
  }
  // Ending the painter completes the PDF, so callers can open the file once this returns.
  p.end();
  return segments;
}

}  // namespace bench
