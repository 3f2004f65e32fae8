#pragma once
// The drawing screen's shared state: the drawing values the objects read,
// the objects' context over them, the selection. The drawing screen installs
// a fresh one when it is rebuilt; a default one exists before any screen.

#include <memory>
#include <vector>

#include "document/QVDrawingContext.h"
#include "document/QVObjectsContext.h"
#include "document/QVSelectedObjectType.h"

class Layer;
class QVSymbolInfo;

class QVPdfContainerState : public QVDrawingContext {
 public:
  // The objects read these values and the user's settings; the canvas of
  // the open page links itself, its overlay and the drawing's files in.
  QVPdfContainerState();
  QVPdfContainerState(const QVPdfContainerState&) = delete;
  QVPdfContainerState& operator=(const QVPdfContainerState&) = delete;

  QVObjectsContext& objects() { return objects_; }
  const QVObjectsContext& objects() const { return objects_; }

  static QVPdfContainerState* instance();
  static void setInstance(std::shared_ptr<QVPdfContainerState> state);

  const std::shared_ptr<Layer>& selectedObject() const { return selectedObject_; }
  void setSelectedObject(std::shared_ptr<Layer> v) { selectedObject_ = std::move(v); }
  int selectedObjectType() const { return selectedObjectType_; }
  void setSelectedObjectType(int v) { selectedObjectType_ = v; }
  const std::shared_ptr<Layer>& previousSelectedObject() const { return previousSelectedObject_; }
  void setPreviousSelectedObject(std::shared_ptr<Layer> v) { previousSelectedObject_ = std::move(v); }
  const std::vector<std::shared_ptr<Layer>>& objectsAtSelection() const { return objectsAtSelection_; }
  std::vector<std::shared_ptr<Layer>>& objectsAtSelection() { return objectsAtSelection_; }
  void setObjectsAtSelection(std::vector<std::shared_ptr<Layer>> v) { objectsAtSelection_ = std::move(v); }
  bool isCopyObjectMode() const { return isCopyObjectMode_; }
  void setIsCopyObjectMode(bool v) { isCopyObjectMode_ = v; }
  const std::shared_ptr<QVSymbolInfo>& selectedSymbolToPlace() const { return selectedSymbolToPlace_; }
  void setSelectedSymbolToPlace(std::shared_ptr<QVSymbolInfo> v) { selectedSymbolToPlace_ = std::move(v); }

 private:
  QVObjectsContext objects_;
  std::shared_ptr<Layer> selectedObject_;
  int selectedObjectType_ = SELECTED_OBJECT_NONE;
  std::shared_ptr<Layer> previousSelectedObject_;
  std::vector<std::shared_ptr<Layer>> objectsAtSelection_;
  bool isCopyObjectMode_ = false;
  std::shared_ptr<QVSymbolInfo> selectedSymbolToPlace_;
};
