// The drawing screen with the real loading and saving of the drawing's data
// file: pages written on another device, damaged records and failed saves.
#include "workspace/QVPdfContainerVC.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <cmath>

#include "context/QVHelper.h"
#include "context/QVLocalizationSystem.h"
#include "context/QVLoginInfo.h"
#include "workspace/QVPdfContainerState.h"
#include "context/QVSettings.h"
#include "document/QVPdfDataFile.h"
#include "document/QVShapeLayer.h"
#include "document/QVTextLayer.h"
#include "document/QVCameraLayer.h"
#include "document/QVSymbolLayer.h"
#include "platform/Device.h"
#include "platform/Files.h"
#include "platform/Plist.h"
#include "platform/ui/Alert.h"
#include "context/QVScreenFactory.h"
#include "screens/QVApp.h"
#include "support/FreshContext.h"
#include "support/LoginRecord.h"
#include "support/Input.h"
#include "support/PdfDataFixtures.h"
#include "support/PdfFixtures.h"
#include "support/TempDir.h"
#include "support/OfflineApp.h"
#include "workspace/QVPDFScrollView.h"
#include "workspace/QVPdfObjectsView.h"
#include "workspace/QVToolBarVC.h"

namespace {

// Only the PDF files are written beforehand; each test picks its device by calling start(), and
// may call it again to restart on the same store. Layers from before a restart are gone after it,
// so whatever is to be compared must first be copied as plain values.
class DrawingData : public ::testing::Test {
 protected:
  void SetUp() override {
    savedDevice_ = device::current();
    ASSERT_TRUE(testsupport::writeDrawnPdf(drawing, {QSizeF(595, 842), QSizeF(595, 842)}));
    ASSERT_TRUE(testsupport::writeDrawnPdf(other, {QSizeF(595, 842)}));
  }
  void TearDown() override {
    testsupport::dismissAlerts();
    // Pending writes are finished while the storage root still points to this test's directory.
    // The cached files are forgotten afterwards, so the next test doesn't meet this one's data in
    // memory.
    pdfdata::flush();
    app.reset();
    pdfdata::forgetCachedFiles();
    testsupport::freshContext();
    QVHelper::setStorageRoot(QString());
    qunsetenv("PELKO_SERVER_URL");
    device::setCurrent(savedDevice_);
  }

  // The application started afresh on a device of this profile, on the same
  // store, with a drawing page open (loaded from the data file).
  void start(const char* profile, const QString& path) {
    testsupport::dismissAlerts();
    // The flush must come before the cache is forgotten, or changes not yet written would be lost.
    // With the cache empty the new screen has to read the file from disk, which is what these
    // tests are about.
    pdfdata::flush();
    app.reset();
    pdfdata::forgetCachedFiles();
    app = testsupport::startOfflineApp(dir.path(), profile);
    QVHelper* h = QVHelper::instance();
    h->setIsIPhone(device::current().phone);
    namespace r = testsupport::rights;
    testsupport::logIn(testsupport::Login().application("Sorel").rights({r::drawRuler, r::drawText}));
    h->settings()->setLoadDataFrom(LOAD_DATA_FROM_DEVICE);
    h->settings()->setTextFontSize(15);
    vc = qobject_cast<QVPdfContainerVC*>(QVScreenFactory::newInstance(QVScreenFactory::PdfContainerScreen));
    vc->resize(device::orientedBounds().toSize());
    vc->loadViewIfNeeded();
    vc->openFile(path, 1, false, true);
    ASSERT_TRUE(canvas());
  }

