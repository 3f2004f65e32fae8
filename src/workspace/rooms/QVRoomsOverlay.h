#pragma once
// The rooms overlay of the drawing open: in debug mode the rooms of the
// drawing's rooms file are drawn on the canvas as locked, coloured area
// objects (one per room, coloured by the room's name), kept out of the
// drawing's data file and out of Remove all. A per-drawing offset, adjusted
// with one drag of the adjust-polygons command, moves them into register and
// is kept in the offset file beside the drawing.
//
// The drawing screen owns one and hands it the canvas of its page view.

#include <QColor>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "platform/LayerPath.h"
#include "workspace/rooms/QVXmlPolygonsSettings.h"

class Layer;
class QVPdfObjectsView;
class QVShapeLayer;
struct QVPolygon;
struct QVPolygonGroups;

class QVRoomsOverlay {
 public:
  using CanvasSource = std::function<QVPdfObjectsView*()>;
  explicit QVRoomsOverlay(CanvasSource canvas, QVXmlPolygonsSettings::DrawingPath currentDrawing = {});

  // The rooms file of a drawing: its path with ".xml" for its extension.
  static QString getPolygonXmlFile(const QString& drawingPath);
  QString getPolygonSettingsPlistPathFile() const { return settings_.getPolygonSettingsPlistPathFile(); }
  // Whether the drawing open has a rooms file (the Legend and Adjust
  // polygons buttons show then).
  bool hasRoomsFile() const;

  // Draws the rooms of the drawing open onto the canvas.
  void addPolygonsFromXml();
  // The same from rooms already read.
  void addPolygons(const QVPolygonGroups& rooms);
  // A rooms-file point (millimetres, y upwards) on the canvas (y downwards):
  // x / s, (H - y) / s with s the drawing scale in force and H the canvas's
  // frame height. Nothing when the scale is not a positive finite number or
  // the result is not finite.
  static std::optional<QPointF> getScaledPoint(QPointF point, double userDrawingScale, double frameHeight);
  std::optional<QPointF> getScaledPoint(QPointF point) const;
  std::shared_ptr<QVShapeLayer> addXmlPolygonShape(const Path& path, const std::shared_ptr<QVPolygon>& polygon);
  // The colour of a room name by its index in the sorted name list.
  static QColor getColor(const QStringList& roomNames, const QString& roomName);

  // The end of an adjusting drag: the rooms areas move by the drag and the
  // offsets of the drawing open grow by it and are saved.
  void adjustXmlPolygonsPositions(QPointF endPoint);
  void movePolygons(float xDistance, float yDistance);

  QVXmlPolygonsSettings& xmlPolygonsSettings() { return settings_; }

 private:
  Layer* canvasLayer() const;

  CanvasSource canvas_;
  QVXmlPolygonsSettings::DrawingPath drawing_;
  QVXmlPolygonsSettings settings_;
};
