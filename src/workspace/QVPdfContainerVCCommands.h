#pragma once
// The drawing screen's tools, selection and object commands: starting a
// tool, steering the sketch, selecting, highlighting and cycling, copy,
// delete, lock, show/hide of an area label, the set-scale and fixed-length
// dialogs, text entry and in-place editing, visibility by kind, and the
// answers to the screen's questions.
//
// The drawing screen owns these commands, builds them with its state and
// itself (QVDrawingScreenPort: its page view, bottom bar, colour panel and the
// screens and transfers reached from here) and hands them to its canvases and
// colour panel. The selection and the counters live in the drawing screen's
// state (QVPdfContainerState).

#include <QColor>
#include <QPointF>
#include <QGraphicsProxyWidget>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <memory>

#include "platform/ui/Alert.h"
#include "workspace/QVBottomBarPort.h"
#include "workspace/QVDrawingScreenPort.h"

class Layer;
class QVPdfContainerState;

class QLineEdit;
class QWidget;
class QVColorPickerVC;
class QVPdfObjectsView;
class QVShapeLayer;
class QVSubSymbolsLayer;
class QVToolBarVC;

// The tags of the drawing screen's questions; Yes is button 0.
enum QVDrawingAlertTag : int {
  DRAWING_ALERT_DELETE = 1,
  DRAWING_ALERT_LOGOUT = 2,
  DRAWING_ALERT_TEXT = 3,
  DRAWING_ALERT_REMOVE_ALL = 6,
  DRAWING_ALERT_SET_SCALE = 7,
  DRAWING_ALERT_CHANGE_VALUE = 8,
  DRAWING_ALERT_DOWNLOAD_PHOTO = 9,
  DRAWING_ALERT_UPLOAD_PHOTOS = 10,
  DRAWING_ALERT_SYMBOLS_OFFER = 11,
};

class QVPdfContainerVCCommands : public ui::AlertDelegate {
 public:
  // The commands act on the drawing screen's state and reach its parts
  // through `screen`, which outlives them (null: none, the canvas on its own).
  explicit QVPdfContainerVCCommands(std::shared_ptr<QVPdfContainerState> state,
                                    QVDrawingScreenPort* screen = nullptr);
  ~QVPdfContainerVCCommands() override;
  QVPdfContainerVCCommands(const QVPdfContainerVCCommands&) = delete;
  QVPdfContainerVCCommands& operator=(const QVPdfContainerVCCommands&) = delete;

  // Alerts still open answer nobody (the screen is shut down).
  void forgetOpenAlerts() { alive_ = std::make_shared<int>(0); }

  // The parts the screen makes, reached through the screen handed in (the
  // bottom bar falls back to one that only remembers what it was told).
  QVDrawingScreenPort& screen() const { return *screen_; }
  QVPdfObjectsView* objectsView() const;
  QVBottomBarPort* bottomBar() const;
  QVColorPickerVC* colorPickerVC() const { return screen_->colorPicker(); }
  QVToolBarVC* toolBarVC() const { return screen_->toolBar(); }
  // The overlay handed in, else the one the objects are linked to.
  QVSubSymbolsLayer* subSymbolsLayer() const;
  const std::shared_ptr<QVSubSymbolsLayer>& subSymbolsLayerPtr() const { return subSymbolsLayer_; }
  void setSubSymbolsLayer(std::shared_ptr<QVSubSymbolsLayer> s);
  // The in-place editor (tag 4): made on first use, put into the canvas's
  // scene as a proxy widget when shown.
  QLineEdit* tempTextField();
  QGraphicsProxyWidget* tempTextFieldProxy() const { return tempTextProxy_; }

  // Tools.
  void drawNormalShape();
  void markShape();
  void drawArea();
  void drawRuler();
  void drawLine();
  void drawText();
  void placeCamera();
  void placeSymbol();
  void btnAdjustPolygons_click();

  // Sketch controls.
  void btnAccept_click();
  void btnReject_click();
  void btnOrthoOnOff_click();
  void btnLinearOnOff_click();
  void btnContinue_click();
  void btnUndo_click();
  void btnRedo_click();

  // Gesture switching.
  void enableGemoetryActions();
  void highlightSelectedGeometry();
  void unHighlightSelectedGeometry();
  void startEditingText();
  void startCamera();

  // Selection.
  void highlightSelectedObjectAtIndex(long index);
  void btnHighlightNext_click();
  void btnStopHighlight_click();

  // Commands on the selection.
  void btnCopy_click();
  void btnDelete_click();
  void btnLockUnlock_click();
  void btnShowHideArea_click();
  void btnGoToForm_click();
  void btnSetScale_click();
  void btnChangeValue_click();
  void btnLegend_click();

  // The in-place editor's delegate.
  bool textFieldShouldReturn(QLineEdit* textField);
  bool textFieldShouldBeginEditing(QLineEdit* textField);
  bool textFieldShouldEndEditing(QLineEdit* textField);

  // Alerts.
  bool alertViewShouldEnableFirstOtherButton(const ui::Alert& alert) const;
  void alertView(ui::Alert& alert, int clickedButtonAtIndex) override;

  // Scale and labels.
  void updateAllRulersLengthsAndAreasAsPerUserEneredValue(qint32 length);
  void updateAllRulersLengthsAndAreas(bool isReapplyFixedLengths);
  void updateAllEntitiesShowHide();
  QVShapeLayer* getSelectedRulerShape() const;

  // Symbols and photos.
  void showDoYouWantYourSymbolsHereMessage();
  void downloadPhoto(const QString& photoFileName);
  bool isAnyPhotoExistingInDrawing() const;

  // The colour the colour panel showed for the latest selection.
  QColor selectedObjectColor() const { return selectedColor_; }

 private:
  QVPdfContainerState* state() const { return state_.get(); }
  void markChanged() const;
  void startShapeTool(int command);
  void startPlacingTool(int command);
  ui::Alert* ask(int tag, const QString& message, const QString& button0, const QString& button1);
  ui::Alert* askLength(int tag);
  void showColorPicker(bool show, bool showLineWidth);
  void deleteSelectedObject();

  std::shared_ptr<QVPdfContainerState> state_;
  QVDrawingScreenPort noScreen_;
  QVDrawingScreenPort* screen_;
  // Alerts hold it weakly: answers that outlive these commands are dropped.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  mutable QVBottomBarPort defaultBottomBar_;
  std::shared_ptr<QVSubSymbolsLayer> subSymbolsLayer_;
  QPointer<QLineEdit> tempTextField_;
  QPointer<QGraphicsProxyWidget> tempTextProxy_;
  QColor selectedColor_;
};
