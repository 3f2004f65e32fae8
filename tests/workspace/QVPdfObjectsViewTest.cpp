/*
 * Exercises the drawing canvas with simulated touches, covering drawing tools, selection, editing,
 * gestures, questions and the bottom bar. A test picks a tool through commands, sends finger or
 * wheel input to the canvas, then reads the result from the page's layers, from the selection in
 * state and from the current command in the settings. Finished tools return the command to
 * COMMAND_NONE, so a tool has to be picked again for the next object. Questions appear as alerts
 * whose tag says what is being asked and whose button index decides the outcome. Touch positions
 * are given in canvas units, so points taken from a layer are converted first.
 */
#include "workspace/CanvasFixture.h"

#include "document/QVCameraLayer.h"
#include "document/QVRulerTextLayer.h"
#include "document/QVShapePath.h"
#include "document/QVSymbolLayer.h"
#include "document/QVTextLayer.h"
#include "context/QVSymbolInfo.h"

#include <QPushButton>
#include <cmath>

namespace {

// Adds access to the selection overlay's two end handles, which tests grab to edit a ruler.
class Canvas : public CanvasFixture {
 protected:
  // The middle of an end handle of the selection overlay, in canvas units.
  QPointF handleCentre(int n) const {
    // The cast makes both arms of the conditional a Layer*. A number other than 1 means the second
    // handle.
    const Layer* c = n == 1 ? static_cast<Layer*>(overlay->circleLayer1()) : overlay->circleLayer2();
    return c->convertPointTo(c->bounds().center(), canvas->layer());
  }
};

}  // namespace

// One stroke is enough for a ruler or a line: lifting the finger creates the object, selects it,
// ends the tool and leaves sketch mode, with no accept step.
TEST_F(Canvas, ARulerDrawnInOneStrokeIsSelectedWithItsLabel) {
  QVShapeLayer* ruler = drawRulerAlong({100, 100}, {400, 100});
  ASSERT_NE(ruler, nullptr);
  EXPECT_EQ(objects().size(), 1u);
  EXPECT_EQ(ruler->shapeType(), SHAPE_TYPE_RULER);
  EXPECT_EQ(state->selectedObjectType(), SELECTED_OBJECT_SHAPE);
  ASSERT_TRUE(ruler->rulerTextLayer());
  EXPECT_FALSE(ruler->rulerTextLayer()->isHidden());
  EXPECT_FALSE(ruler->shapeId().isEmpty());
  EXPECT_TRUE(state->isPdfDataUpdated());
  EXPECT_EQ(settings()->currentCommand(), COMMAND_NONE);
  EXPECT_FALSE(canvas->isSketchMode());
  EXPECT_TRUE(canvas->tempLayer()->isHidden());

  // A line likewise, without a label.
  commands->drawLine();
  finger.drag({{100, 300}, {250, 300}, {400, 300}});
  // Gives null for an object of another kind, so the next check covers both that something is
  // selected and that it is a shape.
  auto* line = dynamic_cast<QVShapeLayer*>(state->selectedObject().get());
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->shapeType(), SHAPE_TYPE_LINE);
  EXPECT_FALSE(line->rulerTextLayer());
  EXPECT_EQ(objects().size(), 2u);
}

// Free-hand tools gather strokes in shapePath() and put nothing on the page until accept, which
// turns them into one shape. Reject drops them and ends the tool as well.
TEST_F(Canvas, FreeHandStrokesMakeOneShapeOnAcceptAndNothingOnReject) {
  commands->drawNormalShape();
  EXPECT_TRUE(canvas->isSketchMode());
  // Single taps are switched off while sketching, so a short stroke cannot select an object
  // underneath.
  EXPECT_FALSE(canvas->tapGestureRecognizer()->isEnabled());
  for (int i = 0; i < 3; ++i)
    finger.drag({{100.0 + 50 * i, 100}, {120.0 + 50 * i, 160}, {140.0 + 50 * i, 220}});
  EXPECT_TRUE(objects().empty());
  // Each of the three drags is kept as its own path.
  EXPECT_EQ(canvas->shapePath()->allBezierPathsArray().size(), 3u);
  commands->btnAccept_click();
  ASSERT_EQ(objectsOf<QVShapeLayer>().size(), 1u);
  EXPECT_EQ(objectsOf<QVShapeLayer>()[0]->shapeType(), SHAPE_TYPE_NORMAL);
  EXPECT_EQ(settings()->currentCommand(), COMMAND_NONE);
  EXPECT_EQ(state->selectedObject(), nullptr);  // shapes are not selected

  commands->drawNormalShape();
  finger.drag({{100, 500}, {150, 550}});
  commands->btnReject_click();
  // Still the one shape accepted before; the rejected stroke left nothing.
  EXPECT_EQ(objects().size(), 1u);
  EXPECT_EQ(settings()->currentCommand(), COMMAND_NONE);
  EXPECT_TRUE(canvas->tapGestureRecognizer()->isEnabled());

  // Accept with nothing drawn: sketch mode ends, the tool stays.
  commands->markShape();
  commands->btnAccept_click();
  EXPECT_FALSE(canvas->isSketchMode());
  EXPECT_EQ(settings()->currentCommand(), COMMAND_MARK_SHAPE);
  EXPECT_EQ(objects().size(), 1u);
}

