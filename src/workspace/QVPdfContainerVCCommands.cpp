/*
 * Turns the button presses of a drawing screen into changes of the current command, the selection,
 * the canvas and the bottom bar. Starting a tool stores its command in the settings and readies
 * the canvas. Selecting an object leads to highlightSelectedGeometry, which sets gestures, colour
 * panel and buttons from what is selected, and unHighlightSelectedGeometry returns the screen to
 * its idle setting. Commands that need an answer open an alert marked with a tag, and alertView
 * carries on from that tag later. The selection lives in the shared state, not here, so methods
 * read it anew. Canvas, colour picker and photo exchange may be absent and are tested for null
 * before use.
 */
#include "workspace/QVPdfContainerVCCommands.h"

#include "platform/Wiring.h"

#include "context/QVHelper.h"
#include "context/QVLocalizationSystem.h"
#include "workspace/QVPdfContainerState.h"
#include "context/QVSettings.h"
#include "document/QVCameraLayer.h"
#include "document/QVObjectsContext.h"
#include "document/QVRulerTextLayer.h"
#include "document/QVShapeLayer.h"
#include "document/QVShapePath.h"
#include "document/QVSubSymbolsLayer.h"
#include "document/QVSymbolLayer.h"
#include "document/QVTextLayer.h"
#include "context/QVSymbolInfo.h"
#include "workspace/QVColorPickerVC.h"
#include "workspace/QVObjectKinds.h"
#include "workspace/QVPdfObjectsView.h"

#include <QLineEdit>
#include <cmath>
#include <limits>

namespace {

QVSettings* settings() { return QVHelper::instance()->settings(); }

// Guards the casts to qint32 below, since casting a double outside the integer's range is
// undefined. Both limits are exact as doubles, so 2147483647 passes and 2147483648 does not; NaN
// and the infinities fail on the first test.
bool fitsInt32(double v) {
  return std::isfinite(v) && v >= double(std::numeric_limits<qint32>::min()) &&
         v <= double(std::numeric_limits<qint32>::max());
}

// The fixed length in millimetres for a number entered in the units shown;
// none when it does not fit the stored 32-bit value.
std::optional<qint32> fixedLengthMm(qint64 entered, bool metric) {
  if (metric) {
    if (!fitsInt32(double(entered))) return std::nullopt;
    return qint32(entered);
  }
  // The factor turns millimetres into inches, so its reciprocal goes the other way. The fraction
  // is cut off, not rounded: a product of 76.9 is stored as 76. The range is tested after the
  // conversion because that is the value being stored.
  const double mm = std::trunc(double(entered) * (1.0 / QVHelper::mmToInchesMultiplyValue));
  if (!fitsInt32(mm)) return std::nullopt;
  return qint32(mm);
}

// Gives no value when the alert has no field or when the text is empty, is not a whole number or
// overflows 64 bits. Blanks around the number are allowed: " 250 " gives 250, while "12.5" gives
// nothing.
std::optional<qint64> enteredNumber(const ui::Alert& alert) {
  if (alert.numberOfTextFields() < 1) return std::nullopt;
  const QString text = alert.textFieldAtIndex(0)->text().trimmed();
  bool ok = false;
  const qint64 v = text.toLongLong(&ok);
  if (!ok) return std::nullopt;
  return v;
}

// Narrows the half-open range [b, e) from both ends, so "\t a b " becomes "a b". For a string of
// blanks only, b runs up to e, the second loop does not start and the result is empty. Line breaks
// and other white space are kept.
QString trimBlanksAndTabs(const QString& s) {
  qsizetype b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.mid(b, e - b);
}

}  // namespace

// A null screen is replaced by noScreen_, which is why the methods call screen_ without testing
// it. The state gets no such substitute and must be given.
QVPdfContainerVCCommands::QVPdfContainerVCCommands(std::shared_ptr<QVPdfContainerState> state,
                                                   QVDrawingScreenPort* screen)
    : state_(std::move(state)), screen_(screen ? screen : &noScreen_) {}

// Can be const because the flag lives in the shared state, not in this object.
void QVPdfContainerVCCommands::markChanged() const { state()->setIsPdfDataUpdated(true); }

QVPdfContainerVCCommands::~QVPdfContainerVCCommands() {
  // The state holds only a raw pointer to the overlay, which would dangle once this object lets go
  // of its share. It is cleared only if it still points to our overlay, so one set by somebody
  // else stays.
  if (subSymbolsLayer_ && state_->objects().subSymbolsLayer() == subSymbolsLayer_.get())
    state_->objects().setSubSymbolsLayer(nullptr);
  // A graphics proxy owns the widget embedded in it and deletes it too, so the editor is deleted
  // directly only when there is no proxy. Deleting null does nothing, which covers an editor that
  // was not created.
  if (tempTextProxy_) delete tempTextProxy_.data();
  else delete tempTextField_.data();
}

QVPdfObjectsView* QVPdfContainerVCCommands::objectsView() const { return screen_->canvas(); }

// Falls back to a bar of its own, so callers can use the result without a null test, unlike that
// of objectsView.
QVBottomBarPort* QVPdfContainerVCCommands::bottomBar() const {
  QVBottomBarPort* bar = screen_->bottomBar();
  return bar ? bar : &defaultBottomBar_;
}

// The overlay held here takes precedence; otherwise the one registered in the state is used, which
// this object does not own.
QVSubSymbolsLayer* QVPdfContainerVCCommands::subSymbolsLayer() const {
  return subSymbolsLayer_ ? subSymbolsLayer_.get() : state_->objects().subSymbolsLayer();
}

