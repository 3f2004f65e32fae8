/*
 * Drives the colour panel through clicks and direct calls on the canvas fixture, then reads the
 * result from the places a pick can reach: the swatch, the settings, the sketch in progress and
 * the selected object. What a pick changes depends on the active tool or selection, so the tests
 * first start a tool or select something, and only then pick. Settings matter beyond the current
 * object, because the next shape drawn takes its colour or width from them. The remaining tests
 * cover the panel's position, its width buttons and when it is hidden.
 */
#include "workspace/CanvasFixture.h"

#include "document/QVRulerTextLayer.h"
#include "document/QVShapePath.h"
#include "document/QVTextLayer.h"

#include <QPushButton>
#include <QTest>

namespace {

class ColorPanel : public CanvasFixture {};

// Builds the colour from fractions because QColor keeps 16 bits a channel: an alpha of 0.5 is
// stored as about 32768, while the 8-bit value 128 would become 32896 and compare unequal.
QColor rgb(int r, int g, int b, double a = 1.0) {
  QColor c = QColor::fromRgbF(float(r / 255.0), float(g / 255.0), float(b / 255.0), float(a));
  return c;
}

}  // namespace

TEST_F(ColorPanel, TwentyPresetsAndTheTabletAndPhonePlaces) {
  EXPECT_EQ(QVColorPickerVC::presetColor(1), rgb(0, 0, 0));
  EXPECT_EQ(QVColorPickerVC::presetColor(9), rgb(237, 0, 140));
  EXPECT_EQ(QVColorPickerVC::presetColor(10), rgb(255, 0, 0));
  EXPECT_EQ(QVColorPickerVC::presetColor(20), rgb(208, 157, 0));
  // A number past the last preset gives an invalid QColor, not a default colour.
  EXPECT_FALSE(QVColorPickerVC::presetColor(21).isValid());
  for (int n = 1; n <= 20; ++n) ASSERT_NE(colorPicker->colorButton(n), nullptr) << n;
  EXPECT_EQ(colorPicker->swatchColor(), rgb(255, 0, 0));  // red after loading
  EXPECT_TRUE(colorPicker->viwLineWidth()->isHidden());
  // The panel starts at x = 672 and is 86 wide, which leaves 10 pixels free at the right of a 768
  // wide screen.
  EXPECT_EQ(colorPicker->geometry(), QRect(768 - 96, 229, 86, 565));

  // Set before newInstance, so that the panel created next is laid out for a phone.
  QVHelper::instance()->setIsIPhone(true);
  QWidget phone;
  phone.resize(320, 568);
  auto* p = QVColorPickerVC::newInstance(&phone);
  EXPECT_EQ(QVColorPickerVC::instance(), p);
  // x is 274, so 46 of the panel's 86 pixels lie on the 320 wide screen and 40 hang over its right
  // edge.
  EXPECT_EQ(p->geometry(), QRect(320 - 86 + 40, 175, 86, 565));
  // Every control lies in the part that is on the screen.
  for (int n = 1; n <= 20; ++n) EXPECT_LE(p->colorButton(n)->geometry().right(), 46) << n;
  device::setOrientation(3);
  phone.resize(568, 320);
  // Places the panel again from the new orientation and parent size. The top is (320 - 565) * 0.5
  // + 182 = 59.5, cut to 59.
  p->showColorPicker();
  EXPECT_EQ(p->geometry(), QRect(568 - 86 + 40, int((320 - 565) * 0.5 + 174 + 8), 86, 565));
}