TEST_F(Canvas, AnAreaIsAlwaysOneChainAndGetsItsLabel) {
  // Switched off on purpose, so the next check proves that drawArea() turns it on by itself.
  canvas->shapePath()->setIsContinueOn(false);
  commands->drawArea();
  EXPECT_TRUE(canvas->shapePath()->isContinueOn());
  // The strokes start where the previous one ended and cover three sides of a square. The fourth
  // side is not drawn, yet the area's label still gets a value above zero.
  finger.drag({{100, 100}, {300, 100}});
  finger.drag({{300, 100}, {300, 300}});
  finger.drag({{300, 300}, {100, 300}});
  commands->btnAccept_click();
  auto shapes = objectsOf<QVShapeLayer>();
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(shapes[0]->shapeType(), SHAPE_TYPE_AREA);
  ASSERT_TRUE(shapes[0]->rulerTextLayer());
  EXPECT_GT(shapes[0]->rulerTextLayer()->actualValue(), 0);
}

// The scale belongs to the whole drawing, so the true length given for the selected ruler changes
// the labels of the others as well. The other ruler is drawn first, which leaves the second one
// selected when Set Scale is pressed.
TEST_F(Canvas, SetScaleMakesTheRulerReadTheTrueLengthAndRecomputesTheOthers) {
  QVShapeLayer* other = drawRulerAlong({100, 600}, {300, 600});
  const QString before = other->rulerTextLayer()->text();
  QVShapeLayer* ruler = drawRulerAlong({100, 100}, {500, 100});
  commands->btnSetScale_click();
  ui::Alert* a = topAlert();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->tag(), DRAWING_ALERT_SET_SCALE);
  // The question starts out with the length the ruler shows now.
  EXPECT_EQ(a->textFieldAtIndex(0)->text(), ruler->rulerTextLayer()->getRulerLengthAsString());
  testsupport::answerAlert("2000", 1);
  EXPECT_EQ(ruler->rulerTextLayer()->text(), QStringLiteral("2000 mm"));
  EXPECT_NE(other->rulerTextLayer()->text(), before);
  const double actual = ruler->rulerTextLayer()->actualValue();
  // The scale is the entered length divided by the ruler's unscaled length, and dividing by
  // actualValue() here repeats that.
  EXPECT_NEAR(state->userDrawingScale(), 2000.0 / actual, 1e-9);
  EXPECT_TRUE(state->isPdfDataUpdated());
}

// OK is enabled only for a whole number that fits a signed 32-bit count of millimetres and has at
// most 10 characters. "9999999999" passes the length check with its 10 characters and fails on its
// value. Inches are converted before the check: 84546000 x 25.4 = 2147468400 fits, while 84546800
// x 25.4 = 2147488720 is above 2147483647.
TEST_F(Canvas, LengthDialogsRefuseWhatTheStoredValuesCannotHold) {
  struct Case {
    const char* text;
    int tag;
    bool metric;
    bool ok;
  } cases[] = {
      {"2000", DRAWING_ALERT_SET_SCALE, true, true},
      {"", DRAWING_ALERT_SET_SCALE, true, false},
      {"12.5", DRAWING_ALERT_SET_SCALE, true, false},
      {"12345678901", DRAWING_ALERT_SET_SCALE, true, false},  // 11 characters
      {"2147483647", DRAWING_ALERT_SET_SCALE, true, true},
      {"2147483648", DRAWING_ALERT_SET_SCALE, true, false},
      {"9999999999", DRAWING_ALERT_CHANGE_VALUE, true, false},
      {"2147483647", DRAWING_ALERT_CHANGE_VALUE, true, true},
      {"84546000", DRAWING_ALERT_CHANGE_VALUE, false, true},    // 2147468400 mm
      {"84546800", DRAWING_ALERT_CHANGE_VALUE, false, false},   // past 2^31 mm
  };
  QVShapeLayer* ruler = drawRulerAlong({100, 100}, {500, 100});
  ASSERT_NE(ruler, nullptr);
  for (const auto& c : cases) {
    // Set before the question opens, since it decides whether the number is read as millimetres or
    // inches.
    settings()->setIsMetric(c.metric);
    if (c.tag == DRAWING_ALERT_SET_SCALE) commands->btnSetScale_click();
    else commands->btnChangeValue_click();
    ui::Alert* a = topAlert();
    ASSERT_NE(a, nullptr);
    a->textFieldAtIndex(0)->setText(c.text);
    // Asked twice, once through the button as it reacts to the text and once through the method
    // itself, which must agree.
    EXPECT_EQ(a->buttonAt(1)->isEnabled(), c.ok) << c.text << " tag " << c.tag;
    EXPECT_EQ(commands->alertViewShouldEnableFirstOtherButton(*a), c.ok) << c.text;
    // Closed without an answer, so the ruler and the scale stay the same for the next row.
    a->dismiss();
  }
  // A ruler of length 0 gives no scale: OK stays off, the scale stays.
  settings()->setIsMetric(true);
  // The scale is found by dividing by this value, so zero has to be refused.
  ruler->rulerTextLayer()->setActualValue(0);
  commands->btnSetScale_click();
  topAlert()->textFieldAtIndex(0)->setText("1000");
  EXPECT_FALSE(topAlert()->buttonAt(1)->isEnabled());
  topAlert()->dismiss();
  const double scale = state->userDrawingScale();
  // Called directly to get past the disabled button: the method has to keep the old scale on its
  // own, not store an infinite one.
  commands->updateAllRulersLengthsAndAreasAsPerUserEneredValue(1000);
  EXPECT_EQ(state->userDrawingScale(), scale);
  EXPECT_TRUE(std::isfinite(state->userDrawingScale()));
}

