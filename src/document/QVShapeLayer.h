#pragma once
// A drawn annotation: free-hand or polyline shape, marker stroke, ruler (a
// segment with end ticks and a length label), straight line, or area (a
// closed polygon with a translucent fill and a surface label).
//
// Its path is in its own coordinates, which equal the canvas units of the
// device that drew it: the bounds keep the path's own origin, and moves change
// only the position.

#include "document/QVAnnotationLayer.h"
#include "document/QVRulerTextLayer.h"
#include "platform/LayerShape.h"

#include <QVariantList>
#include <memory>
#include <optional>

class QVShapePath;
class QVPolygon;  // a room outline of the rooms file

enum QVShapeType {
  SHAPE_TYPE_NONE = 0,
  SHAPE_TYPE_NORMAL = 1,
  SHAPE_TYPE_MARK = 2,
  SHAPE_TYPE_RULER = 3,
  SHAPE_TYPE_LINE = 4,
  SHAPE_TYPE_AREA = 5,
};

class QVShapeLayer : public ShapeLayer, public QVAnnotationLayer {
 public:
  explicit QVShapeLayer(QVObjectsContext& objects);

  static QString getShapeName() { return QStringLiteral("SHAPE_LAYER"); }

  static std::shared_ptr<QVShapeLayer> initWithValues(QVObjectsContext& objects);
  static std::shared_ptr<QVShapeLayer> initWithPath(QVObjectsContext& objects, const Path& path,
                                                    int shapeType, QPointF position,
                                                    bool isSetPositionFromBounds);
  // Null when the record is faulty: a path element shorter than its type
  // needs, or a coordinate that is not a finite number.
  static std::shared_ptr<QVShapeLayer> initWithDictionary(QVObjectsContext& objects,
                                                          const QVariantMap& record);
  // initWithDictionary in two steps: the record's values, read without
  // touching a layer or the canvas (so a page's records can be read side
  // by side on several threads while the canvas waits), and the layer made
  // from them.
  struct Record {
    QPointF position;  // as stored: PDF page units
    int type = 0;
    Path path;  // in this canvas's units
    QString shapeId;
    QColor color;
    double lineWidth = 0;
    bool isLocked = false;
    QPointF startPoint, endPoint;  // in this canvas's units
    double angle = 0, scale = 1;
    bool isUserDefinedLength = false;
    qint32 userDefinedLength = 0;
    double actualValue = 0, rulerLength = 0;  // as stored
    double textAngle = 0;
    bool isTextHidden = false;
  };
  static std::optional<Record> readRecord(const QVObjectsContext& objects, const QVariantMap& record);
  static std::shared_ptr<QVShapeLayer> initWithRecord(QVObjectsContext& objects, const Record& record);

  void updateOtherInfoWithLineWidth(double lineWidth, const QColor& color);
  void addAreaTextAtPosition(QPointF position, double area);
  void updateAreaFillColor(const QColor& color);
  void updateAreaFillColor(const QColor& color, double rotation, bool isHidden);
  void addRulerTextWithShapePath(const QVShapePath& shapePath);
  void addRulerTextAtStartPoint(QPointF startPoint, QPointF endPoint, bool isUserDefinedLength,
                                qint32 userDefinedLength);

  void updateShapeScale(double factor);
  void updateShapeScaleTo(double scale);
  void updateShapeRotation(double angle);
  void updateRulerPathAndText();
  void updateRulerPath();
  void updateRulerText();
  void updateAreaText();

  // The path of a ShapeData array, every coordinate converted from the
  // writer's canvas to this one; nothing when the data is faulty.
  static std::optional<Path> getShapePath(const QVObjectsContext& objects, const QVariantList& shapeData);
  static QVariantList getShapeData(const Path& path);
  // coordinate × pdfScaleToScale1FromPlist / pdfScaleToScale1.
  static double getMovedValue(const QVObjectsContext& objects, double value);

  std::shared_ptr<QVShapeLayer> clonedShape() const;

  // QVAnnotationLayer
  Layer* layer() override { return this; }
  const Layer* layer() const override { return this; }
  QVSelectedObjectType selectedObjectType() const override { return SELECTED_OBJECT_SHAPE; }
  QString objectId() const override { return shapeId_; }
  std::shared_ptr<Layer> clonedObject() const override { return clonedShape(); }
  QVariantMap getDictionary() const override;
  void highlight() override;
  void unhighlight() override;
  void updateObjectRotation(double angle) override;  // not rulers and lines
  void updateObjectScale(double factor) override;    // free-hand and marker only
  void updateForZoom() override;

  // Fields.
  const Path& pathRef() const { return pathRef_; }
  bool isPlacedFromXml() const { return isPlacedFromXml_; }
  void setIsPlacedFromXml(bool v) { isPlacedFromXml_ = v; }
  QString shapeId() const { return shapeId_; }
  void setShapeId(const QString& id) { shapeId_ = id; }
  const std::shared_ptr<QVRulerTextLayer>& rulerTextLayer() const { return rulerTextLayer_; }
  const std::shared_ptr<const QVPolygon>& polygonInfoFromXml() const { return polygonInfoFromXml_; }
  void setPolygonInfoFromXml(std::shared_ptr<const QVPolygon> p) { polygonInfoFromXml_ = std::move(p); }
  double lineWidthUserDefined() const { return lineWidthUserDefined_; }
  void setLineWidthUserDefined(double w) { lineWidthUserDefined_ = float(w); }
  int shapeType() const { return shapeType_; }
  void setShapeType(int t) { shapeType_ = t; }
  QPointF startPoint() const { return startPoint_; }
  void setStartPoint(QPointF p) { startPoint_ = p; }
  QPointF endPoint() const { return endPoint_; }
  void setEndPoint(QPointF p) { endPoint_ = p; }

  // The least side of a new shape's box: 10 on a phone, 50/3 on a tablet.
  static double minimumSide(const QVObjectsContext& objects);

 private:
  bool widthFollowsScale() const;
  void setLabel(std::shared_ptr<QVRulerTextLayer> label);

  Path pathRef_;
  bool isPlacedFromXml_ = false;
  QString shapeId_;
  std::shared_ptr<QVRulerTextLayer> rulerTextLayer_;
  std::shared_ptr<const QVPolygon> polygonInfoFromXml_;
  Stored<QVariantList> storedShapeData_;  // getDictionary's "ShapeData"
  float lineWidthUserDefined_ = 1.0f;
  int shapeType_ = SHAPE_TYPE_NONE;
  QPointF startPoint_;
  QPointF endPoint_;
};
