#pragma once
// A scene of layers. Its top layers belong to their shared_ptrs, so the scene
// takes them out before it goes instead of deleting them.

#include <QGraphicsScene>

class Layer;

class LayerScene : public QGraphicsScene {
 public:
  using QGraphicsScene::QGraphicsScene;
  ~LayerScene() override;
  // Adds a layer at the top level of the scene.
  void addLayer(Layer* layer);
};
