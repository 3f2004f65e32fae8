// The user's main road on the drawing screen, on the tablet and on the phone:
// toolbox, ruler, scale, text, cameras, gestures on the selection, lock,
// copy, end-point edit, colour, save and reopen.
#include "support/FreshContext.h"
#include "support/LoginRecord.h"
#include "support/Input.h"
#include "workspace/QVPdfContainerVC.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTest>

#include "context/QVFolderInfo.h"
#include "context/QVHelper.h"
#include "context/QVLoginInfo.h"
#include "workspace/QVPdfContainerState.h"
#include "context/QVSettings.h"
#include "document/QVCameraLayer.h"
#include "document/QVObjectsContext.h"
#include "document/QVPdfDataFile.h"
#include "document/QVPlistPdfLayers.h"
#include "document/QVRulerTextLayer.h"
#include "document/QVShapeLayer.h"
#include "document/QVSubSymbolsLayer.h"
#include "document/QVTextLayer.h"
#include "platform/Device.h"
#include "platform/ui/Alert.h"
#include "support/PdfFixtures.h"
#include "support/TempDir.h"
#include "workspace/QVBottomBarManager.h"
#include "workspace/QVColorPickerVC.h"
#include "workspace/QVPDFScrollView.h"
#include "workspace/QVPdfObjectsView.h"
#include "workspace/QVToolBarVC.h"

#include <QDir>

#include "context/QVScreenFactory.h"
#include "exchange/QVDataTransfer.h"
#include "screens/QVApp.h"
#include "support/LocalServer.h"
#include "support/Wait.h"

namespace {

// The test parameter is the name of a device profile, so each test runs once as a tablet and once
// as a phone. The screen is sized and loaded without being shown in a window, and its data comes
// from a server on this machine. Touches are given in canvas points and handed to the canvas's
// gesture host.
class MainRoad : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    savedDevice_ = device::current();
    device::setCurrent(*device::profileNamed(GetParam()));
    device::setOrientation(1);
    QVHelper::setStorageRoot(dir.path());
    // The company server the drawing screen fetches its data from.
    QDir().mkpath(dir.file("server/42"));
    server = std::make_unique<testsupport::LocalServer>(dir.file("server"),
                                                        QStringList{"demo\tdemo1234\tu1\t42\tSorel"});
    ASSERT_TRUE(server->isRunning());
    // The address is in the environment before the context is renewed and the application is
    // created, so anything that reads it on starting finds this server.
    qputenv("PELKO_SERVER_URL", server->scriptsUrl().toUtf8());
    testsupport::freshContext();
    app = std::make_unique<QVApp>();
    QVHelper* h = QVHelper::instance();
    h->setIsIPhone(device::current().phone);
    namespace r = testsupport::rights;
    // A fatal failure in SetUp skips the test's body, but TearDown still runs. It therefore has to
    // cope with an application or a server that was not created.
    ASSERT_NE(testsupport::logIn(testsupport::Login().application("Sorel").rights(
                  {r::drawShape, r::drawRuler, r::drawText, r::cameraPlacement})),
              nullptr);
    ASSERT_TRUE(testsupport::writeDrawnPdf(drawing, {QSizeF(595, 842), QSizeF(595, 842)}));
    vc = qobject_cast<QVPdfContainerVC*>(QVScreenFactory::newInstance(QVScreenFactory::PdfContainerScreen));
    // Read after the profile and the orientation are set, since the bounds depend on both. The
    // screen gets this size before its view is loaded.
    const QSizeF screen = device::orientedBounds();
    vc->resize(screen.toSize());
    vc->loadViewIfNeeded();
    waitForTheDrawingData();
    vc->openFile(drawing, 1, true, true);
    // Waited for a second time, because opening the file may start loading of its own; drawing
    // begins only when both rounds have ended.
    waitForTheDrawingData();
    ASSERT_TRUE(canvas());
    h->settings()->setTextFontSize(15);
  }
  void TearDown() override {
    testsupport::dismissAlerts();
    // The application goes before the server, so no screen is left waiting for a server that has
    // stopped.
    app.reset();
    server.reset();
    qunsetenv("PELKO_SERVER_URL");
    testsupport::freshContext();
    QVHelper::setStorageRoot(QString());
    device::setCurrent(savedDevice_);
  }

  QVPdfContainerState* st() const { return QVPdfContainerState::instance(); }
  // The drawing data download and the photo list that follows have ended.
  void waitForTheDrawingData() {
    // Both conditions are needed, as the progress can still be shown once the data itself has
    // come. After ten seconds the assertion fails, but it leaves only this helper.
    ASSERT_TRUE(testsupport::waitFor([this] { return !vc->isAwaitingDrawingData() && !QVDataTransfer::instance()->isProgressShown(); }, 10000));
    testsupport::settle();
  }
  std::unique_ptr<testsupport::LocalServer> server;
  std::unique_ptr<QVApp> app;
  QVSettings* settings() const { return QVHelper::instance()->settings(); }
  QVPdfObjectsView* canvas() const { return vc->objectsView(); }
  // Canvas points to the points of the page view's viewport, where touches land.
  QPointF toView(QPointF canvasPoint) const { return canvas()->hostToCanvas().inverted().map(canvasPoint); }
  // At canvas points, mapped to the viewport's points.
  testsupport::Finger finger{[this] { return canvas()->gestureHost(); },
                             [this](QPointF p) { return toView(p); }};
  template <class T>
  std::vector<T*> objects() const {
    std::vector<T*> out;
    for (const auto& s : canvas()->layer()->sublayers())
      if (auto* t = dynamic_cast<T*>(s.get())) out.push_back(t);
    return out;
  }
  // Picks the tool by its button and drags through the midpoint, which puts a move between the
  // press and the end. The new ruler is found as the selected object; the result is null if
  // nothing, or something other than a shape, is selected.
  QVShapeLayer* ruler(QPointF from, QPointF to) {
    QTest::mouseClick(vc->toolBarVC()->btnDrawRuler(), Qt::LeftButton);
    finger.drag({from, (from + to) / 2, to});
    return dynamic_cast<QVShapeLayer*>(st()->selectedObject().get());
  }
  // The handles belong to the selected object, so the ruler must be selected before its handle is
  // asked for. The circle's centre is converted from its own layer to the canvas, ready for the
  // finger.
  QPointF handle(int n) const {
    QVSubSymbolsLayer* o = vc->commands().subSymbolsLayer();
    const Layer* c = n == 1 ? static_cast<Layer*>(o->circleLayer1()) : o->circleLayer2();
    return c->convertPointTo(c->bounds().center(), canvas()->layer());
  }
  void zoomTo(float step) {
    QVPDFScrollView* pv = vc->pdfScrollView();
    pv->scrollViewWillBeginZooming();
    pv->zoomGestureChanged(step, QPointF(10, 10));
    pv->scrollViewDidEndZooming(step);
  }

  device::Profile savedDevice_;
  testsupport::TempDir dir;
  QString drawing = dir.file("Plan.pdf");
  QVPdfContainerVC* vc = nullptr;
};

}  // namespace