// The stored length is 253 and not 10 x 25.4 = 254: whole millimetres are kept and the fraction is
// dropped instead of rounded.
TEST_F(Canvas, FixedLengthInInchesIsTruncatedMillimetresAndHidesSetScale) {
  settings()->setIsMetric(false);
  QVShapeLayer* ruler = drawRulerAlong({100, 100}, {500, 100});
  commands->btnChangeValue_click();
  testsupport::answerAlert("10", 1);
  EXPECT_TRUE(ruler->rulerTextLayer()->isUserDefinedLength());
  EXPECT_EQ(ruler->rulerTextLayer()->userDefinedLength(), 253);
  // A ruler with a length fixed by the user no longer offers Set Scale, though its value can still
  // be changed.
  EXPECT_FALSE(commands->bottomBar()->shownFlags().setScale);
  EXPECT_TRUE(commands->bottomBar()->shownFlags().changeValue);
}

// Pressing an end handle starts an edit that hides the ruler. Lifting the finger puts a new ruler
// on the page in its place, carrying over the id and colour, with the end that was not dragged
// unchanged.
TEST_F(Canvas, DraggingARulersEndHandleReplacesItUnderTheSameId) {
  QVShapeLayer* ruler = drawRulerAlong({100, 100}, {400, 100});
  // Differs from the default look, so the checks below can tell a copied style from a fresh one.
  ruler->setStrokeColor(QColor(0, 0, 255));
  ruler->setLineWidth(3);
  const QString id = ruler->shapeId();
  // Read now, because the ruler these come from is replaced by the edit.
  const QPointF start = ruler->startPoint(), end = ruler->endPoint();
  commands->highlightSelectedGeometry();

  // A touch on the ruler away from the handles edits nothing.
  finger.drag({(start + end) / 2, (start + end) / 2});
  EXPECT_FALSE(canvas->isSketchMode());
  EXPECT_EQ(objects().size(), 1u);
  commands->highlightSelectedGeometry();

  // Must be read while the overlay surrounds the ruler, hence the highlight call before it.
  const QPointF handle2 = handleCentre(2);
  finger.press(handle2);
  EXPECT_TRUE(canvas->isSketchMode());
  EXPECT_EQ(settings()->currentCommand(), COMMAND_EDIT_RULER);
  // The old ruler is out of sight but still on the page.
  EXPECT_TRUE(ruler->isHidden());
  EXPECT_EQ(ruler->superlayer(), canvas->layer());
  finger.move(handle2 + QPointF(0, 100));
  finger.release(handle2 + QPointF(0, 100));

  auto shapes = objectsOf<QVShapeLayer>();
  ASSERT_EQ(shapes.size(), 1u);
  QVShapeLayer* edited = shapes[0];
  // A new object, although it has the same id: a pointer to the old ruler no longer refers to what
  // is on the page.
  EXPECT_NE(edited, ruler);
  EXPECT_EQ(edited->shapeId(), id);
  EXPECT_EQ(edited->strokeColor(), QColor(0, 0, 255));
  EXPECT_EQ(edited->rulerTextLayer()->textColor(), QColor(0, 0, 255));
  EXPECT_EQ(edited->startPoint(), start);  // the other end stays
  EXPECT_EQ(state->selectedObject().get(), edited);
}

// The ruler is given a length fixed by the user first, because a ruler rebuilt from its two points
// would lose it. Getting the original object back keeps id, label and length together.
TEST_F(Canvas, RejectingAnEndPointEditPutsTheOriginalBack) {
  QVShapeLayer* ruler = drawRulerAlong({100, 100}, {400, 100});
  commands->btnChangeValue_click();
  testsupport::answerAlert("1500", 1);
  const QString id = ruler->shapeId();
  const QString label = ruler->rulerTextLayer()->text();
  const QPointF handle1 = handleCentre(1);
  finger.press(handle1);
  ASSERT_TRUE(canvas->isSketchMode());
  EXPECT_TRUE(ruler->isHidden());
  finger.move(handle1 + QPointF(-50, 80));
  // The reject arrives while the finger is still down, so the release that follows must not finish
  // the edit and add a second ruler.
  commands->btnReject_click();
  finger.release(handle1 + QPointF(-50, 80));
  auto shapes = objectsOf<QVShapeLayer>();
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(shapes[0], ruler);
  EXPECT_FALSE(ruler->isHidden());
  EXPECT_EQ(ruler->shapeId(), id);
  EXPECT_EQ(ruler->rulerTextLayer()->text(), label);
  EXPECT_EQ(ruler->rulerTextLayer()->userDefinedLength(), 1500);
  EXPECT_EQ(settings()->currentCommand(), COMMAND_NONE);
}