// Ownership is kept here and the state receives just the raw pointer, so the destructor has to
// withdraw it. Passing null withdraws the overlay from both.
void QVPdfContainerVCCommands::setSubSymbolsLayer(std::shared_ptr<QVSubSymbolsLayer> s) {
  subSymbolsLayer_ = std::move(s);
  state_->objects().setSubSymbolsLayer(subSymbolsLayer_.get());
}

// The editor is created on first use and then reused. It starts without a parent item;
// startEditingText embeds it in the canvas.
QLineEdit* QVPdfContainerVCCommands::tempTextField() {
  if (!tempTextField_) {
    tempTextField_ = QVHelper::createTempTextField(QRectF(0, 0, 300, 40));
    tempTextField_->setProperty("tag", 4);
    // The field is also the context object of the connection, so the connection ends when the
    // field is destroyed.
    QObject::connect(tempTextField_, &QLineEdit::returnPressed, tempTextField_,
                     [this, f = tempTextField_.data()] { textFieldShouldReturn(f); });
  }
  return tempTextField_;
}

// Tools ---------------------------------------------------------------------

void QVPdfContainerVCCommands::startShapeTool(int cmd) {
  // Order matters: the sketch in progress is accepted while the old command is still current, then
  // the new command is stored, and only then does the new sketch start. Without a canvas the
  // command is still changed.
  if (QVPdfObjectsView* c = objectsView()) c->acceptSketching();
  settings()->setCurrentCommand(cmd);
  enableGemoetryActions();
  if (QVPdfObjectsView* c = objectsView()) c->startSketching();
}

// Differs from startShapeTool in that no sketch is started and the selection is dropped. Because
// unHighlightSelectedGeometry runs last, page scroll and zoom, switched off one step earlier, end
// up on again and the bottom bar is back at its defaults.
void QVPdfContainerVCCommands::startPlacingTool(int cmd) {
  if (QVPdfObjectsView* c = objectsView()) c->acceptSketching();
  settings()->setCurrentCommand(cmd);
  enableGemoetryActions();
  unHighlightSelectedGeometry();
}

void QVPdfContainerVCCommands::drawNormalShape() { startShapeTool(COMMAND_DRAW_SHAPE); }
void QVPdfContainerVCCommands::markShape() { startShapeTool(COMMAND_MARK_SHAPE); }
void QVPdfContainerVCCommands::drawArea() { startShapeTool(COMMAND_DRAW_AREA); }
void QVPdfContainerVCCommands::drawRuler() { startShapeTool(COMMAND_DRAW_RULER); }
void QVPdfContainerVCCommands::drawLine() { startShapeTool(COMMAND_DRAW_LINE); }

void QVPdfContainerVCCommands::btnAdjustPolygons_click() {
  startShapeTool(COMMAND_ADJUST_POLYGONS);
  bottomBar()->setIsShowReject(true);
  bottomBar()->showButtons();
}

// The tool is made current before the text is known. The alert opened here is answered in
// alertView, which hands the text to the canvas or, on cancel, sets the command back to none.
void QVPdfContainerVCCommands::drawText() {
  startPlacingTool(COMMAND_DRAW_TEXT);
  ui::Alert* a = ask(DRAWING_ALERT_TEXT, tr5("00307"), tr5("10006"), tr5("00308"));
  a->addTextField();
  a->setDefaultButtonIndex(1);
  a->setEscapeButtonIndex(0);
  // The alert may still call this rule after the commands object is gone. The weak pointer to
  // alive_ expires with the object and is tested first, so `this` is not touched then.
  a->setButtonEnabledRule(1, [w = std::weak_ptr<int>(alive_), this](const ui::Alert& al) {
    return !w.expired() && alertViewShouldEnableFirstOtherButton(al);
  });
  a->open();
}

void QVPdfContainerVCCommands::placeCamera() {
  startPlacingTool(COMMAND_CAMERA_PLACEMENT);
  // Has to follow startPlacingTool, which resets the bar and would undo this setting.
  bottomBar()->setIsShowReject(true);
  bottomBar()->showButtons();
}

void QVPdfContainerVCCommands::placeSymbol() {
  startPlacingTool(COMMAND_PLACE_SYMBOL);
  bottomBar()->setIsShowReject(true);
  bottomBar()->showButtons();
}

// Sketch controls ---------------------------------------------------------------

void QVPdfContainerVCCommands::btnAccept_click() {
  if (QVPdfObjectsView* c = objectsView()) c->acceptSketching();
}

// Works in two stages. While a sketch is open only that sketch is cancelled and the command is
// left as it is; with no sketch open the command itself and the selection are dropped.
void QVPdfContainerVCCommands::btnReject_click() {
  QVPdfObjectsView* c = objectsView();
  if (c && c->isSketchMode()) {
    c->cancelSketching();
    return;
  }
  settings()->setCurrentCommand(COMMAND_NONE);
  unHighlightSelectedGeometry();
}

void QVPdfContainerVCCommands::btnOrthoOnOff_click() {
  QVPdfObjectsView* c = objectsView();
  if (!c) return;
  // The switch is kept in the canvas's shape path, so it is flipped there first and the button is
  // refreshed afterwards to show the new state. The linear and continue switches work the same
  // way.
  c->shapePath()->setIsOrthoOn(!c->shapePath()->isOrthoOn());
  bottomBar()->updateOrthoButtonInfo();
}

