#include "document/QVObjectsContext.h"

#include <gtest/gtest.h>

#include <memory>

#include "document/QVCameraLayer.h"
#include "document/QVPdfDataFile.h"
#include "document/QVPlistPdfLayers.h"
#include "document/QVSubSymbolsLayer.h"
#include "platform/Files.h"
#include "support/ObjectsTestContext.h"

// Two canvases open at once (two drawing screens, two tests) each read and
// change only their own values, overlay and drawing file.
TEST(ObjectsContext, TwoContextsKeepTheirOwnValues) {
  testsupport::ObjectsTestContext a(QStringLiteral("A")), b(QStringLiteral("B"));
  a.state()->setPdfScale(2);
  b.state()->setPdfScale(4);
  a.state()->setCameraNumber(7);
  auto ca = QVCameraLayer::initWithPosition(a.objects, QPointF(10, 10), "1");
  auto cb = QVCameraLayer::initWithPosition(b.objects, QPointF(10, 10), "1");
  EXPECT_NEAR(ca->getScale(), 0.5, 1e-9);
  EXPECT_NEAR(cb->getScale(), 0.25, 1e-9);

  EXPECT_EQ(ca->clonedCamera()->number, "7");
  EXPECT_EQ(a.state()->cameraNumber(), 8);
  EXPECT_EQ(b.state()->cameraNumber(), 1);

  a.canvas->addSublayer(ca);
  b.canvas->addSublayer(cb);
  ca->highlight();
  EXPECT_FALSE(a.overlay->isHidden());
  EXPECT_TRUE(b.overlay->isHidden());

  ASSERT_TRUE(QVPlistPdfLayers::writeCurrentPdfObjectsInfoToPlist(a.objects));
  ASSERT_TRUE(pdfdata::flush());
  EXPECT_TRUE(files::exists(QVPlistPdfLayers::getLocalPdfPlistWithFullPath(a.objects)));
  EXPECT_FALSE(files::exists(QVPlistPdfLayers::getLocalPdfPlistWithFullPath(b.objects)));
}

// A save that fails after the screen that asked for it is gone, or after its
// context took other values, reports to the caller and leaves the values
// alone: they are no longer that page's. (Under scripts/test-asan the first
// case also shows that nothing reads the context that is gone.)
TEST(ObjectsContext, FailedSaveOfAContextThatIsGoneOrMovedOn) {
  testsupport::ObjectsTestContext t;
  auto page = std::make_unique<QVObjectsContext>(&t.drawing, &t.drawingSettings, &t.files);
  page->setCanvasLayer(t.canvas.get());
  t.canvas->addSublayer(QVCameraLayer::initWithPosition(t.objects, QPointF(3, 3), "1"));
  files::remove(t.dataFolder());
  ASSERT_TRUE(files::writeAtomic(t.dataFolder(), "a file where the folder should be"));

  int reports = 0;
  EXPECT_TRUE(QVPlistPdfLayers::writeCurrentPdfObjectsInfoToPlist(*page, [&] { ++reports; }));
  page.reset();
  EXPECT_FALSE(pdfdata::flush());
  EXPECT_EQ(reports, 1);
  EXPECT_FALSE(t.state()->isPdfDataUpdated());

  QVDrawingContext next;
  t.objects.setDrawing(&t.drawing);
  EXPECT_TRUE(QVPlistPdfLayers::writeCurrentPdfObjectsInfoToPlist(t.objects, [&] { ++reports; }));
  t.objects.setDrawing(&next);
  EXPECT_FALSE(pdfdata::flush());
  EXPECT_EQ(reports, 2);
  EXPECT_FALSE(t.drawing.isPdfDataUpdated());
  EXPECT_FALSE(next.isPdfDataUpdated());
  t.objects.setDrawing(&t.drawing);
  files::remove(t.dataFolder());
}
