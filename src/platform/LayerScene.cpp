/*
 * Takes top layers in, and detaches them before the base destructor would delete the items still
 * there.
 */
#include "platform/LayerScene.h"

#include "platform/Layer.h"

LayerScene::~LayerScene() {
  for (QGraphicsItem* item : items()) {
    if (item->parentItem()) continue;
    if (auto* layer = dynamic_cast<Layer*>(item)) layer->detachFromScene();
  }
}

void LayerScene::addLayer(Layer* layer) {
  if (layer && !layer->superlayer()) addItem(layer);
}
