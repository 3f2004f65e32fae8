// The drawing screen as users meet it: real mouse, touch, wheel and key
// events on the page view of a drawing screen in the device window, with the
// drawing's data written to and read from a temporary store.
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <gtest/gtest.h>

#include "context/QVHelper.h"
#include "context/QVLoginInfo.h"
#include "workspace/QVPdfContainerState.h"
#include "context/QVProgressView.h"
#include "context/QVSettings.h"
#include "document/QVCameraLayer.h"
#include "document/QVRulerTextLayer.h"
#include "document/QVShapeLayer.h"
#include "document/QVShapePath.h"
#include "document/QVSubSymbolsLayer.h"
#include "document/QVTextLayer.h"
#include "platform/Device.h"
#include "platform/ui/Alert.h"
#include "platform/ui/NavigationStack.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Window.h"
#include "context/QVScreenFactory.h"
#include "exchange/QVDataTransfer.h"
#include "screens/QVApp.h"
#include "support/Input.h"
#include "support/LoginRecord.h"
#include "support/FreshContext.h"
#include "support/PdfFixtures.h"
#include "support/TempDir.h"
#include "support/Wait.h"
#include "support/OfflineApp.h"
#include "workspace/QVPDFScrollView.h"
#include "workspace/QVPdfContainerVC.h"
#include "workspace/QVPdfObjectsView.h"
#include "workspace/QVToolBarVC.h"

namespace {

class Plain : public ui::Screen {};

// Each test begins with a one-page drawing opened in portrait. A test may call build() again to
// start over, in either orientation, on the same store, so what it saved before is read back by a
// new screen. Pointers to alerts, layers or views taken before such a call must be fetched again
// after it. Orientation 1 is portrait and 3 is landscape.
class PageInteraction : public ::testing::Test {
 protected:
  void SetUp() override {
    touch_ = QTest::createTouchDevice();
    build(1);
  }
  void TearDown() override {
    // The order runs from the outside in: alerts and popovers go while the screen they belong to
    // still stands, then the window lets go of the screen, then the application ends. The storage
    // root and the context are reset last, when nothing is left that could use them.
    testsupport::dismissAlerts();
    if (vc) vc->releasePopoverControllers();
    ui::Window::instance()->setRootScreen(nullptr);
    app.reset();
    vc = nullptr;
    // Objects handed to deleteLater wait for an event loop that the test doesn't return to.
    // Sending the deferred deletes here destroys them now, before the store and the context are
    // taken from under them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVHelper::setStorageRoot(QString());
    testsupport::freshContext();
    qunsetenv("PELKO_SERVER_URL");
    // The device and its orientation are shared by the whole process. A test that ended in
    // landscape would otherwise hand that orientation on to the next one.
    device::setCurrent(*device::profileNamed("tablet"));
    device::setOrientation(1);
    ui::Window::instance()->applyDeviceProfile();
  }