// Candidates are listed in the order of the page's layers, so the large area drawn first comes
// before the small shape on top of it, and the first one gets selected. Cycling steps through the
// list and starts over after the last.
TEST_F(Canvas, TapCandidatesAreInDrawingOrderAndCycle) {
  auto area = addRect(QRectF(100, 100, 400, 400), SHAPE_TYPE_AREA);
  auto small = addRect(QRectF(250, 250, 40, 40), SHAPE_TYPE_NORMAL);
  auto text = QVTextLayer::initWithPosition(state->objects(), QPointF(600, 600), "T");
  canvas->layer()->addSublayer(text);
  // Inside both rectangles, as the small one spans 250 to 290, and far from the text at 600.
  finger.tap({270, 270});
  ASSERT_EQ(state->objectsAtSelection().size(), 2u);
  EXPECT_EQ(state->objectsAtSelection()[0], area);
  EXPECT_EQ(state->objectsAtSelection()[1], small);
  EXPECT_EQ(state->selectedObject(), area);
  EXPECT_TRUE(commands->bottomBar()->shownFlags().hiliteNext);
  commands->btnHighlightNext_click();
  EXPECT_EQ(state->selectedObject(), small);
  commands->btnHighlightNext_click();
  EXPECT_EQ(state->selectedObject(), area);

  // Empty ground deselects.
  finger.tap({700, 100});
  EXPECT_EQ(state->selectedObject(), nullptr);
  EXPECT_TRUE(state->objectsAtSelection().empty());

  // A text alone, whatever lies under it.
  auto under = addRect(QRectF(550, 550, 200, 200), SHAPE_TYPE_NORMAL);
  // Puts the layers back in a known order with the text last. The shared pointers held by the test
  // keep the objects alive while they are off the page.
  canvas->layer()->removeAllSublayers();
  for (auto l : std::vector<std::shared_ptr<Layer>>{area, small, under, text}) canvas->layer()->addSublayer(l);
  finger.tap(text->position() + QPointF(3, 0));
  // The rectangle spans 550 to 750 and also contains the tap, but a text that is hit becomes the
  // only candidate.
  ASSERT_EQ(state->objectsAtSelection().size(), 1u);
  EXPECT_EQ(state->selectedObject(), text);
  EXPECT_EQ(state->selectedObjectType(), SELECTED_OBJECT_TEXT);
}

TEST_F(Canvas, HiddenObjectsAreNoCandidatesAndCannotBeCycledToOrDeleted) {
  auto area = addRect(QRectF(100, 100, 400, 400), SHAPE_TYPE_AREA);
  // Away from the markers the overlay shows at the area's middle.
  auto small = addRect(QRectF(150, 150, 40, 40), SHAPE_TYPE_NORMAL);
  finger.tap({170, 170});
  ASSERT_EQ(state->objectsAtSelection().size(), 2u);
  // Free-hand shapes switched off after the tap: cycling skips them.
  settings()->setIsShowDrawShapes(false);
  // The setting alone does not reach objects already on the page; this call applies it to them.
  commands->updateAllEntitiesShowHide();
  EXPECT_TRUE(small->isHidden());
  commands->btnHighlightNext_click();
  // The list still holds two entries. The step from the area lands on the hidden shape, passes
  // over it and arrives at the area again.
  EXPECT_EQ(state->selectedObject(), area);
  // And a new tap does not find them.
  finger.tap({170, 170});
  ASSERT_EQ(state->objectsAtSelection().size(), 1u);
  EXPECT_EQ(state->objectsAtSelection()[0], area);
  // A hidden selection is not deleted.
  state->setSelectedObject(small);
  state->setSelectedObjectType(SELECTED_OBJECT_SHAPE);
  commands->btnDelete_click();
  // The question is answered with yes, so it is the object being hidden that keeps it on the page.
  topAlert()->clickButton(0);
  EXPECT_EQ(small->superlayer(), canvas->layer());
}

// Answering the question does not place the text, it only stores it for the tap that follows. A
// placed text must then be tapped to be selected before gestures act on it.
TEST_F(Canvas, TextPlacedFromTheQuestionMovesTurnsAndScalesByIncrements) {
  commands->drawText();
  ui::Alert* a = topAlert();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->tag(), DRAWING_ALERT_TEXT);
  // Blank characters alone do not count as a text.
  a->textFieldAtIndex(0)->setText(" \t ");
  EXPECT_FALSE(a->buttonAt(1)->isEnabled());
  testsupport::answerAlert("Door", 1);
  EXPECT_EQ(canvas->currentTextValue(), "Door");
  finger.tap({300, 300});
  auto texts = objectsOf<QVTextLayer>();
  ASSERT_EQ(texts.size(), 1u);
  QVTextLayer* door = texts[0];
  EXPECT_EQ(door->text(), "Door");
  EXPECT_EQ(state->selectedObject(), nullptr);  // a new text is not selected
  EXPECT_EQ(settings()->currentCommand(), COMMAND_NONE);

  finger.tap(door->position() + QPointF(5, 0));
  ASSERT_EQ(state->selectedObject().get(), door);
  EXPECT_TRUE(canvas->moveGestureRecognizer()->isEnabled());
  EXPECT_TRUE(canvas->scaleGestureRecognizer()->isEnabled());
  EXPECT_FALSE(canvas->rotationGestureRecognizer()->isEnabled());  // texts turn only with the view

  // The canvas distance must come out the same at both zooms. The drag goes to 15 and back to 10,
  // 5: the steps are added one by one, so the result is the final offset and not the longest.
  for (float zoom : {1.0f, 2.0f}) {
    canvas->updateScale(zoom);
    const QPointF before = door->position();
    const QPointF p = door->position() + QPointF(5, 0);
    // The finger moves 10, 5 canvas units (k times as many scene points).
    finger.drag({p, p + QPointF(15, 0), p + QPointF(10, 5)});
    EXPECT_NEAR(door->position().x() - before.x(), 10, 1e-6) << zoom;
    EXPECT_NEAR(door->position().y() - before.y(), 5, 1e-6) << zoom;
  }
  canvas->updateScale(1.0f);

  // Rotation is offered for other kinds; the handler turns a text too.
  canvas->rotationGestureRecognizer()->setEnabled(true);
  host()->secondaryDrag(gesture::TouchPoint::Phase::Pressed, {10, 10});
  host()->secondaryDrag(gesture::TouchPoint::Phase::Moved, {25, 10});
  host()->secondaryDrag(gesture::TouchPoint::Phase::Moved, {55, 10});
  host()->secondaryDrag(gesture::TouchPoint::Phase::Released, {55, 10});
  EXPECT_NEAR(door->transformRotation(), 0.3, 1e-9);

  const double size = door->fontSize();
  host()->wheel({300, 300}, QPoint(0, 120), Qt::ControlModifier);
  canvas->scaleGestureRecognizer()->finishWheelGesture();
  // One wheel notch with Ctrl scales by 1.1, and for a text this goes into the font size.
  EXPECT_NEAR(door->fontSize(), size * 1.1, 1e-6);

  commands->btnLockUnlock_click();
  EXPECT_TRUE(door->isLocked());
  // Locking disables the move gesture at once, without a new selection, so the drag that follows
  // has no effect.
  EXPECT_FALSE(canvas->moveGestureRecognizer()->isEnabled());
  const QPointF locked = door->position();
  finger.drag({locked, locked + QPointF(40, 0), locked + QPointF(60, 0)});
  EXPECT_EQ(door->position(), locked);
}