void QVPdfContainerVCCommands::btnLinearOnOff_click() {
  QVPdfObjectsView* c = objectsView();
  if (!c) return;
  c->shapePath()->setIsLinearOn(!c->shapePath()->isLinearOn());
  bottomBar()->updateLinearButtonInfo();
}

void QVPdfContainerVCCommands::btnContinue_click() {
  QVPdfObjectsView* c = objectsView();
  if (!c) return;
  c->shapePath()->setIsContinueOn(!c->shapePath()->isContinueOn());
  bottomBar()->updateContinueButtonInfo();
}

// Undo only moves the segment number back and leaves the segments in their array, which is what
// lets btnRedo_click bring them back. The number does not go below 1: from 3 it goes to 2, at 1
// nothing happens.
void QVPdfContainerVCCommands::btnUndo_click() {
  QVPdfObjectsView* c = objectsView();
  if (!c || c->shapePath()->nextSegmentNo() <= 1) return;
  c->shapePath()->setNextSegmentNo(c->shapePath()->nextSegmentNo() - 1);
  c->shapePath()->showShape();
}

void QVPdfContainerVCCommands::btnRedo_click() {
  QVPdfObjectsView* c = objectsView();
  if (!c) return;
  QVShapePath* p = c->shapePath();
  // The number may reach one past the count of segments. With 4 segments it can go from 4 to 5,
  // and at 5 redo stops.
  if (p->nextSegmentNo() > int(p->allBezierPathsArray().size())) return;
  p->setNextSegmentNo(p->nextSegmentNo() + 1);
  p->showShape();
}

// Gesture switching -------------------------------------------------------------

void QVPdfContainerVCCommands::enableGemoetryActions() {
  // Drags and pinches should reach the canvas, so the page gives up its own scrolling and zooming.
  // unHighlightSelectedGeometry gives them back.
  screen_->setPageScrollAndZoomEnabled(false);
  if (QVPdfObjectsView* c = objectsView()) {
    c->setUserInteractionEnabled(true);
    c->becomeFirstResponder();
  }
}

// Does nothing when the screen has no colour picker. The line width part is set separately from
// the panel, so the panel can be shown without it, as for texts.
void QVPdfContainerVCCommands::showColorPicker(bool show, bool showLineWidth) {
  QVColorPickerVC* colorPicker = colorPickerVC();
  if (!colorPicker) return;
  colorPicker->setVisible(show);
  if (show) colorPicker->raise();
  colorPicker->viwLineWidth()->setVisible(showLineWidth);
}

// Works out the whole screen setting from the current selection, not from what was shown before,
// so it can be called again after a change such as locking. With no selected object the stored
// type is ignored and treated as none.
void QVPdfContainerVCCommands::highlightSelectedGeometry() {
  QVPdfContainerState* st = state();
  Layer* selected = st->selectedObject().get();
  const int type = selected ? st->selectedObjectType() : SELECTED_OBJECT_NONE;
  const bool locked = selected && objkind::isLocked(selected);
  // True when the object may be changed; most gestures and several buttons below depend on it. It
  // is also true when nothing is selected.
  const bool U = !locked;
  QVShapeLayer* shape = type == SELECTED_OBJECT_SHAPE ? objkind::shape(selected) : nullptr;
  const int shapeType = shape ? shape->shapeType() : 0;
  const bool ruler = shapeType == SHAPE_TYPE_RULER, line = shapeType == SHAPE_TYPE_LINE,
             area = shapeType == SHAPE_TYPE_AREA;

  // 1. Highlight and note the colour.
  QColor noted = Qt::transparent;
  // These start out false, so an object that lacks the matching part, such as a ruler without a
  // label or a symbol without a form address, falls back to the plain setting.
  bool hasForm = false, fixedLength = false, areaLabelVisible = false, showHideOffered = false;
  switch (type) {
    case SELECTED_OBJECT_SHAPE:
      if (shape) {
        shape->highlight();
        noted = shape->strokeColor();
        if (ruler && shape->rulerTextLayer()) fixedLength = shape->rulerTextLayer()->isUserDefinedLength();
        if (area) {
          // With a label, its hidden flag decides whether the area counts as shown. Without one,
          // the show/hide button depends on where the area came from: areas placed from XML do not
          // get it.
          if (shape->rulerTextLayer()) {
            areaLabelVisible = !shape->rulerTextLayer()->isHidden();
            showHideOffered = true;
          } else {
            showHideOffered = !shape->isPlacedFromXml();
          }
        }
      }
      break;
    case SELECTED_OBJECT_TEXT:
      if (QVTextLayer* t = objkind::text(selected)) {
        t->highlight();
        noted = t->textColor();
      }
      break;
    case SELECTED_OBJECT_CAMERA:
      if (QVCameraLayer* c = objkind::camera(selected)) {
        // May open a question to the user, but only if the photo exchange reports this photo as
        // due. As locking highlights again, the check is repeated then too.
        downloadPhoto(c->photoFile);
        c->highlight();
      }
      break;
    case SELECTED_OBJECT_SYMBOL:
      if (QVSymbolLayer* sym = objkind::symbol(selected)) {
        sym->highlight();
        hasForm = sym->symbolInfo && !sym->symbolInfo->formURL().isEmpty();
      }
      break;
    default:
      break;
  }
  // Cameras and symbols have no colour noted above, so for them this is transparent.
  selectedColor_ = noted;

  // 2, 3. The page stands still; the canvas's gestures follow the selection.
  screen_->setPageScrollAndZoomEnabled(false);
  if (QVPdfObjectsView* c = objectsView()) {
    // Of the objects, only unlocked texts and shapes other than rulers, lines and areas can be
    // scaled. A locked object loses scaling, moving and rotating but keeps both taps, so the user
    // can still work with the selection.
    const bool pinch = U && type != SELECTED_OBJECT_CAMERA && type != SELECTED_OBJECT_SYMBOL && !ruler && !line && !area;
    c->scaleGestureRecognizer()->setEnabled(pinch);
    c->moveGestureRecognizer()->setEnabled(U);
    c->rotationGestureRecognizer()->setEnabled(U && type != SELECTED_OBJECT_TEXT);
    c->setUserInteractionEnabled(true);
    c->becomeFirstResponder();
    c->tapGestureRecognizer()->setEnabled(true);
    c->doubleTapGestureRecognizer()->setEnabled(true);
  }

  // 4. Colour panel.
  const bool panelHidden = type == SELECTED_OBJECT_CAMERA || type == SELECTED_OBJECT_SYMBOL || locked;
  const bool widthShown =
      U && shape && (shapeType == SHAPE_TYPE_NORMAL || shapeType == SHAPE_TYPE_MARK || shapeType == SHAPE_TYPE_LINE);
  showColorPicker(!panelHidden, widthShown);
  if (QVColorPickerVC* picker = colorPickerVC()) picker->setColorToColorPicker(noted);

  // 5.
  st->setPreviousSelectedObject(st->selectedObject());

  // 6. Bottom bar.
  QVBottomBarPort* bar = bottomBar();
  bar->setIsShowHiliteNext(st->objectsAtSelection().size() > 1);
  bar->setIsShowOrthoOnOff(U && (ruler || line));
  // Does not depend on the lock, because setting the scale changes the drawing as a whole and not
  // the ruler. A ruler whose length was fixed by the user is ruled out as a reference.
  bar->setIsShowSetScale(ruler && !fixedLength);
  bar->setIsShowChangeValue(U && ruler);
  bar->setIsShowCopy(U && !ruler && !line);
  bar->setIsShowStartCam(U && type == SELECTED_OBJECT_CAMERA);
  bar->setIsShowGoToForm(type == SELECTED_OBJECT_SYMBOL && hasForm);
  bar->setIsShowStopHilite(true);
  bar->setIsShowArea(area && areaLabelVisible);
  bar->setIsShowShowHideArea(area && showHideOffered);
  bar->setIsShowLegendButton(false);
  bar->setIsShowAdjustPolygonsButton(false);
  bar->updateHilightNextColorGreen();
  bar->showButtons();
}