// The alpha of 0.5 goes to the setting and the sketch, while the swatch shows the opaque preset.
// The accepted shape must keep the half transparent colour.
TEST_F(ColorPanel, APickDuringAMarkSketchSetsHalfTransparentMarkColour) {
  commands->markShape();
  QTest::mouseClick(colorPicker->colorButton(9), Qt::LeftButton);
  EXPECT_EQ(settings()->markShapeColor(), rgb(237, 0, 140, 0.5));
  EXPECT_EQ(canvas->tempLayer()->strokeColor(), rgb(237, 0, 140, 0.5));
  EXPECT_EQ(colorPicker->swatchColor(), rgb(237, 0, 140));
  finger.drag({{100, 100}, {200, 200}});
  commands->btnAccept_click();
  ASSERT_EQ(objectsOf<QVShapeLayer>().size(), 1u);
  EXPECT_EQ(objectsOf<QVShapeLayer>()[0]->strokeColor(), rgb(237, 0, 140, 0.5));

  // With the ruler tool only the swatch changes.
  commands->drawRuler();
  colorPicker->btnColor_click(13);
  // Preset 13 is blue, so red here shows that the pick reached neither the ruler setting nor the
  // sketch.
  EXPECT_EQ(settings()->rulerShapeColor(), rgb(255, 0, 0));
  EXPECT_EQ(canvas->tempLayer()->strokeColor(), rgb(255, 0, 0));
}

TEST_F(ColorPanel, PickingForASelectedRulerColoursStrokeLabelAndTheNextRuler) {
  QVShapeLayer* ruler = drawRulerAlong({100, 100}, {400, 100});
  colorPicker->btnColor_click(13);  // blue first, so red below is a change
  // Cleared after the blue pick, so the flag found set below can only come from the red one.
  state->setIsPdfDataUpdated(false);
  colorPicker->btnColor_click(10);
  EXPECT_EQ(ruler->strokeColor(), rgb(255, 0, 0));
  EXPECT_EQ(ruler->rulerTextLayer()->textColor(), rgb(255, 0, 0));
  EXPECT_EQ(settings()->rulerShapeColor(), rgb(255, 0, 0));
  EXPECT_TRUE(state->isPdfDataUpdated());
  colorPicker->btnColor_click(12);
  // The label of the canvas's own shape path is recoloured too, not just that of the selected
  // ruler.
  EXPECT_EQ(canvas->shapePath()->rulerTextLayer()->textColor(), rgb(0, 255, 0));
  QVShapeLayer* next = drawRulerAlong({100, 300}, {400, 300});
  EXPECT_EQ(next->strokeColor(), rgb(0, 255, 0));
}

TEST_F(ColorPanel, PickingForASelectedAreaColoursOutlineLabelAndFillButNotTheAreaDefault) {
  auto area = addRect(QRectF(100, 100, 200, 200), SHAPE_TYPE_AREA);
  // Gives the area a label, whose colour is checked below.
  area->addAreaTextAtPosition(area->position(), 40000);
  finger.tap({120, 120});
  ASSERT_EQ(state->selectedObject(), area);
  // Read before the pick, to prove afterwards that the pick left it alone and went to the ruler
  // colour instead.
  const QColor areaDefault = settings()->areaShapeColor();
  colorPicker->btnColor_click(8);
  EXPECT_EQ(area->strokeColor(), rgb(0, 166, 81));
  EXPECT_EQ(area->rulerTextLayer()->textColor(), rgb(0, 166, 81));
  // QColor::rgb() leaves out the alpha, so this compares the hue alone; the fill's transparency of
  // 0.3 is checked on its own.
  EXPECT_EQ(area->fillColor().rgb(), rgb(0, 166, 81).rgb());
  EXPECT_NEAR(area->fillColor().alphaF(), 0.3, 0.01);
  EXPECT_EQ(settings()->rulerShapeColor(), rgb(0, 166, 81));
  EXPECT_EQ(settings()->areaShapeColor(), areaDefault);
}

TEST_F(ColorPanel, ATextTakesTheColourAndItsSelectedBorder) {
  auto text = QVTextLayer::initWithPosition(state->objects(), QPointF(300, 300), "Door");
  canvas->layer()->addSublayer(text);
  finger.tap(text->position() + QPointF(3, 0));
  ASSERT_EQ(state->selectedObject(), text);
  colorPicker->btnColor_click(13);
  EXPECT_EQ(text->textColor(), rgb(0, 0, 255));
  EXPECT_EQ(text->borderColor(), rgb(0, 0, 255));
  // The border grows with the text: a font size of 30 would give a width of 2.
  EXPECT_NEAR(text->borderWidth(), text->fontSize() / 15.0, 1e-9);
  // The text field used for editing has to match, or the text would change colour while being
  // edited.
  EXPECT_EQ(commands->tempTextField()->palette().color(QPalette::Text), rgb(0, 0, 255));
}