  // A drawing screen in the device window, turned to the orientation.
  void build(int orientation) {
    // On a second call within one test the old screen is taken down in the same order as in
    // TearDown. The temporary directory stays, and with it the saved data.
    if (vc) {
      vc->releasePopoverControllers();
      ui::Window::instance()->setRootScreen(nullptr);
      app.reset();
      vc = nullptr;
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    app = testsupport::startOfflineApp(dir.path(), "tablet", orientation);
    QVHelper* h = QVHelper::instance();
    h->setDeviceTypeAndIsValid();
    h->setIsIPhone(false);
    namespace r = testsupport::rights;
    testsupport::logIn(
        testsupport::Login().companyId("c1").rights({r::drawRuler, r::drawText, r::cameraPlacement}));
    h->updateSettingsViewRotationVariable(orientation);
    h->settings()->setIsDoubleTapZoom(true);
    // The PDF is written anew on each build, with the same content. The objects drawn on it are
    // kept apart from it, so a rebuild doesn't lose them. A failure here is recorded without
    // leaving build().
    if (!testsupport::writeDrawnPdf(drawing, {QSizeF(595, 842)})) ADD_FAILURE() << "no drawing";
    vc = qobject_cast<QVPdfContainerVC*>(QVScreenFactory::newInstance(QVScreenFactory::PdfContainerScreen));
    // The help page is not built yet: a plain screen stands in its popover.
    vc->setSecondaryScreenMaker(QVPdfContainerVC::SCREEN_HELP, []() -> ui::Screen* { return new Plain; });
    stack = testsupport::showInWindow(vc);
    testsupport::openPastAbsentServer(vc, drawing);
    // Events posted while the screen was shown and the file opened are handled here, so a test
    // measures the page after them.
    QCoreApplication::processEvents();
  }

  QVPDFScrollView* page() const { return vc->pdfScrollView(); }
  QWidget* viewport() const { return page()->viewport(); }
  QVPdfContainerState* st() const { return vc->state(); }
  QVSettings* settings() const { return QVHelper::instance()->settings(); }
  double zoom() const { return st()->zoomFactor(); }

  // The page at k times the fit scale, about the middle of the view.
  void zoomTo(double k) {
    // Plays a whole pinch in the order the view expects: begin, one change with its factor and
    // centre, end. The tests call it once on a freshly built page, where the zoom is 1, so
    // zoomTo(4) must end at 4. A failed assertion leaves only this helper, not the test that
    // called it.
    page()->scrollViewWillBeginZooming();
    page()->zoomGestureChanged(float(k), QPointF(page()->width() / 2.0, page()->height() / 2.0));
    page()->scrollViewDidEndZooming(float(k));
    ASSERT_NEAR(zoom(), k, 1e-4);
  }

  // Mouse events as the window system gives them, in viewport points.
  testsupport::Mouse mouse{[this] { return viewport(); }};
  // Fingers through the window system, in viewport points.
  void fingerDrag(std::vector<QPointF> from, QPointF by, int steps = 10) {
    // Touches are addressed to the window and not to the viewport, so the viewport's origin in the
    // window is added to each point. Points are rounded to whole pixels, which is one reason the
    // tests compare with a tolerance.
    const QPoint origin = viewport()->mapTo(viewport()->window(), QPoint(0, 0));
    auto at = [&](QPointF p) { return (p + QPointF(origin)).toPoint(); };
    auto seq = QTest::touchEvent(viewport()->window(), touch_);
    // A finger's index serves as its touch id through press, move and release, which is what makes
    // the events one continuous stroke for each finger.
    for (size_t i = 0; i < from.size(); ++i) seq.press(int(i), at(from[i]), viewport()->window());
    seq.commit();
    // The way is cut into equal steps: by (200, 0) in 10 steps moves 20 points at a time. The last
    // step already lies at the end, so the release that follows adds no distance.
    for (int s = 1; s <= steps; ++s) {
      auto m = QTest::touchEvent(viewport()->window(), touch_);
      for (size_t i = 0; i < from.size(); ++i) m.move(int(i), at(from[i] + by * s / steps), viewport()->window());
      m.commit();
    }
    auto r = QTest::touchEvent(viewport()->window(), touch_);
    for (size_t i = 0; i < from.size(); ++i) r.release(int(i), at(from[i] + by), viewport()->window());
    r.commit();
    QCoreApplication::processEvents();
  }
  void key(QWidget* to, int k) {
    // The press goes straight to the given widget, so it needs no keyboard focus. No release is
    // sent. Any key other than Escape carries a carriage return as its text, which suits only
    // Return and Enter.
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, k == Qt::Key_Escape ? QString("\x1b") : QString("\r"));
    QApplication::sendEvent(to, &press);
  }

