#pragma once
// The snapshot of an annotated page: the original page's own content stream
// and resources, placed at a transform as a form, with an overlay page (made
// by QPdfWriter) placed on top the same way; one PDF page, all vector, the
// fonts of both kept as they are embedded.

#include <QByteArray>
#include <QSizeF>
#include <QString>
#include <QTransform>

namespace pdf {

struct SnapshotPage {
  QString sourcePath;       // the drawing
  int pageIndex = 0;        // counted from 0
  QSizeF size;              // the output page, in points
  QTransform frameToOutput; // page frame at scale 1 (media box, y down) to output points (y down)
  // A PDF whose first page goes on top, stretched to `size`: the bytes when
  // given, else the file at the path; neither means no overlay.
  QByteArray overlayData;
  QString overlayPath;
};

struct Snapshot {
  QByteArray bytes;  // a whole PDF, or empty
  QString error;
  bool ok() const { return !bytes.isEmpty() && error.isEmpty(); }
};

Snapshot makeSnapshot(const SnapshotPage& page);

// Writes `outPath` whole or not at all.
bool writeSnapshot(const SnapshotPage& page, const QString& outPath, QString* error = nullptr);

}  // namespace pdf