// Leads back to the idle state: no selection, no editor, no copy mode, and the page free to scroll
// and zoom. It may be called with nothing selected, and tools, deletion and the editor rely on it.
void QVPdfContainerVCCommands::unHighlightSelectedGeometry() {
  QVPdfContainerState* st = state();
  if (st->selectedObject() && st->selectedObjectType() != SELECTED_OBJECT_NONE)
    objkind::unhighlight(st->selectedObject().get());
  st->setSelectedObject(nullptr);
  st->setSelectedObjectType(SELECTED_OBJECT_NONE);
  if (tempTextField_) {
    tempTextField_->clearFocus();
    // Applies only to an editor that is still open. It is closed without its text being stored,
    // and page scrolling, stopped when editing began, is allowed again.
    if (tempTextField_->isVisible() || (tempTextProxy_ && tempTextProxy_->isVisible())) {
      tempTextField_->hide();
      if (tempTextProxy_) tempTextProxy_->hide();
      textFieldShouldEndEditing(tempTextField_);
    }
  }
  QVPdfObjectsView* c = objectsView();
  if (c) c->shapePath()->isHideRulerTextLayer(true);
  st->setIsCopyObjectMode(false);
  if (c) {
    // With no object to act on, only the taps stay active, so that a new selection can be made.
    c->scaleGestureRecognizer()->setEnabled(false);
    c->moveGestureRecognizer()->setEnabled(false);
    c->rotationGestureRecognizer()->setEnabled(false);
    c->tapGestureRecognizer()->setEnabled(true);
    c->doubleTapGestureRecognizer()->setEnabled(true);
    c->setUserInteractionEnabled(true);
    c->becomeFirstResponder();
  }
  screen_->setPageScrollAndZoomEnabled(true);
  if (QVColorPickerVC* picker = colorPickerVC()) picker->hide();
  bottomBar()->setDefaultsAndShowButtons();
}