TEST_P(MainRoad, FromTheToolboxToTheSavedPage) {
  const bool phone = device::current().phone;
  QVToolBarVC* tb = vc->toolBarVC();
  ASSERT_NE(tb, nullptr);
  // A closed toolbox stands left of the edge with only its handle in reach; a click on the handle
  // brings it to 0.
  EXPECT_EQ(tb->x(), phone ? -43 : -100);
  QTest::mouseClick(tb->imvToolbox(), Qt::LeftButton);
  EXPECT_EQ(tb->x(), 0);

  // A ruler, then a second one, each selected with its label on lift.
  // Every place lies on the page on the phone too (320 x 453 canvas units).
  QVShapeLayer* other = ruler({40, 150}, {200, 150});
  ASSERT_NE(other, nullptr);
  QVShapeLayer* r = ruler({40, 60}, {260, 60});
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->shapeType(), SHAPE_TYPE_RULER);
  EXPECT_FALSE(r->rulerTextLayer()->isHidden());
  EXPECT_TRUE(st()->isPdfDataUpdated());
  EXPECT_EQ(objects<QVShapeLayer>().size(), 2u);
  // Set scale may be offered in either of two bars, and one of them is enough.
  EXPECT_TRUE(vc->bottomBarManager()->isShow(QVBottomBarManager::SetScale) ||
              vc->commands().bottomBar()->shownFlags().setScale);

  // Set scale 2000.
  const QString otherBefore = other->rulerTextLayer()->text();
  vc->btnSetScale_click();
  testsupport::answerAlert("2000", 1);
  EXPECT_EQ(r->rulerTextLayer()->text(), QStringLiteral("2000 mm"));
  // The scale belongs to the drawing and not to one ruler, so the other ruler's label has to
  // change although only the selected one was set.
  EXPECT_NE(other->rulerTextLayer()->text(), otherBefore);

  // A text "Door" and two cameras.
  QTest::mouseClick(tb->btnDrawText(), Qt::LeftButton);
  testsupport::answerAlert("Door", 1);
  finger.tap({100, 220});
  ASSERT_EQ(objects<QVTextLayer>().size(), 1u);
  QVTextLayer* door = objects<QVTextLayer>()[0];
  EXPECT_EQ(door->text(), "Door");
  QTest::mouseClick(tb->btnCameraPlacement(), Qt::LeftButton);
  finger.tap({200, 300});
  QTest::mouseClick(tb->btnCameraPlacement(), Qt::LeftButton);
  finger.tap({60, 340});
  auto cams = objects<QVCameraLayer>();
  ASSERT_EQ(cams.size(), 2u);
  EXPECT_EQ(cams[0]->number, "1");
  EXPECT_EQ(cams[1]->number, "2");

  // The text: pan by (10, 5) canvas units at zoom 1 and at zoom 2.
  for (float step : {1.0f, 2.0f}) {
    if (step != 1.0f) zoomTo(step);
    finger.tap(door->position() + QPointF(4, 0));
    ASSERT_EQ(st()->selectedObject().get(), door) << step;
    const QPointF before = door->position();
    const QPointF p = before + QPointF(4, 0);
    // The finger overshoots to 12 and comes back to (10, 5). The text must follow the finger's
    // final place, with nothing lost to the distance that starts a drag. As the points are canvas
    // points, the same result is expected at zoom 2.
    finger.drag({p, p + QPointF(12, 0), p + QPointF(10, 5)});
    EXPECT_NEAR(door->position().x() - before.x(), 10, 1e-4) << step;
    EXPECT_NEAR(door->position().y() - before.y(), 5, 1e-4) << step;
  }
  // Texts do not turn by gesture; they pinch.
  const double turn = door->transformRotation();
  // A wheel has no release, so each gesture made with it has to be finished by hand before the
  // result is read. With Shift one notch would turn the object, and the text must refuse; with
  // Control it enlarges the font by a tenth.
  canvas()->gestureHost()->wheel(toView(door->position()), QPoint(0, 120), Qt::ShiftModifier);
  canvas()->rotationGestureRecognizer()->finishWheelGesture();
  EXPECT_NEAR(door->transformRotation(), turn, 1e-9);
  const double size = door->fontSize();
  canvas()->gestureHost()->wheel(toView(door->position()), QPoint(0, 120), Qt::ControlModifier);
  canvas()->scaleGestureRecognizer()->finishWheelGesture();
  EXPECT_NEAR(door->fontSize(), size * 1.1, 1e-4);

  // Lock it: no more dragging.
  vc->commands().btnLockUnlock_click();
  EXPECT_TRUE(door->isLocked());
  EXPECT_FALSE(canvas()->moveGestureRecognizer()->isEnabled());

  // A camera turns by 0.3 and copies with the next number.
  finger.tap(cams[1]->position());
  ASSERT_EQ(st()->selectedObject().get(), cams[1]);
  const double camTurn = cams[1]->transformRotation();
  auto* host = canvas()->gestureHost();
  // The host is called directly here, without the finger helper, so the points must already be
  // viewport points.
  const QPointF c0 = toView(cams[1]->position());
  host->secondaryDrag(gesture::TouchPoint::Phase::Pressed, c0);
  host->secondaryDrag(gesture::TouchPoint::Phase::Moved, c0 + QPointF(15, 0));
  host->secondaryDrag(gesture::TouchPoint::Phase::Moved, c0 + QPointF(45, 0));
  host->secondaryDrag(gesture::TouchPoint::Phase::Released, c0 + QPointF(45, 0));
  EXPECT_NEAR(cams[1]->transformRotation() - camTurn, 0.3, 1e-6);
  vc->commands().btnCopy_click();
  const QPointF cp = cams[1]->position();
  // After Copy the drag carries the new camera away: the original must still be at cp and a third
  // one must exist. The list is fetched again because the earlier one holds only two.
  finger.drag({cp, cp + QPointF(30, 0), cp + QPointF(40, 20)});
  cams = objects<QVCameraLayer>();
  ASSERT_EQ(cams.size(), 3u);
  EXPECT_EQ(cams[1]->position(), cp);
  EXPECT_EQ(cams[2]->number, "3");

  // Drag the ruler's end handle: the same identifier.
  finger.tap(r->rulerTextLayer()->position());
  ASSERT_EQ(st()->selectedObject().get(), r);
  // The identifier is kept before the handle is dragged, because the edit may put a new layer in
  // the old one's place. After it the ruler is taken from the selection, and the count of two
  // shows that the edit added nothing.
  const QString id = r->shapeId();
  const QPointF h2 = handle(2);
  finger.drag({h2, h2 + QPointF(0, 20), h2 + QPointF(0, 40)});
  auto shapes = objects<QVShapeLayer>();
  ASSERT_EQ(shapes.size(), 2u);
  QVShapeLayer* edited = dynamic_cast<QVShapeLayer*>(st()->selectedObject().get());
  ASSERT_NE(edited, nullptr);
  EXPECT_EQ(edited->shapeId(), id);

  // Colour 10 on the ruler: stroke and label red.
  QVColorPickerVC* picker = vc->commands().colorPickerVC();
  ASSERT_NE(picker, nullptr);
  // Blue is chosen first so that the red that follows is a real change, whatever colour the ruler
  // had.
  picker->btnColor_click(13);
  EXPECT_EQ(edited->strokeColor(), QColor(0, 0, 255));
  picker->btnColor_click(10);
  EXPECT_EQ(edited->strokeColor(), QColor(255, 0, 0));
  EXPECT_EQ(edited->rulerTextLayer()->textColor(), QColor(255, 0, 0));

  // The save timer writes the page.
  ASSERT_TRUE(st()->isPdfDataUpdated());
  ASSERT_TRUE(testsupport::waitFor([this] { return !st()->isPdfDataUpdated(); }, 10000));
  EXPECT_FALSE(st()->isPdfDataUpdated());
  // The cleared flag tells that the screen has handed its page over; the flush makes sure the file
  // is on disk before it is examined.
  ASSERT_TRUE(pdfdata::flush());
  const QString file = QVPlistPdfLayers::getLocalPdfPlistWithFullPath(vc->state()->objects());
  ASSERT_TRUE(QFile::exists(file));
  QProcess plistutil;
  // A separate plist reader must accept the file. The test needs this tool installed, and fails if
  // it cannot be run.
  plistutil.start("plistutil", {"-i", file, "-f", "xml"});
  ASSERT_TRUE(plistutil.waitForFinished(10000));
  EXPECT_EQ(plistutil.exitCode(), 0);

  // Reopening shows the same objects at the same places.
  struct Seen {
    QString id;
    QPointF pos;
  };
  // Identifiers and places are copied out as values, since reopening replaces the layers. They are
  // sorted by identifier because the order of the layers is not part of the promise. Sublayers
  // that are not annotations are passed over.
  auto seen = [this] {
    std::vector<Seen> out;
    for (const auto& s : canvas()->layer()->sublayers())
      if (auto* a = dynamic_cast<QVAnnotationLayer*>(s.get())) out.push_back({a->objectId(), s->position()});
    std::sort(out.begin(), out.end(), [](const Seen& a, const Seen& b) { return a.id < b.id; });
    return out;
  };
  const auto before = seen();
  ASSERT_EQ(before.size(), 6u);  // two rulers, a text, three cameras
  vc->openFile(drawing, 1, false, true);
  const auto after = seen();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(after[i].id, before[i].id);
    EXPECT_NEAR(after[i].pos.x(), before[i].pos.x(), 0.01) << i;
    EXPECT_NEAR(after[i].pos.y(), before[i].pos.y(), 0.01) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Profiles, MainRoad, ::testing::Values("tablet", "phone"));

