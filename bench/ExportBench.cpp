// The export's page snapshot on the heavy A1 plan with 2,000 mixed objects
// on the page, next to its two halves done alone in the same run: MuPDF
// copying the page into a new PDF, and Qt's writer painting the overlay.
// Prints times, sizes and the ratios (targets: time <= 1.5, size <= 1.1).

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "HeavyPlan.h"
#include "ObjectsPage.h"
#include "context/QVHelper.h"
#include "document/QVPdfDataFile.h"
#include "document/QVPlistPdfLayers.h"
#include "exchange/QVDataTransfer.h"
#include "exchange/QVExportVC.h"
#include "platform/Device.h"
#include "platform/PdfSnapshot.h"
#include "platform/Plist.h"
#include "platform/ui/NavigationStack.h"
#include "platform/ui/Window.h"
#include "workspace/QVObjectKinds.h"
#include "workspace/QVPDFScrollView.h"
#include "workspace/QVPdfContainerState.h"
#include "workspace/QVPdfContainerVC.h"
#include "workspace/QVPdfObjectsView.h"

namespace {

// Runs body n times and gives the median in milliseconds, so one slow run does not shift the
// figure. The times are sorted and element n / 2 is taken: for n = 5 that is index 2, the true
// middle, while an even n gives the upper of the two middle values. n must be at least 1, since
// there is no element to return otherwise.
double medianMs(int n, const std::function<void()>& body) {
  std::vector<double> ms;
  for (int i = 0; i < n; ++i) {
    QElapsedTimer t;
    t.start();
    body();
    ms.push_back(double(t.nsecsElapsed()) / 1e6);
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

// An empty screen for the container to open wherever it would show one of its secondary screens.
class Plain : public ui::Screen {};

}  // namespace

int main(int argc, char** argv) {
  // Set before QApplication is constructed, because Qt picks its platform plugin there; with
  // "offscreen" the benchmark needs no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dir;
  const QString plan = dir.path() + "/plan-a1.pdf";
  bench::writeHeavyPlan(plan);

  device::setCurrent(*device::profileNamed("tablet"));
  device::setOrientation(1);
  // The store lies inside the temporary directory, so what the run saves goes away with it.
  // Device, store and login are set up before the container is created below.
  QVHelper::setStorageRoot(dir.path() + "/store");
  QVHelper* h = QVHelper::instance();
  h->setDeviceTypeAndIsValid();
  h->setIsIPhone(false);
  h->readLoginInfo(QVariantMap{
      {"LoginInfo",
       QVariantMap{
           {"LoggedIn", true}, {"Application", "Pelko Zezare"}, {"UserID", "bench"}, {"CompanyID", "c1"}}}});
  h->updateSettingsViewRotationVariable(1);
  QVPdfContainerVC* vc = QVPdfContainerVC::newInstance();
  // Runs over the screen numbers from the file browser to photo-to-PDF, both ends included, so
  // each number in that range gets a maker.
  for (int which = QVPdfContainerVC::SCREEN_FILE_BROWSER; which <= QVPdfContainerVC::SCREEN_PHOTO_TO_PDF;
       ++which)
    vc->setSecondaryScreenMaker(which, []() -> ui::Screen* { return new Plain; });
  // No server here: what the screen asks of the exchange goes nowhere.
  QObject::connect(vc, &QVPdfContainerVC::drawingDataWanted, [] {});
  QObject::connect(vc, &QVPdfContainerVC::pendingPhotosOfferWanted, [] {});
  QObject::connect(vc, &QVPdfContainerVC::uploadCurrentDrawingPlistWanted, [] {});
  ui::Window* window = ui::Window::instance();
  window->applyDeviceProfile();
  window->show();
  window->setRootScreen(new ui::NavigationStack(vc));

  // The first opening only supplies what the data file depends on: its path, the canvas size and
  // the two page scales. The objects are written to that file afterwards, and the second opening
  // loads them.
  vc->openFile(plan, 1, false, true);
  const QString dataFile = QVPlistPdfLayers::getLocalPdfPlistWithFullPath(vc->state()->objects());
  const QSizeF canvasSize = vc->objectsView()->frame().size();
  const QVariantMap info = pdfdata::generalInfo(vc->state()->pdfScale(), vc->state()->pdfScaleToScale1(), 10,
                                                "Pelko");
  // Finishes any save still queued from the first opening, so it cannot land on top of the file
  // written next.
  pdfdata::flush();
  // The tree is version, then "Pages", then the page number as text. The objects go under page
  // "1", the page both openFile calls ask for.
  plist::writeXmlFile(
      dataFile,
      QVariantMap{{"3.1", QVariantMap{{"Pages",
                                       QVariantMap{{"1", bench::objectsPage(2000, 1, canvasSize.width(),
                                                                            canvasSize.height(), info)}}}}}});
  // Without this the second opening could be answered from what was remembered of the file before
  // the objects were put into it.
  pdfdata::forgetCachedFiles();
  vc->openFile(plan, 1, false, true);
  // Counts the object layers that really reached the canvas. The heading prints this number, not
  // the 2,000 asked for, so a load that lost objects shows in the output.
  int objects = 0;
  for (const auto& l : vc->canvas()->sublayers()) objects += objkind::isObjectLayer(l.get()) ? 1 : 0;

  QVExportVC* e = QVExportVC::newInstance({vc, QVDataTransfer::instance(), nullptr, nullptr});
  pdf::SnapshotPage page;
  QString error;
  // This untimed call fills the page description that the MuPDF-only measurement reuses, and it
  // stops the run early if no overlay can be made.
  if (!e->getOverlayFromView(&page, &error)) {
    std::fprintf(stderr, "no overlay: %s\n", qPrintable(error));
    return 1;
  }
  QByteArray whole, overlay = page.overlayData, alone;
  const int n = 5;
  // Each timed run overwrites the result, so the sizes printed later belong to the last run while
  // the times are medians.
  const double tWhole = medianMs(n, [&] { whole = e->getPdfFromViewForPortraitOnly(&error); });
  const double tOverlay = medianMs(n, [&] {
    pdf::SnapshotPage p;
    e->getOverlayFromView(&p);
    overlay = p.overlayData;
  });
  // The same page description with its overlay emptied, so makeSnapshot has just the page itself
  // to copy. The original stays as it was.
  pdf::SnapshotPage pageOnly = page;
  pageOnly.overlayData.clear();
  const double tPage = medianMs(n, [&] { alone = pdf::makeSnapshot(pageOnly).bytes; });
  // Checked before the ratios, since an empty result would make the sizes and times meaningless.
  if (whole.isEmpty() || alone.isEmpty() || overlay.isEmpty()) {
    std::fprintf(stderr, "a snapshot failed: %s\n", qPrintable(error));
    return 1;
  }
  // Compares the whole with the sum of its halves. With 40 ms for the page, 60 ms for the overlay
  // and 120 ms for the whole, the ratio is 120 / 100 = 1.2, within the target.
  const double timeRatio = tWhole / (tPage + tOverlay);
  const double sizeRatio = double(whole.size()) / double(alone.size() + overlay.size());
  std::printf("Export snapshot, heavy A1 plan, %d objects on the page, view %dx%d pt (median of %d)\n",
              objects, vc->width(), vc->height(), n);
  std::printf("%-40s %10.2f ms %10lld bytes\n", "page copied by MuPDF alone", tPage, qint64(alone.size()));
  std::printf("%-40s %10.2f ms %10lld bytes\n", "overlay painted by Qt alone", tOverlay,
              qint64(overlay.size()));
  std::printf("%-40s %10.2f ms %10lld bytes\n", "whole snapshot", tWhole, qint64(whole.size()));
  std::printf("time ratio %.3f (target <= 1.5), size ratio %.3f (target <= 1.1)\n", timeRatio, sizeRatio);
  QVExportVC::releaseInstance();
  QVPdfContainerVC::releaseInstance();
  window->setRootScreen(nullptr);
  QVHelper::setStorageRoot(QString());
  // The exit code is 0 when both targets are met, 2 when either is missed; 1 is returned above
  // when a snapshot could not be made.
  return timeRatio <= 1.5 && sizeRatio <= 1.1 ? 0 : 2;
}