// Needs both a selected text and a canvas, otherwise nothing is opened. The text is stored by
// textFieldShouldReturn.
void QVPdfContainerVCCommands::startEditingText() {
  QVTextLayer* t = objkind::text(state()->selectedObject().get());
  QVPdfObjectsView* c = objectsView();
  if (!t || !c) return;
  QLineEdit* field = tempTextField();
  // The editor lies over the text in the canvas, zoomed and turned with it.
  if (!tempTextProxy_ || tempTextProxy_->widget() != field) {
    // The proxy becomes a child of the canvas layer, so it shares the layer's transformation and
    // is deleted with it. From setWidget on, the proxy also owns the field.
    tempTextProxy_ = new QGraphicsProxyWidget(c->layer());
    tempTextProxy_->setWidget(field);
  } else if (tempTextProxy_->parentItem() != c->layer()) {
    // The proxy outlives one edit, so if the canvas has another layer by now, it is moved there
    // instead of being built again.
    tempTextProxy_->setParentItem(c->layer());
  }
  tempTextProxy_->setZValue(10);
  // A QLineEdit does not make this call by itself, so it is made by hand to stop the page from
  // scrolling during the edit. Its counterpart is called in unHighlightSelectedGeometry.
  textFieldShouldBeginEditing(field);
  QVHelper::showTempTextField(t, field);
  tempTextProxy_->show();
  // While the editor is open the text beneath must not move, scale or turn with it. Double taps
  // are off as well; only the single tap stays.
  c->scaleGestureRecognizer()->setEnabled(false);
  c->moveGestureRecognizer()->setEnabled(false);
  c->rotationGestureRecognizer()->setEnabled(false);
  c->setUserInteractionEnabled(true);
  c->becomeFirstResponder();
  c->tapGestureRecognizer()->setEnabled(true);
  c->doubleTapGestureRecognizer()->setEnabled(false);
  if (QVColorPickerVC* picker = colorPickerVC()) picker->show();
  bottomBar()->showButtons();
}

void QVPdfContainerVCCommands::startCamera() { screen_->startCamera(); }

// Selection -----------------------------------------------------------------

void QVPdfContainerVCCommands::highlightSelectedObjectAtIndex(long index) {
  QVPdfContainerState* st = state();
  const auto& list = st->objectsAtSelection();
  if (index < 0 || index >= long(list.size())) return;
  // Remembered as the position from which btnHighlightNext_click goes on.
  bottomBar()->setHiliteNextTag(int(index));
  const std::shared_ptr<Layer>& entry = list[size_t(index)];
  const int kind = objkind::kindOf(entry.get());
  if (kind != SELECTED_OBJECT_NONE) {
    st->setSelectedObject(entry);
    st->setSelectedObjectType(kind);
  } else {
    st->setSelectedObjectType(SELECTED_OBJECT_NONE);
  }
  highlightSelectedGeometry();
}

void QVPdfContainerVCCommands::btnHighlightNext_click() {
  QVBottomBarPort* bar = bottomBar();
  bar->updateCopyColorNormal();
  bar->updateHilightNextColorGreen();
  const auto& list = state()->objectsAtSelection();
  const long n = long(list.size());
  if (n <= 1) return;
  // Candidates switched off since the tap are skipped.
  long next = bar->hiliteNextTag();
  // Walks round the list at most once, the starting entry being the last one tried. With 3
  // candidates and tag 2 it tries 0, 1 and then 2; if 0 is hidden and 1 is not, it stops at 1.
  for (long tries = 0; tries < n; ++tries) {
    next = next + 1 >= n ? 0 : next + 1;
    if (!list[size_t(next)]->isHidden()) break;
  }
  // Either everything is hidden or the search came back to its start, so the present highlight
  // stays.
  if (list[size_t(next)]->isHidden() || next == bar->hiliteNextTag()) return;
  // Must happen before the switch, because highlightSelectedObjectAtIndex replaces the selection
  // without removing the old object's markers.
  if (state()->selectedObject()) objkind::unhighlight(state()->selectedObject().get());
  highlightSelectedObjectAtIndex(next);
}

void QVPdfContainerVCCommands::btnStopHighlight_click() { unHighlightSelectedGeometry(); }

// Commands on the selection ------------------------------------------------------

void QVPdfContainerVCCommands::btnCopy_click() {
  // This only arms copying: it sets the mode and makes sure the object can be dragged. The mode
  // ends in unHighlightSelectedGeometry.
  state()->setIsCopyObjectMode(true);
  if (QVPdfObjectsView* c = objectsView()) c->moveGestureRecognizer()->setEnabled(true);
  bottomBar()->updateCopyColorGreen();
  bottomBar()->updateHilightNextColorNormal();
}

void QVPdfContainerVCCommands::btnDelete_click() {
  // Nothing is deleted yet. The answer arrives in alertView under this tag, where index 0 leads to
  // deleteSelectedObject.
  QVHelper::instance()->showQuestionMessageYesNo(tr5("00302"), this, DRAWING_ALERT_DELETE);
}

void QVPdfContainerVCCommands::deleteSelectedObject() {
  QVPdfContainerState* st = state();
  // A copy of the shared pointer, not a reference, keeps the object alive while it is taken out of
  // its parent and the selection is cleared.
  std::shared_ptr<Layer> selected = st->selectedObject();
  // An object switched off by kind cannot be deleted unseen.
  if (selected && objkind::isObjectLayer(selected.get()) && !selected->isHidden()) {
    // Its markers go with it.
    if (st->selectedObjectType() != SELECTED_OBJECT_NONE) objkind::unhighlight(selected.get());
    selected->removeFromSuperlayer();
  }
  // Cleared first so that unHighlightSelectedGeometry finds no object and does not work on the one
  // just removed.
  st->setSelectedObject(nullptr);
  unHighlightSelectedGeometry();
  // The overlay the screen put on the page, whoever handed it in.
  if (QVSubSymbolsLayer* overlay = subSymbolsLayer()) overlay->hide();
  markChanged();
}

void QVPdfContainerVCCommands::btnLockUnlock_click() {
  QVPdfContainerState* st = state();
  Layer* selected = st->selectedObject().get();
  if (!selected) return;
  const int type = st->selectedObjectType();
  if (type == SELECTED_OBJECT_SHAPE || type == SELECTED_OBJECT_TEXT || type == SELECTED_OBJECT_CAMERA ||
      type == SELECTED_OBJECT_SYMBOL)
    objkind::setLocked(selected, !objkind::isLocked(selected));
  // Gestures, colour panel and buttons all depend on the lock, so they are worked out again for
  // the same selection.
  highlightSelectedGeometry();
  markChanged();
}