  QVPdfContainerState* st() const { return QVPdfContainerState::instance(); }
  QVPdfObjectsView* canvas() const { return vc->objectsView(); }
  // The factor from canvas units to PDF points. For a page 595 wide on a canvas 320 wide it is
  // about 1.86, so a canvas x of 40 is about 74 on the page.
  double toPage() const { return st()->pdfScaleToScale1(); }
  QString localCopy(const QString& base) const {
    return QVHelper::instance()->pathPdfDataPlists() + "/" + base + "_Local.plist";
  }
  QPointF toView(QPointF canvasPoint) const { return canvas()->hostToCanvas().inverted().map(canvasPoint); }
  // At canvas points, mapped to the viewport's points.
  testsupport::Finger finger{[this] { return canvas()->gestureHost(); },
                             [this](QPointF p) { return toView(p); }};
  QVShapeLayer* drawRuler(QPointF from, QPointF to) {
    QTest::mouseClick(vc->toolBarVC()->btnDrawRuler(), Qt::LeftButton);
    finger.drag({from, (from + to) / 2, to});
    return dynamic_cast<QVShapeLayer*>(st()->selectedObject().get());
  }
  template <class T>
  std::vector<T*> objects() const {
    std::vector<T*> out;
    for (const auto& s : canvas()->layer()->sublayers())
      if (auto* t = dynamic_cast<T*>(s.get())) out.push_back(t);
    return out;
  }
  // The two-second tick, and the write on disk.
  bool autosave() {
    vc->timerSaveDataTriggered();
    return pdfdata::flush();
  }
  static bool near(QPointF a, QPointF b, double d) { return std::hypot(a.x() - b.x(), a.y() - b.y()) < d; }

  device::Profile savedDevice_;
  std::unique_ptr<QVApp> app;
  testsupport::TempDir dir;
  QString drawing = dir.file("Plan.pdf"), other = dir.file("Other.pdf");
  QVPdfContainerVC* vc = nullptr;
};

}  // namespace

TEST_F(DrawingData, PageSavedOnThePhoneOpensOnTheTabletAtTheSamePlace) {
  start("phone", drawing);
  const double phone = toPage();
  // A ruler set to 2000 mm, a second one measured against it, and a text.
  QVShapeLayer* r = drawRuler({40, 60}, {260, 60});
  ASSERT_NE(r, nullptr);
  vc->btnSetScale_click();
  testsupport::answerAlert("2000", 1);
  QVShapeLayer* measured = drawRuler({40, 150}, {150, 260});
  ASSERT_NE(measured, nullptr);
  const QString measuredText = measured->rulerTextLayer()->text();
  // The first application's objects go with it at the restart.
  const auto measuredId = measured->shapeId();
  // Places are compared in PDF points, as the two devices give the same spot different canvas
  // coordinates. The phone's factor has to be applied to the phone's values and the tablet's to
  // the tablet's.
  const QPointF from = measured->startPoint() * phone, to = measured->endPoint() * phone;
  QTest::mouseClick(vc->toolBarVC()->btnDrawText(), Qt::LeftButton);
  testsupport::answerAlert("Door", 1);
  finger.tap({100, 320});
  ASSERT_EQ(objects<QVTextLayer>().size(), 1u);
  const double fontSize = objects<QVTextLayer>()[0]->fontSize() * phone;
  const QPointF textAt = objects<QVTextLayer>()[0]->position() * phone;
  ASSERT_TRUE(autosave());

  start("tablet", drawing);
  const double tablet = toPage();
  // If the factors were equal, the test would pass even with no conversion at all.
  ASSERT_GT(std::fabs(tablet - phone), 0.5);  // the devices' canvases differ
  QVShapeLayer* back = nullptr;
  // Found by its identifier, since neither the pointer nor the position in the list can be relied
  // on after a restart.
  for (auto* s : objects<QVShapeLayer>())
    if (s->shapeId() == measuredId) back = s;
  ASSERT_NE(back, nullptr);
  // The same place on the page (PDF points), the same length shown.
  EXPECT_TRUE(near(back->startPoint() * tablet, from, 1e-3));
  EXPECT_TRUE(near(back->endPoint() * tablet, to, 1e-3));
  EXPECT_EQ(back->rulerTextLayer()->text(), measuredText);
  ASSERT_EQ(objects<QVTextLayer>().size(), 1u);
  EXPECT_NEAR(objects<QVTextLayer>()[0]->fontSize() * tablet, fontSize, 1e-3);
  EXPECT_TRUE(near(objects<QVTextLayer>()[0]->position() * tablet, textAt, 1e-3));
}

