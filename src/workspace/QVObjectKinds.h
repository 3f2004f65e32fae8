#pragma once
// The annotation objects as the canvas and the drawing screen's commands
// handle them: what kind a layer is and the operations every kind offers
// (lock, highlight, move, turn, clone), dispatched on the layer's class.

#include <QPointF>
#include <QString>
#include <memory>

class Layer;
class QVShapeLayer;
class QVTextLayer;
class QVCameraLayer;
class QVSymbolLayer;

namespace objkind {

// The selection kind of an object layer (shape 1, text 2, camera 3, symbol
// 6); 0 for any other layer.
int kindOf(const Layer* layer);
bool isObjectLayer(const Layer* layer);

QVShapeLayer* shape(Layer* layer);
QVTextLayer* text(Layer* layer);
QVCameraLayer* camera(Layer* layer);
QVSymbolLayer* symbol(Layer* layer);
// The shape's type when the layer is a shape, else 0.
int shapeType(const Layer* layer);
bool isRulerOrLine(const Layer* layer);

bool isLocked(const Layer* layer);
void setLocked(Layer* layer, bool locked);
void highlight(Layer* layer);
void unhighlight(Layer* layer);
void movePosition(Layer* layer, QPointF delta);
// Turns by an angle; rulers and lines stay as they are.
void rotateBy(Layer* layer, double angle);
// A copy with a new id, on no canvas yet; null for kinds without one.
std::shared_ptr<Layer> clone(const Layer* layer);
// The identifier of the object.
QString objectId(const Layer* layer);

}  // namespace objkind