void QVPdfContainerVCCommands::btnShowHideArea_click() {
  QVPdfContainerState* st = state();
  if (st->selectedObjectType() != SELECTED_OBJECT_SHAPE) return;
  QVShapeLayer* shape = objkind::shape(st->selectedObject().get());
  if (!shape || shape->shapeType() != SHAPE_TYPE_AREA || !shape->rulerTextLayer()) return;
  QVRulerTextLayer* label = shape->rulerTextLayer().get();
  // Only the area's label is switched; the outline stays visible. The bar is told the new state
  // before its button is refreshed.
  label->setHidden(!label->isHidden());
  bottomBar()->setIsShowArea(!label->isHidden());
  bottomBar()->updateShowHideAreaButtonInfo();
  markChanged();
}

void QVPdfContainerVCCommands::btnGoToForm_click() {
  if (state()->selectedObjectType() != SELECTED_OBJECT_SYMBOL) return;
  screen_->openSymbolForm();
}

void QVPdfContainerVCCommands::btnLegend_click() { screen_->openLegend(); }

// Serves both length questions. The tag decides later how the number is checked and what is done
// with it. The alert is returned unopened, so the caller has to open it.
ui::Alert* QVPdfContainerVCCommands::askLength(int tag) {
  QVShapeLayer* ruler = getSelectedRulerShape();
  const QString unit = settings()->isMetric() ? QStringLiteral("mm") : QStringLiteral("inches");
  ui::Alert* a = ask(tag, QStringLiteral("%1 %2").arg(tr5("00309"), unit), tr5("10006"), tr5("00310"));
  QLineEdit* field = a->addTextField();
  // This is a hint for input methods such as on-screen keyboards and does not filter a hardware
  // keyboard, so the button rule below still checks the text.
  field->setInputMethodHints(Qt::ImhDigitsOnly);
  // Return confirms, Escape cancels.
  a->setDefaultButtonIndex(1);
  a->setEscapeButtonIndex(0);
  if (ruler && ruler->rulerTextLayer()) field->setText(ruler->rulerTextLayer()->getRulerLengthAsString());
  a->setButtonEnabledRule(1, [w = std::weak_ptr<int>(alive_), this](const ui::Alert& al) {
    return !w.expired() && alertViewShouldEnableFirstOtherButton(al);
  });
  return a;
}

void QVPdfContainerVCCommands::btnSetScale_click() {
  if (!getSelectedRulerShape()) return;
  askLength(DRAWING_ALERT_SET_SCALE)->open();
}

void QVPdfContainerVCCommands::btnChangeValue_click() {
  if (!getSelectedRulerShape()) return;
  askLength(DRAWING_ALERT_CHANGE_VALUE)->open();
}

// The in-place editor ---------------------------------------------------------------

bool QVPdfContainerVCCommands::textFieldShouldReturn(QLineEdit* field) {
  if (!field) return false;
  // Fields other than the in-place editor just lose the focus; nothing is stored for them.
  if (field != tempTextField_) {
    field->clearFocus();
    return true;
  }
  // An empty text is refused and the editor stays open.
  if (field->text().isEmpty()) return false;
  QVPdfContainerState* st = state();
  if (QVTextLayer* t = st->selectedObjectType() == SELECTED_OBJECT_TEXT ? objkind::text(st->selectedObject().get())
                                                                         : nullptr) {
    // The text is stored while the selection still exists. The editor is hidden before
    // unHighlightSelectedGeometry runs, so that method finds it closed already and does not treat
    // it as an abandoned edit.
    t->updateText(field->text());
    t->setHidden(false);
    field->hide();
    if (tempTextProxy_) tempTextProxy_->hide();
    unHighlightSelectedGeometry();
    markChanged();
  }
  return true;
}

// Stops page scrolling only for the in-place editor and agrees to editing for all fields.
// textFieldShouldEndEditing is the counterpart.
bool QVPdfContainerVCCommands::textFieldShouldBeginEditing(QLineEdit* field) {
  if (field == tempTextField_) screen_->setPageScrollEnabled(false);
  return true;
}

bool QVPdfContainerVCCommands::textFieldShouldEndEditing(QLineEdit* field) {
  if (field == tempTextField_) screen_->setPageScrollEnabled(true);
  return true;
}

// Alerts ------------------------------------------------------------------------

ui::Alert* QVPdfContainerVCCommands::ask(int tag, const QString& message, const QString& button0,
                                         const QString& button1) {
  // Builds the alert without opening it, so that callers can add a field and a button rule first.
  // The two buttons get the indexes 0 and 1 in the order given.
  auto* a = new ui::Alert(QVHelper::instance()->getApplicationTitle(), message, screen_->screenView());
  a->setTag(tag);
  a->addButton(button0);
  a->addButton(button1);
  // Guarded like the button rules: an answer that comes after this object is gone is dropped.
  a->setHandler([w = std::weak_ptr<int>(alive_), this](ui::Alert& al, int index) {
    if (!w.expired()) alertView(al, index);
  });
  return a;
}