  // The list follows the order of the canvas's sublayers, and the tests count on the first ruler
  // drawn being at index 0 and the second at index 1. The canvas keeps ownership of the layers.
  std::vector<QVShapeLayer*> rulers() const {
    std::vector<QVShapeLayer*> out;
    for (const auto& l : vc->canvas()->sublayers())
      if (auto* s = dynamic_cast<QVShapeLayer*>(l.get()); s && s->shapeType() == SHAPE_TYPE_RULER) out.push_back(s);
    return out;
  }
  template <class T>
  std::vector<T*> objectsOf() const {
    std::vector<T*> out;
    for (const auto& l : vc->canvas()->sublayers())
      if (auto* t = dynamic_cast<T*>(l.get())) out.push_back(t);
    return out;
  }
  // A canvas point as a viewport point.
  QPointF onScreen(QPointF canvasPoint) const {
    return page()->mapFromScene(vc->canvas()->sceneTransform().map(canvasPoint));
  }

  // The directory must be declared before the drawing's path, which is built from it when the
  // fixture is constructed.
  testsupport::TempDir dir;
  QString drawing = dir.file("Plan.pdf");
  std::unique_ptr<QVApp> app;
  QVPdfContainerVC* vc = nullptr;
  QPointer<ui::NavigationStack> stack;
  QPointingDevice* touch_ = nullptr;
};

TEST_F(PageInteraction, DragOnAZoomedPagePansItWithAndWithoutATool) {
  zoomTo(4);
  const QPointF mid(384, 500);
  // The corner of the visible part moves against the drag: pulling the page 200 to the right
  // uncovers what lies 200 to the left, hence -200. The scene is measured in zoomed points, so at
  // zoom 4 the change is the full 200 and not 50.
  auto visible = [this] { return page()->visibleSceneRect().topLeft(); };

  // No tool: the left button and one finger take the page along.
  QPointF before = visible();
  mouse.drag(mid, mid + QPointF(200, 0));
  EXPECT_NEAR((visible() - before).x(), -200, 1);
  EXPECT_NEAR((visible() - before).y(), 0, 1);
  before = visible();
  fingerDrag({mid}, QPointF(0, 200));
  EXPECT_NEAR((visible() - before).y(), -200, 1);
  EXPECT_NEAR((visible() - before).x(), 0, 1);

  // A ruler armed: one finger draws, and the page stays.
  vc->commands().drawRuler();
  before = visible();
  mouse.drag(mid, mid + QPointF(150, 0));
  // Compared exactly, without a tolerance, since a drawing stroke must not shift the page at all.
  EXPECT_EQ(visible(), before);
  EXPECT_EQ(rulers().size(), 1u);

  // Two fingers and the middle button still pan, and draw nothing.
  vc->commands().drawRuler();
  before = visible();
  // Both fingers move by the same amount and stay 80 points apart, so the gesture is a pure pan;
  // the zoom is checked to be 4 still.
  fingerDrag({mid, mid + QPointF(80, 0)}, QPointF(-200, 0));
  EXPECT_NEAR((visible() - before).x(), 200, 1);
  EXPECT_NEAR((visible() - before).y(), 0, 1);
  before = visible();
  mouse.drag(mid, mid + QPointF(0, -200), Qt::MiddleButton);
  EXPECT_NEAR((visible() - before).y(), 200, 1);
  EXPECT_EQ(rulers().size(), 1u);
  EXPECT_EQ(settings()->currentCommand(), COMMAND_DRAW_RULER);
  EXPECT_NEAR(zoom(), 4, 1e-4);

  // The wheel scrolls either way; Shift turns it sideways; a trackpad gives
  // points.
  auto wheel = [this](QPoint pixels, QPoint angle, Qt::KeyboardModifiers mods) {
    QWheelEvent e(QPointF(300, 300), viewport()->mapToGlobal(QPointF(300, 300)), pixels, angle, Qt::NoButton, mods,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport(), &e);
  };
  before = visible();
  wheel({}, QPoint(0, -120), Qt::NoModifier);
  EXPECT_NEAR((visible() - before).y(), 60, 1);
  before = visible();
  wheel({}, QPoint(0, -120), Qt::ShiftModifier);
  EXPECT_NEAR((visible() - before).x(), 60, 1);
  EXPECT_NEAR((visible() - before).y(), 0, 1);
  before = visible();
  wheel(QPoint(-30, -40), QPoint(-30, -40), Qt::NoModifier);
  EXPECT_NEAR((visible() - before).x(), 30, 1);
  EXPECT_NEAR((visible() - before).y(), 40, 1);
}

TEST_F(PageInteraction, DoubleTapsZoomByOneAndAHalfEachInPortraitAndLandscape) {
  for (int orientation : {1, 3}) {
    SCOPED_TRACE(orientation);
    build(orientation);
    ASSERT_NEAR(zoom(), 1, 1e-6);
    // Chosen off the centre, 40 to the left and 30 down, so that the check for the tapped place
    // coming to the middle has something to show.
    const QPointF at(page()->width() / 2.0 - 40, page()->height() / 2.0 + 30);
    const QPointF pagePoint = page()->mapToScene(at.toPoint());
    // The canvas point stays the same at any zoom, while its place in the viewport changes with
    // each double tap. It is therefore mapped to the screen anew before each tap, and each tap
    // multiplies the zoom by 1.5: 1, 1.5, 2.25, 3.375.
    const QPointF canvasPoint = vc->canvas()->mapFromScene(pagePoint);
    for (double expected : {1.5, 2.25, 3.375}) {
      mouse.doubleClick(onScreen(canvasPoint));
      EXPECT_NEAR(zoom(), expected, 1e-3);
    }
    // The tapped place comes to the middle of the view.
    const QPointF shown = onScreen(canvasPoint);
    EXPECT_NEAR(shown.x(), page()->width() / 2.0, 2);
    EXPECT_NEAR(shown.y(), page()->height() / 2.0, 2);
  }
}

TEST_F(PageInteraction, TextPlacedInLandscapeStandsUprightAndReopensUprightInPortrait) {
  build(3);
  vc->commands().drawText();
  ui::Alert* question = ui::Alert::topAlert();
  ASSERT_NE(question, nullptr);
  question->textFieldAtIndex(0)->setText("Door");
  key(question->textFieldAtIndex(0), Qt::Key_Return);  // Return confirms
  ASSERT_FALSE(question->isOpen());
  mouse.wait(1000);
  mouse.click(QPointF(500, 300));
  auto texts = objectsOf<QVTextLayer>();
  ASSERT_EQ(texts.size(), 1u);
  // m12 is near zero for an unturned text and also for one turned by half a circle. The sign of
  // m11 tells the two apart, since it is negative when the text stands on its head.
  auto upright = [](const QTransform& t) { return std::abs(t.m12()) < 1e-6 && t.m11() > 0; };
  EXPECT_TRUE(upright(texts[0]->sceneTransform()));
  EXPECT_NEAR(texts[0]->transformRotation(), 0, 1e-6);
  // Saved by hand, before build() takes this screen away; the next screen can then read the text
  // from the store.
  ASSERT_TRUE(vc->saveDataIfUpdated());

  // The same drawing on a screen in portrait.
  build(1);
  texts = objectsOf<QVTextLayer>();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->text(), "Door");
  EXPECT_TRUE(upright(texts[0]->sceneTransform()));
}