// The whole text is compared without regard to case. "pacman " with a trailing space does not
// match and is placed like any other text.
TEST_F(Canvas, PacmanInAnyCaseStartsTheAnimationAndPlacesNothing) {
  int started = 0;
  screen.onStartPacman = [&] { ++started; };
  struct Case {
    const char* text;
    bool pacman;
  } cases[] = {{"PACMAN", true}, {"PacMan", true}, {"pacman ", false}};
  for (const auto& c : cases) {
    commands->drawText();
    testsupport::answerAlert(c.text, 1);
    finger.tap({400, 400});
    EXPECT_EQ(started, c.pacman ? 1 : 0) << c.text;
    EXPECT_EQ(objectsOf<QVTextLayer>().size(), c.pacman ? 0u : 1u) << c.text;
    EXPECT_EQ(settings()->currentCommand(), COMMAND_NONE);
    // Counter and page are cleared, so each row is judged on its own.
    started = 0;
    canvas->layer()->removeAllSublayers();
  }
  // Cancelling the question ends the tool.
  commands->drawText();
  testsupport::answerAlert("x", 0);
  EXPECT_EQ(settings()->currentCommand(), COMMAND_NONE);
}

// Numbers come from a counter in the state that holds the next free one, so it stands at 3 after
// cameras 1 and 2. Copies draw from the same counter.
TEST_F(Canvas, CamerasCarryConsecutiveNumbersAndCopiesLeaveTheOriginal) {
  commands->placeCamera();
  finger.tap({200, 200});
  commands->placeCamera();
  finger.tap({400, 200});
  auto cams = objectsOf<QVCameraLayer>();
  ASSERT_EQ(cams.size(), 2u);
  EXPECT_EQ(cams[0]->number, "1");
  EXPECT_EQ(cams[1]->number, "2");
  EXPECT_EQ(state->selectedObject().get(), cams[1]);  // a new camera is selected
  EXPECT_EQ(state->cameraNumber(), 3);

  commands->btnCopy_click();
  EXPECT_TRUE(state->isCopyObjectMode());
  const QPointF p = cams[1]->position();
  // In copy mode a drag leaves the original where it is and moves a copy. The second drag starts
  // at p + 60, where the first copy now lies, and so ends with another at p + 120.
  finger.drag({p, p + QPointF(30, 0), p + QPointF(60, 0)});
  finger.drag({p + QPointF(60, 0), p + QPointF(90, 0), p + QPointF(120, 0)});
  cams = objectsOf<QVCameraLayer>();
  ASSERT_EQ(cams.size(), 4u);
  EXPECT_EQ(cams[1]->position(), p);
  EXPECT_EQ(cams[2]->position(), p + QPointF(60, 0));
  EXPECT_EQ(cams[3]->position(), p + QPointF(120, 0));
  EXPECT_EQ(cams[3]->number, "4");
}

TEST_F(Canvas, ARulerIsNeverCopiedPinchedOrTurned) {
  QVShapeLayer* ruler = drawRulerAlong({100, 100}, {400, 100});
  EXPECT_FALSE(commands->bottomBar()->shownFlags().copy);
  // Set by hand, because the bar does not offer copying for a ruler. cloneObjectIfCopyObjectMode()
  // has to refuse by itself.
  state->setIsCopyObjectMode(true);
  canvas->cloneObjectIfCopyObjectMode();
  EXPECT_EQ(objects().size(), 1u);
  const QTransform t = ruler->affineTransform();
  // Cleared so that a gesture which had any effect would be noticed through the flag as well as
  // the transform.
  state->setIsPdfDataUpdated(false);
  // Enabled by hand to bring the wheel input as far as the handlers. Shift with the wheel stands
  // for turning and Ctrl for pinching.
  canvas->rotationGestureRecognizer()->setEnabled(true);
  host()->wheel({200, 200}, QPoint(0, 120), Qt::ShiftModifier);
  canvas->rotationGestureRecognizer()->finishWheelGesture();
  canvas->scaleGestureRecognizer()->setEnabled(true);
  host()->wheel({200, 200}, QPoint(0, 120), Qt::ControlModifier);
  canvas->scaleGestureRecognizer()->finishWheelGesture();
  EXPECT_EQ(ruler->affineTransform(), t);
  EXPECT_FALSE(state->isPdfDataUpdated());
}

