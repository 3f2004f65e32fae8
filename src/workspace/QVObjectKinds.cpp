/*
 * Lets callers treat any layer alike by asking its class at run time. Most functions cast to the
 * common annotation class and call its virtual or plain method there; a null layer or one of
 * another class falls through to a neutral answer or no action, so callers need not test first.
 * The layer headers are needed here because dynamic_cast wants complete types.
 */
#include "workspace/QVObjectKinds.h"

#include "document/QVAnnotationLayer.h"
#include "document/QVCameraLayer.h"
#include "document/QVShapeLayer.h"
#include "document/QVSymbolLayer.h"
#include "document/QVTextLayer.h"

namespace objkind {

namespace {
const QVAnnotationLayer* anno(const Layer* l) { return dynamic_cast<const QVAnnotationLayer*>(l); }
QVAnnotationLayer* anno(Layer* l) { return dynamic_cast<QVAnnotationLayer*>(l); }
}  // namespace

// A text layer gives 2, while a plain layer or null gives SELECTED_OBJECT_NONE.
int kindOf(const Layer* layer) {
  const QVAnnotationLayer* a = anno(layer);
  return a ? int(a->selectedObjectType()) : int(SELECTED_OBJECT_NONE);
}

bool isObjectLayer(const Layer* layer) { return kindOf(layer) != SELECTED_OBJECT_NONE; }

// These four give null when the layer is of another class, so the result must be tested before
// use.
QVShapeLayer* shape(Layer* layer) { return dynamic_cast<QVShapeLayer*>(layer); }
QVTextLayer* text(Layer* layer) { return dynamic_cast<QVTextLayer*>(layer); }
QVCameraLayer* camera(Layer* layer) { return dynamic_cast<QVCameraLayer*>(layer); }
QVSymbolLayer* symbol(Layer* layer) { return dynamic_cast<QVSymbolLayer*>(layer); }

int shapeType(const Layer* layer) {
  const auto* s = dynamic_cast<const QVShapeLayer*>(layer);
  return s ? s->shapeType() : 0;
}

bool isRulerOrLine(const Layer* layer) {
  const int t = shapeType(layer);
  return t == SHAPE_TYPE_RULER || t == SHAPE_TYPE_LINE;
}

bool isLocked(const Layer* layer) {
  const QVAnnotationLayer* a = anno(layer);
  return a && a->isLocked();
}

void setLocked(Layer* layer, bool locked) {
  if (QVAnnotationLayer* a = anno(layer)) a->setIsLocked(locked);
}

void highlight(Layer* layer) {
  if (QVAnnotationLayer* a = anno(layer)) a->highlight();
}

void unhighlight(Layer* layer) {
  if (QVAnnotationLayer* a = anno(layer)) a->unhighlight();
}

void movePosition(Layer* layer, QPointF delta) {
  if (QVAnnotationLayer* a = anno(layer)) a->movePosition(delta);
}

// The ruler and line test must come first, since the cast below accepts them as well.
void rotateBy(Layer* layer, double angle) {
  if (isRulerOrLine(layer)) return;
  if (QVAnnotationLayer* a = anno(layer)) a->updateObjectRotation(angle);
}

std::shared_ptr<Layer> clone(const Layer* layer) {
  const QVAnnotationLayer* a = anno(layer);
  return a ? a->clonedObject() : nullptr;
}

QString objectId(const Layer* layer) {
  const QVAnnotationLayer* a = anno(layer);
  return a ? a->objectId() : QString();
}

}  // namespace objkind