TEST_P(MainRoad, ATurnAcceptsTheSketchAndPlacesThePanels) {
  const bool phone = device::current().phone;
  // The click is delivered to the button itself, so it works although the toolbox is still closed.
  QTest::mouseClick(vc->toolBarVC()->btnDrawShape(), Qt::LeftButton);
  ASSERT_TRUE(canvas()->isSketchMode());
  finger.drag({{40, 40}, {80, 80}, {120, 90}});
  // A turn is played by hand in three steps: the device, the screen's new size, then the notice
  // with the old orientation. The size must come before the notice, because the panels are placed
  // by it.
  device::setOrientation(3);
  vc->resize(device::orientedBounds().toSize());
  vc->didRotateFromInterfaceOrientation(1);
  // The sketch was not confirmed before the turn. It must neither stay open nor be lost, so
  // exactly one shape is expected.
  EXPECT_FALSE(canvas()->isSketchMode());
  EXPECT_EQ(objects<QVShapeLayer>().size(), 1u);
  const QRect panel = vc->commands().colorPickerVC()->geometry();
  const int W = vc->width(), H = vc->height();
  if (phone) {
    // On the phone 40 of the panel's 86 points hang over the right edge. The fraction is cut after
    // the whole sum: for a height of 320, -122.5 + 182 = 59.5 gives 59.
    EXPECT_EQ(panel, QRect(W - 86 + 40, int((H - 565) * 0.5 + 174 + 8), 86, 565));
    EXPECT_EQ(vc->toolBarVC()->x(), -43);
  } else {
    // On the tablet the panel keeps 10 points from the right edge (96 - 86) and is centred in
    // height: 768 would give 101.5, cut to 101.
    EXPECT_EQ(panel, QRect(W - 96, int((H - 565) * 0.5), 86, 565));
    EXPECT_EQ(vc->toolBarVC()->x(), -100);
  }
}
