#include "workspace/QVObjectKinds.h"

#include "context/QVPdfContainerState.h"
#include "document/QVCameraLayer.h"
#include "document/QVShapeLayer.h"
#include "document/QVTextLayer.h"

namespace objkind {

namespace {
template <class T>
T* as(Layer* l) {
  return dynamic_cast<T*>(l);
}
template <class T>
const T* as(const Layer* l) {
  return dynamic_cast<const T*>(l);
}
}  // namespace

int kindOf(const Layer* layer) {
  if (!layer) return SELECTED_OBJECT_NONE;
  if (as<QVShapeLayer>(layer)) return SELECTED_OBJECT_SHAPE;
  if (as<QVTextLayer>(layer)) return SELECTED_OBJECT_TEXT;
  if (as<QVCameraLayer>(layer)) return SELECTED_OBJECT_CAMERA;
  return SELECTED_OBJECT_NONE;
}

bool isObjectLayer(const Layer* layer) { return kindOf(layer) != SELECTED_OBJECT_NONE; }

QVShapeLayer* shape(Layer* layer) { return as<QVShapeLayer>(layer); }
QVTextLayer* text(Layer* layer) { return as<QVTextLayer>(layer); }
QVCameraLayer* camera(Layer* layer) { return as<QVCameraLayer>(layer); }

int shapeType(const Layer* layer) {
  const auto* s = as<QVShapeLayer>(layer);
  return s ? s->shapeType() : 0;
}

bool isRulerOrLine(const Layer* layer) {
  const int t = shapeType(layer);
  return t == SHAPE_TYPE_RULER || t == SHAPE_TYPE_LINE;
}

bool isLocked(const Layer* layer) {
  if (const auto* s = as<QVShapeLayer>(layer)) return s->isLocked();
  if (const auto* t = as<QVTextLayer>(layer)) return t->isLocked;
  if (const auto* c = as<QVCameraLayer>(layer)) return c->isLocked;
  return false;
}

void setLocked(Layer* layer, bool locked) {
  if (auto* s = as<QVShapeLayer>(layer)) s->setIsLocked(locked);
  else if (auto* t = as<QVTextLayer>(layer)) t->isLocked = locked;
  else if (auto* c = as<QVCameraLayer>(layer)) c->isLocked = locked;
}

void highlight(Layer* layer) {
  if (auto* s = as<QVShapeLayer>(layer)) s->highlight();
  else if (auto* t = as<QVTextLayer>(layer)) t->highlight();
  else if (auto* c = as<QVCameraLayer>(layer)) c->highlight();
}

void unhighlight(Layer* layer) {
  if (auto* s = as<QVShapeLayer>(layer)) s->unhighlight();
  else if (auto* t = as<QVTextLayer>(layer)) t->unhighlight();
  else if (auto* c = as<QVCameraLayer>(layer)) c->unhighlight();
}

void movePosition(Layer* layer, QPointF delta) {
  if (auto* s = as<QVShapeLayer>(layer)) s->movePosition(delta);
  else if (auto* t = as<QVTextLayer>(layer)) t->movePosition(delta);
  else if (auto* c = as<QVCameraLayer>(layer)) c->movePosition(delta);
}

void rotateBy(Layer* layer, double angle) {
  if (auto* s = as<QVShapeLayer>(layer)) {
    if (!isRulerOrLine(s)) s->updateShapeRotation(angle);
  } else if (auto* t = as<QVTextLayer>(layer)) {
    t->updateTextRotation(angle);
  } else if (auto* c = as<QVCameraLayer>(layer)) {
    c->updateCameraRotation(angle);
  }
}

std::shared_ptr<Layer> clone(const Layer* layer) {
  if (const auto* s = as<QVShapeLayer>(layer)) return s->clonedShape();
  if (const auto* t = as<QVTextLayer>(layer)) return t->clonedObject();
  if (const auto* c = as<QVCameraLayer>(layer)) return c->clonedObject();
  return nullptr;
}

QString objectId(const Layer* layer) {
  if (const auto* s = as<QVShapeLayer>(layer)) return s->shapeId();
  if (const auto* t = as<QVTextLayer>(layer)) return t->textId;
  if (const auto* c = as<QVCameraLayer>(layer)) return c->cameraId;
  return {};
}

}  // namespace objkind