TEST_F(DrawingData, DamagedShapeHidesNothingAndANewRulerStaysBesideIt) {
  // This first start only sets up the store, so that the path of the data file is known before the
  // file is written by hand.
  start("tablet", drawing);
  // The page as a file holds it: a good shape, a damaged one, a camera, a
  // text and a symbol.
  QVariantMap page = plist::readDictFile(testsupport::pdfDataFixture("paged-1-3.plist"))
                         ->value("3.1").toMap().value("Pages").toMap().value("1").toMap();
  QVariantList shapes = page["Shapes"].toList();
  const QVariant damaged = QVariantMap{{"ShapeId", "broken"},
                                       {"ShapeType", qint64(1)},
                                       {"ShapeData", QVariantList{true, QVariantMap{{"type", qint64(1)},
                                                                                    {"points", QByteArray(3, 'x')}}}}};
  // Put in front of the good shape, so that a loader which gave up at the first bad record would
  // lose everything after it.
  shapes.insert(0, damaged);
  page["Shapes"] = shapes;
  files::makePath(QVHelper::instance()->pathPdfDataPlists());
  // Written behind the running application's back. The restart below forgets the cached copy and
  // so picks this file up.
  ASSERT_TRUE(plist::writeXmlFile(localCopy("Plan"), QVariantMap{{"3.1", QVariantMap{{"Pages", QVariantMap{{"1", page}}}}}}));

  start("tablet", drawing);
  // The damaged record is counted as well: it gets a layer instead of being dropped, which lets it
  // survive the next save.
  EXPECT_EQ(objects<QVShapeLayer>().size(), 2u);
  EXPECT_EQ(objects<QVCameraLayer>().size(), 1u);
  EXPECT_EQ(objects<QVTextLayer>().size(), 1u);
  EXPECT_EQ(objects<QVSymbolLayer>().size(), 1u);
  QVShapeLayer* added = drawRuler({300, 500}, {500, 500});
  ASSERT_NE(added, nullptr);
  const QString addedId = added->shapeId();
  ASSERT_TRUE(autosave());

  start("tablet", drawing);
  EXPECT_EQ(objects<QVShapeLayer>().size(), 3u);
  bool found = false;
  for (auto* s : objects<QVShapeLayer>()) found |= s->shapeId() == addedId;
  EXPECT_TRUE(found);
  EXPECT_EQ(objects<QVCameraLayer>().size(), 1u);
  EXPECT_EQ(objects<QVTextLayer>().size(), 1u);
  EXPECT_EQ(objects<QVSymbolLayer>().size(), 1u);
  auto stored = testsupport::readBackThroughPlistutil(localCopy("Plan"));
  ASSERT_TRUE(stored);
  // The damaged record must come back from the save equal to what was put in, not repaired or
  // emptied. A separate plist reader is used, so the check does not depend on the application's
  // own reading.
  EXPECT_TRUE(stored->value("3.1").toMap().value("Pages").toMap().value("1").toMap()["Shapes"].toList().contains(damaged));
}

TEST_F(DrawingData, FailedSaveIsToldOncePerDrawingAndKeepsThePageChanged) {
  start("tablet", drawing);
  const QString folder = QVHelper::instance()->pathPdfDataPlists();
  // A plain file in the folder's place makes each write beneath it fail, even for a user whom file
  // permissions would not stop.
  files::remove(folder);
  ASSERT_TRUE(files::writeAtomic(folder, "a file where the folder should be"));
  auto failureAlerts = [] {
    int n = 0;
    for (ui::Alert* a : ui::Alert::openAlerts()) n += a->message() == tr5("00330");
    return n;
  };
  ASSERT_NE(drawRuler({40, 60}, {260, 60}), nullptr);
  EXPECT_FALSE(autosave());
  // The page stays marked as changed after a failed save, which is what makes the next tick try
  // again.
  EXPECT_TRUE(st()->isPdfDataUpdated());
  EXPECT_EQ(failureAlerts(), 1);
  // The next ticks try again, without telling again.
  testsupport::dismissAlerts();
  EXPECT_FALSE(autosave());
  EXPECT_FALSE(autosave());
  EXPECT_TRUE(st()->isPdfDataUpdated());
  EXPECT_EQ(failureAlerts(), 0);
  // Another drawing is told of its own failure.
  vc->openFile(other, 1, false, true);
  // The newly opened drawing has no changes of its own, so a ruler is needed to give the save
  // something to do.
  ASSERT_NE(drawRuler({40, 60}, {260, 60}), nullptr);
  EXPECT_FALSE(autosave());
  EXPECT_EQ(failureAlerts(), 1);
  // Once the folder is back the save lands.
  files::remove(folder);
  files::makePath(folder);
  // Nothing is drawn in between: the change that failed to be saved before is the one that lands
  // now.
  EXPECT_TRUE(autosave());
  EXPECT_FALSE(st()->isPdfDataUpdated());
}