TEST_F(PageInteraction, ATurnClosesPopoversAndRecentresProgress) {
  vc->btnHelp_click();
  ASSERT_NE(vc->popControllerHelp(), nullptr);
  ASSERT_TRUE(vc->popControllerHelp()->isPopoverVisible());
  // Made and shown while the window is still in portrait, so its first place is right only for
  // that shape and the turn has to move it.
  QVProgressView* progress = QVProgressView::initWithIsShowActivityIndicator(false);
  progress->addToCurrentViewAndDisableAndUpdateTitle("Sync");
  ui::Window::instance()->setOrientation(3);
  EXPECT_FALSE(vc->popControllerHelp()->isPopoverVisible());
  const QWidget* root = progress->disabledView();
  ASSERT_NE(root, nullptr);
  // Both centres are expressed in the coordinates of the progress view's parent before they are
  // compared. Two points of difference are allowed because rectangle centres are whole numbers.
  const QPoint rootCentre = root->mapTo(progress->parentWidget(), root->rect().center());
  EXPECT_LE((progress->geometry().center() - rootCentre).manhattanLength(), 2);
  progress->removeFromCurrentViewAndEnable();
  delete progress;
}

TEST_F(PageInteraction, PressReleaseOnAToolWithoutAMoveBeforePicksIt) {
  QVToolBarVC* toolbox = vc->toolBarVC();
  ASSERT_NE(toolbox, nullptr);
  ASSERT_FALSE(toolbox->isShown());
  // The handle, then a tool: each a press and release at a new place with
  // no move before, as a finger gives them.
  auto tapAt = [](QWidget* w, QPoint p) {
    QWidget* window = w->window();
    const QPoint at = w->mapTo(window, p);
    QTest::mousePress(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
  };
  tapAt(toolbox->imvToolbox(), toolbox->imvToolbox()->rect().center());
  ASSERT_TRUE(toolbox->isShown());
  tapAt(toolbox->btnDrawRuler(), toolbox->btnDrawRuler()->rect().center());
  EXPECT_EQ(settings()->currentCommand(), COMMAND_DRAW_RULER);
}

TEST_F(PageInteraction, DeletingThroughTheMarkerTakesTheMarkersAlong) {
  vc->commands().placeCamera();
  mouse.click(QPointF(400, 500));
  ASSERT_EQ(objectsOf<QVCameraLayer>().size(), 1u);
  QVSubSymbolsLayer* overlay = vc->subSymbolsLayer().get();
  ASSERT_TRUE(overlay->isVisible());
  ASSERT_TRUE(overlay->deleteLayer()->isVisible());
  // The marker's place is noted while it is still shown, since it is needed again after the
  // deletion.
  const QPointF marker = onScreen(vc->canvas()->mapFromScene(overlay->deleteLayer()->sceneBoundingRect().center()));
  mouse.wait(1000);
  mouse.click(marker);
  ui::Alert* question = ui::Alert::topAlert();
  ASSERT_NE(question, nullptr);
  question->clickButton(0);  // Yes
  EXPECT_TRUE(objectsOf<QVCameraLayer>().empty());
  EXPECT_FALSE(overlay->isVisible());
  // The hit test takes a point in the coordinates of the canvas's parent, hence the way through
  // scene, canvas and parent. Getting the canvas itself back means that the hidden marker no
  // longer catches touches.
  EXPECT_EQ(vc->canvas()->hitTest(vc->canvas()->mapToParent(vc->canvas()->mapFromScene(
                overlay->deleteLayer()->sceneBoundingRect().center()))),
            vc->canvas());
  // A tap where the marker was asks nothing.
  mouse.wait(1000);
  mouse.click(marker);
  EXPECT_EQ(ui::Alert::topAlert(), nullptr);
}

TEST_F(PageInteraction, MouseRulerEndsUnderThePointerTouchRulerShortOfTheFinger) {
  zoomTo(2);
  const QPointF from(200, 400), to(500, 400);
  // The way back from onScreen: viewport to scene to canvas. At zoom 2 one pixel is half a canvas
  // unit, so the tolerance of 0.51 below amounts to one pixel.
  auto canvasAt = [this](QPointF viewportPoint) {
    return vc->canvas()->mapFromScene(page()->mapToScene(viewportPoint.toPoint()));
  };
  vc->commands().drawRuler();
  mouse.drag(from, to);
  ASSERT_EQ(rulers().size(), 1u);
  EXPECT_NEAR(QLineF(rulers()[0]->endPoint(), canvasAt(to)).length(), 0, 0.51);
  EXPECT_NEAR(QLineF(rulers()[0]->startPoint(), canvasAt(from)).length(), 0, 0.51);

  // The first ruler is deselected before the next one is begun, and the finger's stroke runs 100
  // points lower, clear of it.
  vc->commands().unHighlightSelectedGeometry();
  vc->commands().drawRuler();
  fingerDrag({from + QPointF(0, 100)}, to - from);
  ASSERT_EQ(rulers().size(), 2u);
  // 50 screen points short on the tablet: 25 canvas units at twice the fit.
  const double gap = QVShapePath::endGap(vc->state()->objects());
  EXPECT_NEAR(gap, 25, 1e-3);
  EXPECT_NEAR(QLineF(rulers()[1]->endPoint(), canvasAt(to + QPointF(0, 100))).length(), gap, 0.6);
}

TEST_F(PageInteraction, FingerGapPointsUpThePageInLandscape) {
  build(3);
  vc->commands().drawNormalShape();
  QVShapePath* path = vc->objectsView()->shapePath();
  path->setIsLinearOn(true);
  const QPointF from(300, 300), by(200, 100);
  auto canvasAt = [this](QPointF viewportPoint) {
    return vc->canvas()->mapFromScene(page()->mapToScene(viewportPoint.toPoint()));
  };
  // Lifted at the end, the stroke is committed; its last point is where the
  // finger was, the gap above it on the screen.
  fingerDrag({from}, by);
  ASSERT_FALSE(path->allBezierPathsArray().empty());
  const QPointF last = path->allBezierPathsArray().back().getLastPoint();
  const QPointF finger = canvasAt(from + by);
  // The setting is in screen points, and dividing by the zoom turns it into canvas units. It is
  // taken off y alone: up the page means a smaller y, and x must stay where the finger was.
  const double gap = settings()->fingerToPointGap() / zoom();
  EXPECT_NEAR(last.x(), finger.x(), 0.6);
  EXPECT_NEAR(last.y(), finger.y() - gap, 0.6);
}

TEST_F(PageInteraction, ReturnConfirmsAndEscapeCancelsTheSetScaleDialog) {
  vc->commands().drawRuler();
  mouse.drag(QPointF(200, 400), QPointF(500, 400));
  ASSERT_EQ(rulers().size(), 1u);
  QVShapeLayer* ruler = rulers()[0];
  // Setting the scale works on the selected ruler, so the test makes sure first that drawing has
  // left this one selected.
  ASSERT_EQ(st()->selectedObject().get(), ruler);
  const double scale = st()->userDrawingScale();

  vc->btnSetScale_click();
  ui::Alert* dialog = ui::Alert::topAlert();
  ASSERT_NE(dialog, nullptr);
  dialog->textFieldAtIndex(0)->setText("999");
  key(dialog->textFieldAtIndex(0), Qt::Key_Escape);
  EXPECT_FALSE(dialog->isOpen());
  EXPECT_EQ(st()->userDrawingScale(), scale);

  // Cancelling must keep the selection, or the dialog could not be opened for the same ruler
  // again.
  ASSERT_EQ(st()->selectedObject().get(), ruler);
  vc->btnSetScale_click();
  dialog = ui::Alert::topAlert();
  ASSERT_NE(dialog, nullptr);
  dialog->textFieldAtIndex(0)->setText("2000");
  // This is the Enter of the number pad, a different key code from the Return used for the text's
  // dialog. Both have to confirm.
  key(dialog->textFieldAtIndex(0), Qt::Key_Enter);
  EXPECT_FALSE(dialog->isOpen());
  EXPECT_NE(st()->userDrawingScale(), scale);
  EXPECT_EQ(ruler->rulerTextLayer()->text(), "2000 mm");
}

}  // namespace