// Two notches within one gesture give 1.1 x 1.1 = 1.21, so each step builds on the one before.
TEST_F(Canvas, TwoPinchStepsMultiplyAndACancelledDragStillMarksTheDrawingChanged) {
  auto shape = addRect(QRectF(100, 100, 100, 100), SHAPE_TYPE_NORMAL);
  finger.tap({150, 150});
  ASSERT_EQ(state->selectedObject(), shape);
  host()->wheel({150, 150}, QPoint(0, 120), Qt::ControlModifier);
  host()->wheel({150, 150}, QPoint(0, 120), Qt::ControlModifier);
  canvas->scaleGestureRecognizer()->finishWheelGesture();
  EXPECT_NEAR(shape->transformScale(), 1.21, 1e-9);

  state->setIsPdfDataUpdated(false);
  finger.press(QPointF(150, 150));
  finger.move(QPointF(180, 150));
  finger.move(QPointF(190, 150));
  host()->cancelTouches();
  // The moves made before the cancel stay: the centre went from 150 to 190. The page therefore
  // differs from the saved one and has to be marked changed.
  EXPECT_TRUE(state->isPdfDataUpdated());
  EXPECT_NEAR(shape->position().x(), 190, 1e-9);
}

// The rectangle handed to the screen is its frame divided by 1.5, centred on the tap: 768 / 1.5 =
// 512 wide and about 683 high.
TEST_F(Canvas, DoubleTapZoomsByOneAndAHalfBelowTwelve) {
  std::vector<QRectF> zooms;
  screen.onZoomToRect = [&](QRectF r) { zooms.push_back(r); };
  screen.zoomScale = 1.0;
  screen.frameSize = QSizeF(768, 1024);
  finger.doubleTap({300, 400});
  ASSERT_EQ(zooms.size(), 1u);
  EXPECT_NEAR(zooms[0].width(), 768 / 1.5, 1e-9);
  EXPECT_NEAR(zooms[0].height(), 1024 / 1.5, 1e-9);
  EXPECT_NEAR(zooms[0].center().x(), 300, 1e-9);
  EXPECT_NEAR(zooms[0].center().y(), 400, 1e-9);

  settings()->setViewRotation(float(M_PI));  // upside down: same proportions
  finger.doubleTap({300, 400});
  ASSERT_EQ(zooms.size(), 2u);
  EXPECT_NEAR(zooms[1].width(), 768 / 1.5, 1e-9);
  // A quarter turn too: the page view is never turned by a transform, so its
  // frame has the proportions of what it shows.
  settings()->setViewRotation(float(M_PI / 2));
  finger.doubleTap({300, 400});
  EXPECT_NEAR(zooms.back().width(), 768 / 1.5, 1e-9);

  // At a scale of exactly 12 the zoom is already refused. The next tap, back at scale 1, is
  // refused by the setting, so the count stays at three.
  state->setPdfScale(12.0f);
  finger.doubleTap({300, 400});
  settings()->setIsDoubleTapZoom(false);
  state->setPdfScale(1.0f);
  finger.doubleTap({300, 400});
  EXPECT_EQ(zooms.size(), 3u);
}

// Compares the complete set of flags, so a button too many fails as much as a missing one. Locking
// takes away what would alter the object: a ruler keeps Set Scale but loses ortho and change
// value, and a camera keeps only the button that ends the highlight.
TEST_F(Canvas, BottomBarSetsFollowTheSelectionKind) {
  using F = QVBottomBarPort::Flags;
  // Builds an expected set from pointers to members. continueOnOff is added here because the rows
  // all share it.
  auto flags = [](std::initializer_list<bool F::*> on) {
    F f;
    for (auto m : on) f.*m = true;
    f.continueOnOff = true;
    return f;
  };
  struct Case {
    const char* name;
    std::function<void()> select;
    F expected;
  };
  // The selections are stored as functions and run inside the loop, after the page has been
  // emptied for the row.
  std::vector<Case> cases = {
      {"ruler",
       [&] { drawRulerAlong({100, 100}, {400, 100}); },
       flags({&F::orthoOnOff, &F::setScale, &F::changeValue, &F::stopHilite})},
      {"locked ruler",
       [&] {
         drawRulerAlong({100, 100}, {400, 100});
         commands->btnLockUnlock_click();
       },
       flags({&F::setScale, &F::stopHilite})},
      {"line",
       [&] {
         commands->drawLine();
         finger.drag({{100, 100}, {200, 100}, {400, 100}});
       },
       flags({&F::orthoOnOff, &F::stopHilite})},
      {"shape",
       [&] {
         addRect(QRectF(100, 100, 50, 50), SHAPE_TYPE_NORMAL);
         finger.tap({120, 120});
       },
       flags({&F::copy, &F::stopHilite})},
      {"camera",
       [&] {
         commands->placeCamera();
         finger.tap({300, 300});
       },
       flags({&F::copy, &F::startCam, &F::stopHilite})},
      {"locked camera",
       [&] {
         commands->placeCamera();
         finger.tap({300, 300});
         commands->btnLockUnlock_click();
       },
       flags({&F::stopHilite})},
  };
  for (auto& c : cases) {
    canvas->layer()->removeAllSublayers();
    // Emptying the page takes the selection overlay off too, so it has to be added again before
    // something is selected.
    canvas->layer()->addSublayer(overlay);
    commands->unHighlightSelectedGeometry();
    c.select();
    EXPECT_EQ(commands->bottomBar()->shownFlags(), c.expected) << c.name;
  }

  // An area with its label: show/hide offered, its state shown.
  canvas->layer()->removeAllSublayers();
  auto area = addRect(QRectF(100, 100, 200, 200), SHAPE_TYPE_AREA);
  // addRect() is followed by the label explicitly, as the area buttons depend on it; 40000 is the
  // 200 x 200 of the rectangle.
  area->addAreaTextAtPosition(area->position(), 40000);
  finger.tap({120, 120});
  EXPECT_EQ(commands->bottomBar()->shownFlags(), flags({&F::copy, &F::stopHilite, &F::area, &F::showHideArea}));
  commands->btnShowHideArea_click();
  EXPECT_TRUE(area->rulerTextLayer()->isHidden());
  EXPECT_FALSE(commands->bottomBar()->pendingFlags().area);
}