// Decides whether the button at index 1 can be pressed for the text entered so far. Alerts without
// a field and tags with no rule of their own are not held back.
bool QVPdfContainerVCCommands::alertViewShouldEnableFirstOtherButton(const ui::Alert& alert) const {
  if (alert.numberOfTextFields() < 1) return true;
  const QString text = alert.textFieldAtIndex(0)->text();
  switch (alert.tag()) {
    case DRAWING_ALERT_TEXT:
      return !trimBlanksAndTabs(text).isEmpty();
    case DRAWING_ALERT_SET_SCALE:
    case DRAWING_ALERT_CHANGE_VALUE: {
      // Ten characters are enough for 2147483647, the largest 32-bit value. Ten digits can still
      // be too large, as 9999999999 is, so the range is tested separately below.
      if (text.size() > 10 || !QVHelper::isIntegerValueString2(text)) return false;
      const std::optional<qint64> v = enteredNumber(alert);
      if (!v) return false;
      QVShapeLayer* ruler = getSelectedRulerShape();
      // Here the number is tested as entered, because the scale is computed from it directly and
      // the unit is allowed for later.
      if (alert.tag() == DRAWING_ALERT_SET_SCALE) {
        // The length must fit the stored value, and a ruler of length 0
        // gives no scale.
        if (!fitsInt32(double(*v))) return false;
        return ruler && ruler->rulerTextLayer() && ruler->rulerTextLayer()->actualValue() != 0;
      }
      // A fixed length is stored in millimetres, so it is the converted number that has to fit; an
      // entry in inches may fail although the number itself is in range.
      return fixedLengthMm(*v, settings()->isMetric()).has_value();
    }
    default:
      return true;
  }
}

// Continues the command whose alert was answered. Which index means yes depends on the tag:
// deletion, logout, removing all and the photo questions act on 0, while the text, length and
// symbols alerts act on 1.
void QVPdfContainerVCCommands::alertView(ui::Alert& alert, int index) {
  const bool hasField = alert.numberOfTextFields() > 0;
  switch (alert.tag()) {
    case DRAWING_ALERT_DELETE:
      if (index == 0) deleteSelectedObject();
      break;
    case DRAWING_ALERT_LOGOUT:
      if (index == 0) screen_->logout();
      break;
    case DRAWING_ALERT_TEXT:
      if (index == 1 && hasField) {
        // The text is handed over as typed, without trimming. The command set by drawText stays
        // current in this branch; the other one drops it.
        if (QVPdfObjectsView* c = objectsView()) c->setCurrentTextValue(alert.textFieldAtIndex(0)->text());
        if (QVColorPickerVC* picker = colorPickerVC()) {
          picker->setColorToColorPicker(settings()->normalShapeColor());
          picker->show();
        }
        markChanged();
        bottomBar()->setIsShowReject(true);
        bottomBar()->showButtons();
      } else {
        settings()->setCurrentCommand(COMMAND_NONE);
      }
      break;
    case DRAWING_ALERT_REMOVE_ALL:
      if (index == 0) {
        // The selection is dropped before the objects go, so that it does not keep hold of a
        // removed one. Camera numbering then starts again at 1.
        unHighlightSelectedGeometry();
        screen_->removeAllCurrentDrawingObjects();
        state()->setCameraNumber(1);
        markChanged();
      }
      break;
    case DRAWING_ALERT_SET_SCALE:
      if (index == 1 && hasField) {
        const std::optional<qint64> v = enteredNumber(alert);
        if (v && fitsInt32(double(*v))) updateAllRulersLengthsAndAreasAsPerUserEneredValue(qint32(*v));
        markChanged();
      }
      break;
    case DRAWING_ALERT_CHANGE_VALUE:
      if (index == 1 && hasField) {
        QVShapeLayer* ruler = getSelectedRulerShape();
        const std::optional<qint64> v = enteredNumber(alert);
        // Uses the same conversion as the button rule, so what the rule accepted is also accepted
        // here.
        const std::optional<qint32> mm = v ? fixedLengthMm(*v, settings()->isMetric()) : std::nullopt;
        if (ruler && ruler->rulerTextLayer() && mm) {
          ruler->rulerTextLayer()->updateUserDefinedLength(*mm);
          // The bar offers the scale command only for rulers without a fixed length, so it is
          // worked out again.
          highlightSelectedGeometry();
        }
        markChanged();
      }
      break;
    case DRAWING_ALERT_DOWNLOAD_PHOTO:
      if (index == 0) {
        if (QVPhotoExchangePort* photos = screen_->photoExchange())
          photos->downloadPhoto();
        else
          wiring::missing("photo download");
      }
      break;
    case DRAWING_ALERT_UPLOAD_PHOTOS:
      if (index == 0) {
        if (QVPhotoExchangePort* photos = screen_->photoExchange())
          photos->uploadNonUploadedPhotosInAllPdfs();
        else
          wiring::missing("pending photos upload");
      }
      break;
    case DRAWING_ALERT_SYMBOLS_OFFER:
      if (index == 1)
        screen_->openUrl(QUrl(QVHelper::symbolsSiteBaseUrl() + QStringLiteral("/?page=symbol")));
      break;
    default:
      break;
  }
}

// Scale and labels -------------------------------------------------------------------

