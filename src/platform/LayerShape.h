#pragma once
// A layer that paints a path: winding fill, then the stroke (round caps and
// miter joins unless set otherwise; a width of 0 draws no stroke).

#include "platform/Layer.h"
#include "platform/LayerPath.h"

class ShapeLayer : public Layer {
 public:
  const Path& path() const { return path_; }
  void setPath(const Path& p);
  double lineWidth() const { return lineWidth_; }
  void setLineWidth(double w);
  QColor strokeColor() const { return stroke_; }
  void setStrokeColor(const QColor& c);
  // Invalid or transparent: no fill.
  QColor fillColor() const { return fill_; }
  void setFillColor(const QColor& c);
  Qt::PenCapStyle lineCap() const { return cap_; }
  void setLineCap(Qt::PenCapStyle c);
  Qt::PenJoinStyle lineJoin() const { return join_; }
  void setLineJoin(Qt::PenJoinStyle j);

 protected:
  QRectF paintedRect() const override;
  void paintContent(QPainter* painter) override;

 private:
  Path path_;
  QPainterPath painterPath_;
  double lineWidth_ = 1.0;
  QColor stroke_ = Qt::black;
  QColor fill_;
  Qt::PenCapStyle cap_ = Qt::RoundCap;
  Qt::PenJoinStyle join_ = Qt::MiterJoin;
};