// Button 0 confirms and button 1 declines, the same as for the remove-all question.
TEST_F(Canvas, DeleteAsksAndRemovesTheSelection) {
  auto shape = addRect(QRectF(100, 100, 50, 50), SHAPE_TYPE_NORMAL);
  finger.tap({120, 120});
  commands->btnDelete_click();
  ui::Alert* a = topAlert();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->tag(), DRAWING_ALERT_DELETE);
  a->clickButton(1);  // No
  EXPECT_EQ(shape->superlayer(), canvas->layer());
  commands->btnDelete_click();
  topAlert()->clickButton(0);
  // The test's own shared pointer keeps the shape alive, so its missing parent can still be
  // checked after the delete.
  EXPECT_EQ(shape->superlayer(), nullptr);
  EXPECT_EQ(state->selectedObject(), nullptr);
  EXPECT_TRUE(state->isPdfDataUpdated());
}

// An empty return gives false and leaves the editor open with the text still hidden. A return with
// content gives true, applies the text, shows it again and ends the selection.
TEST_F(Canvas, InPlaceEditingKeepsGoingOnAnEmptyReturnAndAppliesAText) {
  auto text = QVTextLayer::initWithPosition(state->objects(), QPointF(300, 300), "Old");
  canvas->layer()->addSublayer(text);
  finger.tap(text->position() + QPointF(3, 0));
  ASSERT_EQ(state->selectedObject(), text);
  commands->startEditingText();
  QLineEdit* field = commands->tempTextField();
  ASSERT_NE(commands->tempTextFieldProxy(), nullptr);
  EXPECT_TRUE(text->isHidden());
  EXPECT_EQ(field->text(), "Old");
  // Off during the edit, so a double tap cannot start a zoom or another edit.
  EXPECT_FALSE(canvas->doubleTapGestureRecognizer()->isEnabled());
  field->setText("");
  EXPECT_FALSE(commands->textFieldShouldReturn(field));
  EXPECT_TRUE(text->isHidden());
  field->setText("New");
  EXPECT_TRUE(commands->textFieldShouldReturn(field));
  EXPECT_EQ(text->text(), "New");
  EXPECT_FALSE(text->isHidden());
  EXPECT_EQ(state->selectedObject(), nullptr);
}

TEST_F(Canvas, SymbolCaptionsTakeTheCounterBeforeTheIncrement) {
  auto info = std::make_shared<QVSymbolInfo>();
  info->setSymbolName("Door");
  // The symbol to place and the counter come from the state, so both are set before the tool is
  // started.
  state->setSelectedSymbolToPlace(info);
  state->setSymbolTextNextNumber(5);
  commands->placeSymbol();
  EXPECT_EQ(settings()->currentCommand(), COMMAND_PLACE_SYMBOL);
  finger.tap({300, 300});
  auto symbols = objectsOf<QVSymbolLayer>();
  ASSERT_EQ(symbols.size(), 1u);
  // Placing one symbol uses up number 5 and moves the counter on by one.
  EXPECT_EQ(state->symbolTextNextNumber(), 6);
  EXPECT_EQ(state->selectedObject().get(), symbols[0]);
  EXPECT_EQ(settings()->currentCommand(), COMMAND_NONE);
  // An empty catalogue keeps symbols where they are.
  const QPointF p = symbols[0]->position();
  finger.drag({p, p + QPointF(30, 0), p + QPointF(50, 0)});
  EXPECT_EQ(symbols[0]->position(), p);
}