void QVPdfContainerVCCommands::updateAllRulersLengthsAndAreasAsPerUserEneredValue(qint32 length) {
  if (QVShapeLayer* ruler = getSelectedRulerShape()) {
    // Brings a length entered in inches to millimetres. In metric, an entered 500 for a ruler
    // whose actual value is 250 gives a scale of 2.
    const double k = settings()->isMetric() ? 1.0 : QVHelper::mmToInchesMultiplyValue;
    const double actual = ruler->rulerTextLayer() ? ruler->rulerTextLayer()->actualValue() : 0.0;
    const double scale = (double(length) / actual) / k;
    // A ruler of length 0 gives no scale; the present one stays.
    if (actual != 0 && std::isfinite(scale)) {
      state()->setUserDrawingScale(scale);
      // Passing false leaves rulers with a fixed length as they are; only measured rulers and the
      // areas follow the new scale.
      updateAllRulersLengthsAndAreas(false);
    }
  }
  markChanged();
}

// Goes through the direct children of the canvas layer and skips whatever is not a shape or has no
// label. Measured rulers and areas are refreshed in each call, fixed rulers only on request.
void QVPdfContainerVCCommands::updateAllRulersLengthsAndAreas(bool isReapplyFixedLengths) {
  QVPdfObjectsView* c = objectsView();
  if (!c) return;
  for (const auto& sub : c->layer()->sublayers()) {
    QVShapeLayer* shape = objkind::shape(sub.get());
    if (!shape) continue;
    if (shape->shapeType() == SHAPE_TYPE_RULER && shape->rulerTextLayer()) {
      QVRulerTextLayer* label = shape->rulerTextLayer().get();
      if (!label->isUserDefinedLength())
        label->updateRulerText();
      else if (isReapplyFixedLengths)
        label->updateUserDefinedLength(label->userDefinedLength());
    } else if (shape->shapeType() == SHAPE_TYPE_AREA && shape->rulerTextLayer()) {
      shape->rulerTextLayer()->updateAreaText();
    }
  }
}

void QVPdfContainerVCCommands::updateAllEntitiesShowHide() {
  QVPdfObjectsView* c = objectsView();
  if (!c) return;
  const QVSettings* s = settings();
  for (const auto& sub : c->layer()->sublayers()) {
    Layer* l = sub.get();
    // Stays true for a shape type without a setting of its own, so such a shape is made visible.
    bool show = true;
    switch (objkind::kindOf(l)) {
      case SELECTED_OBJECT_SHAPE: {
        QVShapeLayer* shape = objkind::shape(l);
        switch (shape->shapeType()) {
          case SHAPE_TYPE_NORMAL:
            show = s->isShowDrawShapes();
            break;
          case SHAPE_TYPE_MARK:
            show = s->isShowMarkShapes();
            break;
          case SHAPE_TYPE_RULER:
            show = s->isShowRulers();
            break;
          case SHAPE_TYPE_LINE:
            show = s->isShowLines();
            break;
          case SHAPE_TYPE_AREA:
            // Areas placed from XML follow their own switch, so they can be hidden apart from
            // those drawn by hand.
            show = shape->isPlacedFromXml() ? s->isShowXmlPolygons() : s->isShowAreas();
            break;
          default:
            break;
        }
        break;
      }
      case SELECTED_OBJECT_TEXT:
        show = s->isShowTexts();
        break;
      case SELECTED_OBJECT_CAMERA:
        show = s->isShowCameras();
        break;
      case SELECTED_OBJECT_SYMBOL:
        show = s->isShowSymbols();
        break;
      default:
        // Children that are not drawing objects keep their present visibility; the setHidden call
        // below is skipped for them.
        continue;
    }
    l->setHidden(!show);
  }
}

// Returns null unless the selection is a ruler, so callers use it as a test too. The result is a
// borrowed pointer and should not be kept beyond the selection.
QVShapeLayer* QVPdfContainerVCCommands::getSelectedRulerShape() const {
  QVPdfContainerState* st = state();
  if (st->selectedObjectType() != SELECTED_OBJECT_SHAPE) return nullptr;
  QVShapeLayer* shape = objkind::shape(st->selectedObject().get());
  return shape && shape->shapeType() == SHAPE_TYPE_RULER ? shape : nullptr;
}

// Symbols and photos ------------------------------------------------------------------

void QVPdfContainerVCCommands::showDoYouWantYourSymbolsHereMessage() {
  // The answer comes back to alertView, where index 1 opens the symbols page.
  QVHelper::instance()->showQuestionMessageWith2Buttons(tr5("00313"), tr5("10006"), tr5("00317"), this,
                                                        DRAWING_ALERT_SYMBOLS_OFFER);
}

void QVPdfContainerVCCommands::downloadPhoto(const QString& photoFileName) {
  if (photoFileName.isEmpty()) return;
  // The photo list and the transfer are the exchange's, handed in by the
  // application.
  QVPhotoExchangePort* photos = screen_->photoExchange();
  if (!photos) {
    wiring::missing("photo list");
    return;
  }
  if (!photos->isPhotoDueForDownload(photoFileName)) return;
  // The name has to be set before the question is asked, because the yes branch in alertView
  // starts the download without passing a name.
  photos->setPhotoFileNameToDownload(photoFileName);
  QVHelper::instance()->showQuestionMessageYesNo(tr5("00314"), this, DRAWING_ALERT_DOWNLOAD_PHOTO);
}

// Stops at the first camera that has a photo file name; cameras without one do not count. Without
// a canvas the answer is false.
bool QVPdfContainerVCCommands::isAnyPhotoExistingInDrawing() const {
  QVPdfObjectsView* c = objectsView();
  if (!c) return false;
  for (const auto& sub : c->layer()->sublayers())
    if (QVCameraLayer* cam = objkind::camera(sub.get()))
      if (!cam->photoFile.isEmpty()) return true;
  return false;
}