TEST_F(ColorPanel, WidthStepsByTwoAndNeverReachesZero) {
  struct Case {
    float width;
    bool plus;
    float expected;
  } cases[] = {{2, false, 2}, {3, false, 1}, {1, false, 1}, {2, true, 4}, {0.5f, true, 2.5f}, {100, true, 102}};
  for (const auto& c : cases) {
    // Set before the tool starts, because the new sketch takes its line width from this default.
    settings()->setNormalShapeWidthDefault(c.width);
    commands->drawNormalShape();
    EXPECT_FALSE(colorPicker->viwLineWidth()->isHidden());
    QTest::mouseClick(c.plus ? colorPicker->btnPlus() : colorPicker->btnMinus(), Qt::LeftButton);
    EXPECT_FLOAT_EQ(settings()->normalShapeWidthDefault(), c.expected) << c.width << c.plus;
    EXPECT_FLOAT_EQ(float(canvas->tempLayer()->lineWidth()), c.expected) << c.width << c.plus;
    // Ends the sketch, so that the next case starts one with its own width.
    commands->btnReject_click();
  }
  // The ruler tool hides the control.
  commands->drawRuler();
  EXPECT_TRUE(colorPicker->viwLineWidth()->isHidden());
  commands->btnReject_click();

  // A selected free-hand shape steps its own width; a ruler does not.
  auto shape = addRect(QRectF(100, 100, 50, 50), SHAPE_TYPE_NORMAL);
  // From 3 the first step down gives 1; the second would give -1 and must change nothing.
  shape->setLineWidthUserDefined(3);
  finger.tap({110, 110});
  ASSERT_EQ(state->selectedObject(), shape);
  EXPECT_FALSE(colorPicker->viwLineWidth()->isHidden());
  colorPicker->btnMinus_clicked();
  EXPECT_FLOAT_EQ(float(shape->lineWidthUserDefined()), 1);
  EXPECT_FLOAT_EQ(float(shape->lineWidth()), 1);
  colorPicker->btnMinus_clicked();
  EXPECT_FLOAT_EQ(float(shape->lineWidthUserDefined()), 1);
  QVShapeLayer* ruler = drawRulerAlong({100, 400}, {400, 400});
  // The ruler's own width is the reference, so the test doesn't depend on what that default is.
  const double w = ruler->lineWidthUserDefined();
  colorPicker->btnPlus_clicked();
  EXPECT_EQ(ruler->lineWidthUserDefined(), w);
}

TEST_F(ColorPanel, HiddenForCamerasAndLockedObjects) {
  commands->placeCamera();
  finger.tap({300, 300});
  // isVisibleTo asks whether the panel would show if screenView did, so the test needs no window
  // on the screen.
  EXPECT_FALSE(colorPicker->isVisibleTo(screenView.get()));
  // Drops the camera from the selection, so that the tap below selects the shape from a clean
  // start.
  commands->unHighlightSelectedGeometry();
  auto shape = addRect(QRectF(100, 100, 50, 50), SHAPE_TYPE_NORMAL);
  finger.tap({110, 110});
  EXPECT_TRUE(colorPicker->isVisibleTo(screenView.get()));
  commands->btnLockUnlock_click();
  EXPECT_FALSE(colorPicker->isVisibleTo(screenView.get()));
  // Locking also turns off the pinch and rotation recognizers, so a locked object can't be changed
  // by gesture either.
  EXPECT_FALSE(canvas->scaleGestureRecognizer()->isEnabled());
  EXPECT_FALSE(canvas->rotationGestureRecognizer()->isEnabled());
}
