#pragma once
// What camera and symbol objects share: a 35-unit marker that keeps its size
// on screen whatever the zoom, with a numbered caption beside it, and the
// caption label itself (also used by the selection overlay for a camera's
// number).

#include <QPainter>
#include <QSizeF>

#include "platform/Layer.h"
#include "platform/LayerText.h"

// The caption: one line in black at size 15, its left edge 5.95 units right
// of the marker and its middle level with the marker's.
class QVMarkerTextLayer : public TextLayer {
 public:
  explicit QVMarkerTextLayer(const QString& text);

  // The bounds' size := getTextBoundsSize, origin unchanged.
  void updateBounds();
  // The natural single-line size; 0.82 of its height when the text has no
  // letter reaching below the line ("gjpqy").
  QSizeF getTextBoundsSize() const;
  // Draws the caption into an export, beside the given marker (or beside the
  // canvas origin without one), in the export view's coordinates (the marker's
  // objects context maps them).
  void getTextContext(QPainter* context, const Layer* marker) const;

  static constexpr double kFontSize = 15;
  static inline const QPointF kPlace{40.95, 17.412935};
};

class QVObjectsContext;

class QVMarkerLayer : public Layer {
 public:
  static constexpr double kSide = 35;

  // The zoom compensation: transform := a scale of 1/k, the rotation kept.
  void updateMarkerScaleTo(double k);
  // Multiplies the transform by a scale of 1/x.
  void updateMarkerScale(double x);
  // Turns by an angle on top of the transform.
  void updateMarkerRotation(double angle);
  // Sets the rotation, the scale kept.
  void updateMarkerRotationTo(double angle);
  // The zoom factor of the drawing screen (pdfScale x pdfScaleToScale1).
  static double currentZoom(const QVObjectsContext& objects);

  QVMarkerTextLayer* captionLayer() const { return caption_.get(); }
  QString captionText() const { return caption_ ? caption_->text() : QString(); }

 protected:
  QVMarkerLayer();
  // Makes the caption label and adds it as a sublayer.
  void addCaption(const QString& text);
  std::shared_ptr<QVMarkerTextLayer> caption_;
};

// Whether a text has a letter reaching below the line.
bool hasDescender(const QString& text);
