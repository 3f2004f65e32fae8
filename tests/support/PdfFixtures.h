#pragma once
// PDFs for the tests: drawn with QPdfWriter, or written by hand where the
// page dictionary itself matters (crop box, /Rotate, no pages).

#include <QColor>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace testsupport {

// One page per size (points). Each page is white with a black square of
// 20 points whose top left corner lies 10 points from the page's top left,
// and its page number as text in the middle.
bool writeDrawnPdf(const QString& path, const QList<QSizeF>& pageSizes);

// A one-page PDF written by hand: media box `media`, optional extra page
// dictionary entries (for example "/CropBox [...]" or "/Rotate 90") and
// black squares filled at the given user-space rectangles.
bool writeRawPdf(const QString& path, const QRectF& media, const QString& extraEntries,
                 const QList<QRectF>& blackRects);

// A one-page PDF written by hand with the given content stream and page
// resources (the inside of a /Resources dictionary); `moreObjects` become
// objects 5, 6, ... for the resources to refer to.
bool writeContentPdf(const QString& path, const QRectF& media, const QByteArray& content,
                     const QByteArray& resources = QByteArray(), const QList<QByteArray>& moreObjects = {});

// A valid PDF file with no page at all.
bool writeEmptyPdf(const QString& path);

}  // namespace testsupport