TEST_F(Canvas, QuestionsAnswerByTag) {
  QUrl opened;
  int removed = 0;
  screen.onOpenUrl = [&](const QUrl& u) { opened = u; };
  screen.onRemoveAll = [&] { ++removed; };
  commands->showDoYouWantYourSymbolsHereMessage();
  ASSERT_NE(topAlert(), nullptr);
  EXPECT_EQ(topAlert()->tag(), DRAWING_ALERT_SYMBOLS_OFFER);
  topAlert()->clickButton(1);
  EXPECT_TRUE(opened.toString().endsWith("/?page=symbol"));

  state->setCameraNumber(7);
  // This alert is not shown. alertView() acts on the tag and the button index alone, which lets
  // the test call it directly.
  ui::Alert removeAll("t", "m", screenView.get());
  removeAll.setTag(DRAWING_ALERT_REMOVE_ALL);
  commands->alertView(removeAll, 1);
  EXPECT_EQ(removed, 0);
  commands->alertView(removeAll, 0);
  EXPECT_EQ(removed, 1);
  // With all objects gone the camera numbers start again from 1, where the declined question had
  // left the counter alone.
  EXPECT_EQ(state->cameraNumber(), 1);

  // A camera whose photo is due asks before it is highlighted.
  QStringList asked;
  screen.photos = &photos;
  // Makes a single name due, so the empty name and p2.jpg have to pass without a question.
  photos.isDue = [](const QString& n) { return n == "p1.jpg"; };
  photos.onNameToDownload = [&](const QString& n) { asked << n; };
  commands->downloadPhoto("");
  commands->downloadPhoto("p2.jpg");
  EXPECT_TRUE(asked.isEmpty());
  commands->downloadPhoto("p1.jpg");
  // The name is reported when the question is put, before any answer.
  EXPECT_EQ(asked, QStringList{"p1.jpg"});
  EXPECT_EQ(topAlert()->tag(), DRAWING_ALERT_DOWNLOAD_PHOTO);
}

// Two strokes bring the next segment number to 3. Undo counts down to 1 and redo back up to 3, and
// a step too many at either end changes nothing.
TEST_F(Canvas, UndoAndRedoStepThroughTheSegments) {
  commands->drawNormalShape();
  finger.drag({{100, 100}, {150, 150}});
  finger.drag({{200, 100}, {250, 150}});
  EXPECT_EQ(canvas->shapePath()->nextSegmentNo(), 3);
  commands->btnUndo_click();
  commands->btnUndo_click();
  commands->btnUndo_click();  // nothing left to undo
  EXPECT_EQ(canvas->shapePath()->nextSegmentNo(), 1);
  commands->btnRedo_click();
  commands->btnRedo_click();
  commands->btnRedo_click();  // nothing left to redo
  EXPECT_EQ(canvas->shapePath()->nextSegmentNo(), 3);
}

TEST_F(Canvas, MarkersAndLabelsOfTheSelection) {
  auto shape = addRect(QRectF(100, 100, 200, 200), SHAPE_TYPE_NORMAL);
  finger.tap({120, 120});
  ASSERT_EQ(state->selectedObject(), shape);
  // The lock marker toggles the lock and keeps the selection.
  QVLockLayer* lock = overlay->lockLayer();
  ASSERT_TRUE(lock && lock->isVisible());
  // The marker sits in the overlay, so its centre is converted to canvas units for the tap. The
  // shape lies under it, but the marker takes the touch.
  finger.tap(lock->convertPointTo(lock->bounds().center(), canvas->layer()));
  EXPECT_TRUE(shape->isLocked());
  EXPECT_EQ(state->selectedObject(), shape);
  EXPECT_FALSE(canvas->moveGestureRecognizer()->isEnabled());

  // A ruler's label selects its ruler.
  QVShapeLayer* ruler = drawRulerAlong({100, 500}, {500, 500});
  // Drawing the ruler left it selected. Clearing that shows that the tap on its label is what
  // selects it.
  commands->unHighlightSelectedGeometry();
  QVRulerTextLayer* label = ruler->rulerTextLayer().get();
  finger.tap(label->convertPointTo(label->bounds().center(), canvas->layer()));
  EXPECT_EQ(state->selectedObject().get(), ruler);
  ASSERT_EQ(state->objectsAtSelection().size(), 1u);

  // A camera's number deselects.
  commands->placeCamera();
  finger.tap({600, 800});
  auto cams = objectsOf<QVCameraLayer>();
  ASSERT_EQ(cams.size(), 1u);
  QVCamTextLayer* number = cams[0]->camTextLayer();
  ASSERT_NE(number, nullptr);
  // A newly placed camera is selected and has markers around it, so these are removed before its
  // number is tapped.
  commands->unHighlightSelectedGeometry();
  finger.tap(number->convertPointTo(number->bounds().center(), canvas->layer()));
  EXPECT_EQ(state->selectedObject(), nullptr);
}

// The first double tap both selects the text and opens the editor, and page scrolling stays off
// until the edit ends. A tap elsewhere throws away what was typed, unlike return, which applies
// it.
TEST_F(Canvas, DoubleTapOnATextEditsItAndATapElsewhereDiscardsTheEdit) {
  auto text = QVTextLayer::initWithPosition(state->objects(), QPointF(300, 300), "Old");
  canvas->layer()->addSublayer(text);
  std::vector<bool> scrolling;
  screen.onPageScrollEnabled = [&](bool on) { scrolling.push_back(on); };
  finger.doubleTap(text->position() + QPointF(3, 0));
  ASSERT_EQ(state->selectedObject(), text);
  EXPECT_TRUE(text->isHidden());
  ASSERT_NE(commands->tempTextFieldProxy(), nullptr);
  EXPECT_TRUE(commands->tempTextFieldProxy()->isVisible());
  EXPECT_EQ(scrolling, std::vector<bool>{false});
  commands->tempTextField()->setText("Edited");
  finger.tap({700, 900});
  EXPECT_FALSE(text->isHidden());
  EXPECT_EQ(text->text(), "Old");
  EXPECT_FALSE(commands->tempTextFieldProxy()->isVisible());
  // Exactly one switch off and one on, so scrolling is handed back once the edit is dropped.
  EXPECT_EQ(scrolling, (std::vector<bool>{false, true}));
}
