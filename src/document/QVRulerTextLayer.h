#pragma once
// The label of a ruler (its measured or typed length) or of an area (its
// surface), shown in millimetres and square metres or inches and square feet
// against the drawing scale. It keeps 15 points on screen at every zoom and
// turns with its segment so it never reads upside down.

#include "platform/LayerText.h"

#include <QLineF>
#include <QPainter>
#include <array>
#include <memory>

class QVObjectsContext;
class QVShapeLayer;

class QVRulerTextLayer : public TextLayer {
 public:
  // The units, drawing scale and zoom come from the objects context, which
  // outlives the label.
  explicit QVRulerTextLayer(const QVObjectsContext& objects);

  static std::shared_ptr<QVRulerTextLayer> initWithValues(const QVObjectsContext& objects);
  static std::shared_ptr<QVRulerTextLayer> initWithAreaTextPosition(const QVObjectsContext& objects,
                                                                    QPointF position, double area);
  static std::shared_ptr<QVRulerTextLayer> initWithStartEndPoints(const QVObjectsContext& objects,
                                                                  QPointF startPoint, QPointF endPoint);
  static std::shared_ptr<QVRulerTextLayer> initWithStartEndPointsForTextUnderline(
      const QVObjectsContext& objects, QPointF startPoint, QPointF endPoint, qint32 userDefinedLength);

  // Following a segment (canvas units).
  void updateLengthAndRotation(QPointF startPoint, QPointF endPoint);
  void updateTextRotation(QPointF startPoint, QPointF endPoint);
  void updateLength(QPointF startPoint, QPointF endPoint);
  void updateUserDefinedPositionAndRotation(QPointF startPoint, QPointF endPoint);
  void updateUserDefinedLengthAndRotation(QPointF startPoint, QPointF endPoint, qint32 userDefinedLength);
  void updatePosition(QPointF startPoint, QPointF endPoint);

  // Texts.
  qint64 getRulerLengthAsLong() const;
  QString getRulerLengthWithUnits() const;
  qint64 getUserDefinedLengthAsPerCurrentUnits() const;
  QString getUserDefinedLengthWithUnits() const;
  QString getUserDefinedLengthAsString() const;
  QString getRulerLengthAsString() const;
  QString getAreaTextWithUnits() const;
  QString getAreaTextWithUnitsForPdf() const;
  void updateRulerText();
  void updateAreaText();
  void updateUserDefinedLength(qint32 length);
  void updateUserDefinedLengthColor(const QColor& color);
  void updateUserDefinedLength(qint32 length, const QColor& color);
  void updateColor(const QColor& color);
  std::array<double, 4> getForegroundColorComponents() const;
  double getRotation() const { return transformRotation(); }

  // Zoom.
  double getFontSize() const;
  void updateContentScale();
  void updateFontSize();
  void updateBounds();
  void updateContentScaleAndOthers();
  void updateContentScaleAndOthers(QPointF startPoint, QPointF endPoint);

  // Where and how the label is drawn into an export, in the coordinates of
  // the view the export renders.
  struct ExportText {
    QPointF point;        // the text's origin (its baseline start)
    double rotation = 0;  // radians
    QString text;
    double fontSize = 0;
    bool hasUnderline = false;
    QLineF underline;
  };
  ExportText getExportText(const QVShapeLayer* shapeLayer) const;
  // Draws the label as text into the export's painter; returns the painter.
  QPainter* getTextContext(QPainter* context, const QVShapeLayer* shapeLayer) const;

  bool isUserDefinedLength() const { return isUserDefinedLength_; }
  void setIsUserDefinedLength(bool v) { isUserDefinedLength_ = v; }
  bool isHiddenWhileExportToPdf() const { return isHiddenWhileExportToPdf_; }
  void setIsHiddenWhileExportToPdf(bool v) { isHiddenWhileExportToPdf_ = v; }
  qint32 userDefinedLength() const { return userDefinedLength_; }
  void setUserDefinedLength(qint32 v) { userDefinedLength_ = v; }
  double actualValue() const { return actualValue_; }
  void setActualValue(double v) { actualValue_ = v; }

  static QString lengthUnitText(bool metric);
  static QString areaUnitText(bool metric, bool forPdf);

 private:
  QString areaNumberText() const;

  const QVObjectsContext* objects_;
  bool isUserDefinedLength_ = false;
  bool isHiddenWhileExportToPdf_ = false;
  qint32 userDefinedLength_ = 0;
  double actualValue_ = 0;
};
