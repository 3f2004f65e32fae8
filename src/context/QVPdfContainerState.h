/*
 * Carries the drawing screen's working values between the classes that need them, through one
 * current object reached by instance(). The values are plain fields: the setters neither check
 * them nor notify anyone, and no setter updates a second field. Callers must therefore keep
 * related values in step, such as the selected object and its type. Installing a fresh object with
 * setInstance resets everything at once.
 */
#pragma once
// The drawing screen's shared state: scales, counters, selection, dirty and
// uploaded flags. The drawing screen installs a fresh one when it is rebuilt;
// a default one exists before any screen.

#include <memory>
#include <vector>

// Forward declarations are enough because a shared_ptr may hold an incomplete type; code that
// creates or uses these objects needs their full headers.
class Layer;
class QVSymbolInfo;

// The kind of the selected object.
enum QVSelectedObjectType : int {
  SELECTED_OBJECT_NONE = 0,
  SELECTED_OBJECT_SHAPE = 1,
  SELECTED_OBJECT_TEXT = 2,
  SELECTED_OBJECT_CAMERA = 3,
  // The values are explicit and leave out 4 and 5, so they cannot serve as consecutive indexes.
  SELECTED_OBJECT_SYMBOL = 6,
};

class QVPdfContainerState {
 public:
  // The pointer is not owned by the caller, and the next setInstance may destroy its object. Fetch
  // it anew for each use instead of keeping it.
  static QVPdfContainerState* instance();
  static void setInstance(std::shared_ptr<QVPdfContainerState> state);

  // Zoom relative to the fit scale (pdfScale x pdfScaleToScale1): sizes that
  // stay constant on screen are divided by it.
  double zoomFactor() const { return double(pdfScale_) * double(pdfScaleToScale1_); }

  float pdfScale() const { return pdfScale_; }
  // Neither this scale nor pdfScaleToScale1 may be 0, as sizes are divided by their product.
  // Example: 3 and 0.5 give a zoomFactor() of 1.5, so a size of 12 becomes 8 in order to still
  // look like 12.
  void setPdfScale(float v) { pdfScale_ = v; }
  float pdfScaleToScale1() const { return pdfScaleToScale1_; }
  void setPdfScaleToScale1(float v) { pdfScaleToScale1_ = v; }
  // Held apart from pdfScaleToScale1: zoomFactor() ignores it, and setting one does not change the
  // other.
  float pdfScaleToScale1FromPlist() const { return pdfScaleToScale1FromPlist_; }
  void setPdfScaleToScale1FromPlist(float v) { pdfScaleToScale1FromPlist_ = v; }
  double userDrawingScale() const { return userDrawingScale_; }
  void setUserDrawingScale(double v) { userDrawingScale_ = v; }
  float symbolScaleDownValueWhileExport() const { return symbolScaleDownValueWhileExport_; }
  void setSymbolScaleDownValueWhileExport(float v) { symbolScaleDownValueWhileExport_ = v; }
  float textScaleDownValueWhileExport() const { return textScaleDownValueWhileExport_; }
  void setTextScaleDownValueWhileExport(float v) { textScaleDownValueWhileExport_ = v; }

  // Reading the number does not advance it; the code that uses it up must set the next one. The
  // same holds for symbolTextNextNumber().
  long cameraNumber() const { return cameraNumber_; }
  void setCameraNumber(long v) { cameraNumber_ = v; }
  long symbolTextNextNumber() const { return symbolTextNextNumber_; }
  void setSymbolTextNextNumber(long v) { symbolTextNextNumber_ = v; }
  long currentPageNo() const { return currentPageNo_; }
  void setCurrentPageNo(long v) { currentPageNo_ = v; }
  // Starts at 0 while currentPageNo() starts at 1, so until it is set the current page lies beyond
  // the total.
  long nTotalPages() const { return nTotalPages_; }
  void setNTotalPages(long v) { nTotalPages_ = v; }

  bool isPdfDataUpdated() const { return isPdfDataUpdated_; }
  void setIsPdfDataUpdated(bool v) { isPdfDataUpdated_ = v; }
  bool isCurrentDrawingPlistUploaded() const { return isCurrentDrawingPlistUploaded_; }
  void setIsCurrentDrawingPlistUploaded(bool v) { isCurrentDrawingPlistUploaded_ = v; }

  // Returns a reference to the member, which changes with the next setSelectedObject. Copy the
  // shared_ptr to hold on to the layer across such a call.
  const std::shared_ptr<Layer>& selectedObject() const { return selectedObject_; }
  void setSelectedObject(std::shared_ptr<Layer> v) { selectedObject_ = std::move(v); }
  // Not derived from selectedObject(): whoever selects or deselects must set both.
  int selectedObjectType() const { return selectedObjectType_; }
  void setSelectedObjectType(int v) { selectedObjectType_ = v; }
  const std::shared_ptr<Layer>& previousSelectedObject() const { return previousSelectedObject_; }
  // setSelectedObject does not call this, so the old selection has to be saved here before it is
  // replaced.
  void setPreviousSelectedObject(std::shared_ptr<Layer> v) { previousSelectedObject_ = std::move(v); }
  const std::vector<std::shared_ptr<Layer>>& objectsAtSelection() const { return objectsAtSelection_; }
  // Allows changes in place; setObjectsAtSelection replaces the content and makes iterators into
  // it invalid.
  std::vector<std::shared_ptr<Layer>>& objectsAtSelection() { return objectsAtSelection_; }
  void setObjectsAtSelection(std::vector<std::shared_ptr<Layer>> v) { objectsAtSelection_ = std::move(v); }
  bool isCopyObjectMode() const { return isCopyObjectMode_; }
  void setIsCopyObjectMode(bool v) { isCopyObjectMode_ = v; }
  const std::shared_ptr<QVSymbolInfo>& selectedSymbolToPlace() const { return selectedSymbolToPlace_; }
  void setSelectedSymbolToPlace(std::shared_ptr<QVSymbolInfo> v) { selectedSymbolToPlace_ = std::move(v); }

 private:
  // Scales start at 1 so that zoomFactor() is 1, and dividing by it harmless, before a drawing is
  // opened.
  float pdfScale_ = 1.0f;
  float pdfScaleToScale1_ = 1.0f;
  float pdfScaleToScale1FromPlist_ = 1.0f;
  double userDrawingScale_ = 1.0;
  float symbolScaleDownValueWhileExport_ = 1.0f;
  float textScaleDownValueWhileExport_ = 1.0f;
  long cameraNumber_ = 1;
  long symbolTextNextNumber_ = 1;
  long currentPageNo_ = 1;
  long nTotalPages_ = 0;
  bool isPdfDataUpdated_ = false;
  bool isCurrentDrawingPlistUploaded_ = false;
  // Shares ownership, so a layer removed from the drawing stays alive until the selection is
  // replaced or cleared.
  std::shared_ptr<Layer> selectedObject_;
  int selectedObjectType_ = SELECTED_OBJECT_NONE;
  std::shared_ptr<Layer> previousSelectedObject_;
  std::vector<std::shared_ptr<Layer>> objectsAtSelection_;
  bool isCopyObjectMode_ = false;
  std::shared_ptr<QVSymbolInfo> selectedSymbolToPlace_;
};
