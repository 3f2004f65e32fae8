#pragma once
// The snapshot of an annotated page: the original page as vectors at a
// transform, with an overlay page drawn on top, written as one PDF page.

#include <QSizeF>
#include <QString>
#include <QTransform>

namespace pdf {

struct SnapshotPage {
  QString sourcePath;       // the drawing
  int pageIndex = 0;        // counted from 0
  QSizeF size;              // the output page, in points
  QTransform frameToOutput; // page frame at scale 1 (media box, y down) to output points (y down)
  QString overlayPath;      // a PDF whose first page goes on top, stretched to `size`; may be empty
};

// Writes `outPath` whole or not at all.
bool writeSnapshot(const SnapshotPage& page, const QString& outPath, QString* error = nullptr);

}  // namespace pdf
