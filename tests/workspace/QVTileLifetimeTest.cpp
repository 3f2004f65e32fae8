// Tiles across drawing screens: when a second drawing screen replaces the
// first while the first's tiles are still being rendered, none of them
// arrives afterwards and no worker keeps the first page alive.
#include <QCoreApplication>
#include <QSet>
#include <gtest/gtest.h>

#include "context/QVHelper.h"
#include "platform/Device.h"
#include "platform/PdfDocument.h"
#include "platform/PdfTiles.h"
#include "support/FreshContext.h"
#include "support/PdfFixtures.h"
#include "support/TempDir.h"
#include "support/Wait.h"
#include "workspace/QVPDFScrollView.h"
#include "workspace/QVPdfContainerVC.h"
#include "workspace/QVTiledPDFView.h"

namespace {
using testsupport::settle;
using testsupport::waitFor;

// A page dense enough that its tiles at 8x take a while on the workers.
bool writeDensePage(const QString& path) {
  QByteArray content = "0 0 0 RG 0.3 w\n";
  for (int i = 0; i < 30000; ++i) {
    const int x = 10 + (i * 37) % 575, y = 10 + (i * 53) % 820;
    content += QByteArray::number(x) + " " + QByteArray::number(y) + " m " + QByteArray::number(x + 9) + " " +
               QByteArray::number(y + 4) + " l S\n";
  }
  return testsupport::writeContentPdf(path, QRectF(0, 0, 595, 842), content);
}

QVPdfContainerVC* openScreen(const QString& path) {
  QVPdfContainerVC* vc = QVPdfContainerVC::newInstance();
  // Nothing above the drawing screen in this program: its asks go nowhere.
  QObject::connect(vc, &QVPdfContainerVC::drawingDataWanted, vc, [] {});
  QObject::connect(vc, &QVPdfContainerVC::pendingPhotosOfferWanted, vc, [] {});
  vc->resize(768, 1024);
  vc->loadViewIfNeeded();
  vc->openFile(path, 1, false, false);
  return vc;
}

}  // namespace

TEST(TileLifetime, ASecondDrawingScreenLeavesNoTileOrWorkerOfTheFirst) {
  testsupport::freshContext();
  device::setOrientation(1);
  testsupport::TempDir dir;
  const QString first = dir.file("First.pdf"), second = dir.file("Second.pdf");
  ASSERT_TRUE(writeDensePage(first));
  ASSERT_TRUE(testsupport::writeDrawnPdf(second, {QSizeF(595, 842)}));
  pdf::TileCache::shared().clear();

  QVPdfContainerVC* vc = openScreen(first);
  QVPDFScrollView* page = vc->pdfScrollView();
  ASSERT_TRUE(page);
  page->scrollViewWillBeginZooming();
  page->scrollViewDidEndZooming(8.0f);
  pdf::TileRenderer* renderer = page->tiledPDFView()->renderer();
  ASSERT_TRUE(renderer);
  ASSERT_GT(renderer->pending(), 0) << "the first page's tiles should still be on their way";
  std::weak_ptr<pdf::Page> firstPage = page->pdfPageRef();
  std::weak_ptr<const pdf::PageContent> firstContent = page->pdfPageRef()->content();
  QList<pdf::TileKey> firstKeys;
  for (double scale : {double(page->fitScale()), double(page->tiledPDFView()->pdfScale())}) {
    const QSize frame = page->pdfPageRef()->content()->frameSize(scale);
    const int cols = (frame.width() + pdf::kTileSize - 1) / pdf::kTileSize;
    const int rows = (frame.height() + pdf::kTileSize - 1) / pdf::kTileSize;
    for (int c = 0; c < cols; ++c)
      for (int r = 0; r < rows; ++r) firstKeys.append(pdf::TileKey{firstContent.lock()->id(), pdf::scaleBits(scale), c, r});
  }
  auto firstTilesThere = [&] {
    QSet<int> there;
    for (int i = 0; i < firstKeys.size(); ++i)
      if (pdf::TileCache::shared().find(firstKeys[i])) there.insert(i);
    return there;
  };
  page = nullptr;
  renderer = nullptr;

  // The second screen replaces the first while those tiles are rendered.
  vc = openScreen(second);
  const QSet<int> before = firstTilesThere();
  ASSERT_TRUE(vc->pdfScrollView());
  ASSERT_TRUE(waitFor([&] { return vc->pdfScrollView()->hasVisibleTiles(); }));

  // Every worker lets go of the first page; none of its tiles came in since.
  EXPECT_TRUE(waitFor([&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return firstPage.expired() && firstContent.expired();
  }));
  settle();
  const QSet<int> after = firstTilesThere();
  EXPECT_TRUE((after - before).isEmpty()) << (after - before).size() << " tiles of the first page arrived late";
  // Nor do the tiles made before: that page is never shown again.
  EXPECT_TRUE(after.isEmpty()) << after.size() << " tiles of a page no longer open stay in the cache";
  QVPdfContainerVC::newInstance();  // leaves a clean screen behind
}
