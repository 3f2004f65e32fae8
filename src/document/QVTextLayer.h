#pragma once
// A text object: one line of text on the page in a colour and size of the
// user's choice; its position is the middle of its left edge.

#include <QPainter>
#include <memory>

#include "document/QVAnnotationLayer.h"
#include "document/QVTextInfo.h"
#include "platform/LayerText.h"

class QVTextLayer : public TextLayer, public QVAnnotationLayer {
 public:
  // initWithValues
  explicit QVTextLayer(QVObjectsContext& objects);
  // A new text at a canvas point in the current settings' colour and size.
  static std::shared_ptr<QVTextLayer> initWithPosition(QVObjectsContext& objects, QPointF position,
                                                       const QString& textInfo);
  // A text restored from its stored form.
  static std::shared_ptr<QVTextLayer> initWithTextInfo(QVObjectsContext& objects, const QVTextInfo& info);
  QVTextInfo getTextInfo() const;
  // A copy with a new id, not on any canvas yet.
  std::shared_ptr<QVTextLayer> clonedText() const;

  // The shared operations of annotation objects.
  Layer* layer() override { return this; }
  const Layer* layer() const override { return this; }
  QVSelectedObjectType selectedObjectType() const override { return SELECTED_OBJECT_TEXT; }
  QString objectId() const override { return textId; }
  std::shared_ptr<Layer> clonedObject() const override { return clonedText(); }
  // The TextRecord.
  QVariantMap getDictionary() const override;
  void updateObjectRotation(double angle) override { updateTextRotation(angle); }
  void updateObjectScale(double factor) override { updateScale(factor); }
  void updateForZoom() override { updateContentScale(); }

  void updateTextRotation(double angle) { rotateBy(angle); }
  void updateContentScale();
  void updateFontSizeTo(double size);
  // Pinch: the font size grows by the factor, and so does the frame.
  void updateScale(double factor);
  void updateText(const QString& text);
  void updateBounds();
  QSizeF getTextBoundsSize() const;
  void highlight() override;
  void unhighlight() override;
  // Draws the text as vector text into an export, in the export view's
  // coordinates.
  QPainter* getTextContext(QPainter* context) const;

  QString textId;
  float contentScaleToScale1 = 1.0f;
  QString textName;
  QString excelCellReference;
};
