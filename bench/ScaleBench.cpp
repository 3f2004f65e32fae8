// How the costs grow with the work, each figure next to a baseline measured
// in the same run:
//   objects per page (500 to 20,000 mixed objects over the heavy A1 plan, in
//     the drawing screen): a tap's hit test, the zoom-end rescale, the page
//     load next to libplist reading the same file, the save (main thread and
//     until on disk), a frame while dragging one selected object;
//   a scanned drawing (one 9,000 x 6,000 JPEG, alone and under a vector
//     overlay): open, zoom end at 8x, panning at 16x next to MuPDF rendering
//     the same region directly, and the peak memory;
//   a 200-page set: open and page change (with its save) next to MuPDF
//     loading and rendering that page, and the memory after 10 and after all
//     200 pages.
// Run it on an idle machine: `build/bench/ScaleBench [objects] [scan] [pages]`.
#include <plist/plist.h>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPaintEvent>
#include <QPdfWriter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <malloc.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "HeavyPlan.h"
#include "ObjectsPage.h"
#include "context/QVHelper.h"
#include "workspace/QVPdfContainerState.h"
#include "context/QVSettings.h"
#include "document/QVPdfDataFile.h"
#include "document/QVPlistPdfLayers.h"
#include "document/QVSubSymbolsLayer.h"
#include "platform/Device.h"
#include "platform/Files.h"
#include "platform/Layer.h"
#include "platform/PdfDocument.h"
#include "platform/PdfTiles.h"
#include "platform/Plist.h"
#include "platform/ui/NavigationStack.h"
#include "platform/ui/Window.h"
#include "support/PdfFixtures.h"
#include "workspace/QVObjectKinds.h"
#include "workspace/QVPDFScrollView.h"
#include "workspace/QVPdfContainerVC.h"
#include "workspace/QVPdfContainerVCCommands.h"
#include "workspace/QVPdfObjectsView.h"
#include "workspace/QVTiledPDFView.h"
#include "workspace/QVDrawingCanvases.h"

namespace {

const QSize kView(768, 1024);

// One row of the table: a figure, its baseline and what is aimed at.
struct Row {
  std::string group, what;
  double value;
  std::string unit;
  std::string baselineName;
  double baseline;  // <= 0: none
  std::string target;
};
std::vector<Row> rows;

void add(const std::string& group, const std::string& what, double value, const std::string& unit,
         const std::string& baselineName = "", double baseline = 0, const std::string& target = "") {
  rows.push_back({group, what, value, unit, baselineName, baseline, target});
  std::printf("  %-44s %10.3f %s\n", what.c_str(), value, unit.c_str());
  std::fflush(stdout);
}

void waitUntil(const std::function<bool()>& done, int timeoutMs = 120000) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < timeoutMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!done()) QThread::usleep(200);
  }
}

// The median of `n` runs of `body` in ms, `before` untimed ahead of each.
double medianMs(int n, const std::function<void()>& body, const std::function<void()>& before = [] {}) {
  std::vector<double> ms;
  for (int i = 0; i < n; ++i) {
    before();
    QElapsedTimer t;
    t.start();
    body();
    ms.push_back(t.nsecsElapsed() / 1e6);
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

double procStatusMb(const char* field) {
  QFile f("/proc/self/status");
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith(field)) return line.mid(int(strlen(field))).trimmed().split(' ').first().toDouble() / 1024.0;
  return -1;
}
// The high-water mark starts again from the current size.
void resetPeak() {
  QFile f("/proc/self/clear_refs");
  if (f.open(QIODevice::WriteOnly)) f.write("5");
}

double threadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double loadAverage() {
  QFile f("/proc/loadavg");
  return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').first().toDouble() : -1;
}

// The drawing screen ---------------------------------------------------------

class Plain : public ui::Screen {};

struct Screen {
  QVPdfContainerVC* vc = nullptr;
  ui::NavigationStack* stack = nullptr;
  QVPDFScrollView* page() const { return vc->pdfScrollView(); }
  QVPdfObjectsView* canvas() const { return vc ? vc->objectsView() : nullptr; }
  void waitForTiles() const {
    waitUntil([&] { return page() && page()->hasVisibleTiles(); });
  }
  void open(const QString& path, int pageNo) {
    pdfdata::forgetCachedFiles();
    vc->openFile(path, pageNo, false, true);
    waitForTiles();
  }
};

Screen makeScreen(const QString& storage) {
  device::setCurrent(*device::profileNamed("tablet"));
  device::setOrientation(1);
  QVHelper::setStorageRoot(storage);
  QVHelper::releaseInstance();
  QVHelper* h = QVHelper::instance();
  h->setDeviceTypeAndIsValid();
  h->setIsIPhone(false);
  h->readLoginInfo(QVariantMap{{"LoginInfo", QVariantMap{{"LoggedIn", true},
                                                         {"Application", "Pelko Zezare"},
                                                         {"UserID", "bench"},
                                                         {"CompanyID", "c1"}}}});
  h->updateSettingsViewRotationVariable(1);
  Screen s;
  s.vc = QVPdfContainerVC::newInstance();
  for (int which = QVPdfContainerVC::SCREEN_FILE_BROWSER; which <= QVPdfContainerVC::SCREEN_PHOTO_TO_PDF; ++which)
    s.vc->setSecondaryScreenMaker(which, []() -> ui::Screen* { return new Plain; });
  // No server here: what the screen asks of the exchange goes nowhere.
  QObject::connect(s.vc, &QVPdfContainerVC::drawingDataWanted, [] {});
  QObject::connect(s.vc, &QVPdfContainerVC::pendingPhotosOfferWanted, [] {});
  QObject::connect(s.vc, &QVPdfContainerVC::uploadCurrentDrawingPlistWanted, [] {});
  s.stack = new ui::NavigationStack(s.vc);
  ui::Window* window = ui::Window::instance();
  window->applyDeviceProfile();
  window->show();
  window->setRootScreen(s.stack);
  return s;
}

void dropScreen() {
  pdfdata::flush();
  QVPdfContainerVC::newInstance();
  ui::Window::instance()->setRootScreen(nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  pdf::TileCache::shared().clear();
}

// Objects per page -------------------------------------------------------------

void objectsPerPage(const QString& dir) {
  std::printf("\nObjects per page, over the heavy A1 plan (load %.1f)\n", loadAverage());
  const QString plan = dir + "/plan-a1.pdf";
  bench::writeHeavyPlan(plan);
  Screen s = makeScreen(dir + "/objects");
  s.open(plan, 1);
  const QString dataFile = QVPlistPdfLayers::getLocalPdfPlistWithFullPath(s.vc->state()->objects());
  const QSizeF canvasSize = s.canvas()->frame().size();
  const QVariantMap info = pdfdata::generalInfo(s.vc->state()->pdfScale(), s.vc->state()->pdfScaleToScale1(), 10,
                                                "Pelko");

  struct Sizes {
    int n;
    double hit, rescale, load, libplist, clear, clearUnshown, save, onDisk, frame;
  };
  std::vector<Sizes> out;
  // PZ_BENCH_SIZES="20000" measures those sizes alone (for a profile).
  std::vector<int> sizes{500, 2000, 8000, 20000};
  if (qEnvironmentVariableIsSet("PZ_BENCH_SIZES")) {
    sizes.clear();
    for (const QString& v : qEnvironmentVariable("PZ_BENCH_SIZES").split(',')) sizes.push_back(v.toInt());
  }
  for (int n : sizes) {
    Sizes f{n, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    pdfdata::flush();
    plist::writeXmlFile(dataFile, QVariantMap{{"3.1", QVariantMap{{"Pages", QVariantMap{{"1", bench::objectsPage(
                                                                                                n, 1, canvasSize.width(),
                                                                                                canvasSize.height(), info)}}}}}});
    s.open(plan, 1);
    QVPdfObjectsView* canvas = s.canvas();
    Layer* layer = canvas->layer();
    int objects = 0;
    for (const auto& l : layer->sublayers()) objects += objkind::isObjectLayer(l.get()) ? 1 : 0;

    // A tap on the first line (every object at that point is a candidate).
    std::shared_ptr<Layer> target;
    for (const auto& l : layer->sublayers())
      if (objkind::shapeType(l.get()) == 1) {
        target = l;
        break;
      }
    const QPointF tap = target ? target->mapToParent(target->bounds().center()) : QPointF(100, 100);
    auto* st = s.vc->state();
    f.hit = medianMs(41, [&] {
      st->objectsAtSelection().clear();
      canvas->lockDeleteHiliteUnhilite(canvas->canvasToPageView(tap));
    });
    const int candidates = int(st->objectsAtSelection().size());

    // The zoom end's rescale: the canvas's transform and every object that
    // keeps its size on screen, as the page view's zoom end asks for them.
    QVPDFScrollView* page = s.page();
    // Between the fit scale and 1.5 times it, so the page stays in view.
    const float fitLevel = st->pdfScale();
    bool up = false;
    auto rescaleTo = [&](float level) {
      st->setPdfScale(level);
      s.vc->canvasMaker()->updateCanvasScale(*layer, level);
      emit page->zoomEnded(level);
    };
    // Each after the page has settled, as between two pinches: painted, its
    // queued updates and the scene's index done. Back to back, ten of eleven
    // would find that work still waiting and measure a page never shown.
    f.rescale = medianMs(
        11,
        [&] {
          up = !up;
          rescaleTo(up ? fitLevel * 1.5f : fitLevel);
        },
        [] { waitUntil([] { return false; }, 50); });
    if (up) rescaleTo(fitLevel);

    // The page load from a file this process has not read, next to libplist
    // reading the same file (its bytes, then its parse), in turns: a shared
    // machine's slow spells then fall on both alike. Neither is timed while the rescale's tiles are
    // still being drawn on the thread pool.
    waitUntil([&] {
      auto pending = [](const QVTiledPDFView* v) { return v ? v->pendingTiles() : 0; };
      return pending(page->tiledPDFView()) + pending(page->oldTiledPDFView()) == 0;
    });
    pdfdata::flush();
    {
      std::vector<double> loads, parses;
      for (int k = 0; k < 9; ++k) {
        QVPlistPdfLayers::removeAllCurrentDrawingObjects(s.vc->state()->objects());
        pdfdata::forgetCachedFiles();
        loads.push_back(
            medianMs(1, [&] { QVPlistPdfLayers::loadDataFromWhere(s.vc->state()->objects(), LOAD_DATA_FROM_DEVICE); }));
        plist_t tree = nullptr;
        parses.push_back(medianMs(1, [&] {
          const QByteArray bytes = files::readAll(dataFile).value_or(QByteArray());
          plist_from_memory(bytes.constData(), uint32_t(bytes.size()), &tree);
        }));
        if (tree) plist_free(tree);
      }
      std::sort(loads.begin(), loads.end());
      std::sort(parses.begin(), parses.end());
      f.load = loads[loads.size() / 2];
      f.libplist = parses[parses.size() / 2];
    }
    // Clearing the page's objects, as every page change does (the page is
    // loaded again, untimed, before each but the first).
    bool loaded = true;
    // Seven of each: three let one slow run on a shared machine decide.
    f.clear = medianMs(
        7,
        [&] {
          QVPlistPdfLayers::removeAllCurrentDrawingObjects(s.vc->state()->objects());
          loaded = false;
        },
        [&] {
          if (loaded) return;
          pdfdata::forgetCachedFiles();
          QVPlistPdfLayers::loadDataFromWhere(s.vc->state()->objects(), LOAD_DATA_FROM_DEVICE);
          // The page was on screen before it changes: the scene's queued
          // polish of the new items has run.
          QCoreApplication::processEvents();
          loaded = true;
        });
    // The same for a page read and left before it was ever painted (the
    // scene has neither polished nor indexed its items yet).
    f.clearUnshown = medianMs(
        7, [&] { QVPlistPdfLayers::removeAllCurrentDrawingObjects(s.vc->state()->objects()); },
        [&] {
          QVPlistPdfLayers::removeAllCurrentDrawingObjects(s.vc->state()->objects());
          QCoreApplication::processEvents();
          pdfdata::forgetCachedFiles();
          QVPlistPdfLayers::loadDataFromWhere(s.vc->state()->objects(), LOAD_DATA_FROM_DEVICE);
        });
    pdfdata::forgetCachedFiles();
    QVPlistPdfLayers::loadDataFromWhere(s.vc->state()->objects(), LOAD_DATA_FROM_DEVICE);

    // The save: its main-thread share (the writer of the last one done
    // first, untimed), then until the file is on disk.
    f.save = medianMs(
        9, [&] { QVPlistPdfLayers::writeCurrentPdfObjectsInfoToPlist(s.vc->state()->objects()); },
        [&] { pdfdata::flush(); });
    f.onDisk = medianMs(5, [&] {
      QVPlistPdfLayers::writeCurrentPdfObjectsInfoToPlist(s.vc->state()->objects());
      pdfdata::flush();
    });

    // A frame while dragging the selected object: the move, then the
    // repaint it causes, until painted.
    target.reset();
    for (const auto& l : layer->sublayers())
      if (objkind::shapeType(l.get()) == 1) {
        target = l;
        break;
      }
    st->objectsAtSelection().clear();
    canvas->lockDeleteHiliteUnhilite(canvas->canvasToPageView(target->mapToParent(target->bounds().center())));
    if (s.vc) s.vc->commands().highlightSelectedObjectAtIndex(0);
    QWidget* viewport = page->viewport();
    int paints = 0;
    struct Counter : QObject {
      int* n;
      explicit Counter(int* count) : n(count) {}
      bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
          ++*n;
          if (qEnvironmentVariableIsSet("PZ_BENCH_DEBUG")) {
            const QRect r = static_cast<QPaintEvent*>(e)->region().boundingRect();
            std::printf("  debug: paint %d,%d %dx%d\n", r.x(), r.y(), r.width(), r.height());
          }
        }
        return false;
      }
    } counter(&paints);
    viewport->installEventFilter(&counter);
    waitUntil([] { return false; }, 100);
    if (qEnvironmentVariableIsSet("PZ_BENCH_DEBUG")) {
      const int p0 = paints;
      viewport->update();
      waitUntil([&] { return paints > p0; }, 500);
      std::printf("  debug: view visible %d, viewport visible %d, window visible %d, paint on update %d\n",
                  page->isVisible(), viewport->isVisible(), viewport->window()->isVisible(), paints - p0);
    }
    Layer* selected = st->selectedObject() ? st->selectedObject().get() : target.get();
    QVSubSymbolsLayer* overlay = s.vc ? s.vc->commands().subSymbolsLayer() : nullptr;
    double sign = 1;
    // The main thread's CPU time per frame: the wall time would mostly be
    // the wait for the window's next update slot.
    const int frames = qEnvironmentVariableIntValue("PZ_BENCH_FRAMES") > 0 ? qEnvironmentVariableIntValue("PZ_BENCH_FRAMES") : 31;
    std::vector<double> cpu;
    for (int k = 0; k < frames; ++k) {
      const int before = paints;
      const QPointF d(2 * sign, 1 * sign);
      sign = -sign;
      const double t0 = threadCpuMs();
      objkind::movePosition(selected, d);
      if (overlay) overlay->movePositionTo(selected->position());
      waitUntil([&] { return paints > before; }, 2000);
      cpu.push_back(threadCpuMs() - t0);
    }
    if (qEnvironmentVariableIsSet("PZ_BENCH_DEBUG"))
      for (size_t k = 0; k < std::min<size_t>(cpu.size(), 4); ++k)
        std::printf("  debug: frame %zu %.3f ms\n", k, cpu[k]);
    std::sort(cpu.begin(), cpu.end());
    f.frame = cpu[cpu.size() / 2];
    viewport->removeEventFilter(&counter);
    std::printf("  %d objects on the page (%d candidates under the tap)\n", objects, candidates);
    add("objects", "hit test of a tap, " + std::to_string(n), f.hit, "ms", "", 0,
        n == 2000 ? "< 1 ms" : n == 20000 ? "< 4 ms" : "");
    add("objects", "zoom-end rescale, " + std::to_string(n), f.rescale, "ms", "", 0, n == 2000 ? "< 20 ms" : "");
    add("objects", "page load (first read), " + std::to_string(n), f.load, "ms", "libplist reading the file", f.libplist,
        "<= 0.5x");
    add("objects", "clear the page's objects, " + std::to_string(n), f.clear, "ms");
    add("objects", "clear a never-shown page, " + std::to_string(n), f.clearUnshown, "ms");
    add("objects", "save, main thread, " + std::to_string(n), f.save, "ms");
    add("objects", "save until on disk, " + std::to_string(n), f.onDisk, "ms");
    add("objects", "drag frame (main-thread CPU), " + std::to_string(n), f.frame, "ms", "", 0, n == 20000 ? "< 16 ms" : "");
    out.push_back(f);
    st->objectsAtSelection().clear();
  }
  if (out.size() < 4) {
    dropScreen();
    return;
  }
  // Growth from 2,000 to 20,000 (10x the objects).
  const Sizes& a = out[1];
  const Sizes& b = out[3];
  add("objects", "growth 2,000 -> 20,000: hit test", b.hit / a.hit, "x", "", 0, "");
  add("objects", "growth 2,000 -> 20,000: rescale", b.rescale / a.rescale, "x", "", 0, "<= 11x");
  add("objects", "growth 2,000 -> 20,000: clear", b.clear / a.clear, "x", "", 0, "<= 11x");
  add("objects", "growth 2,000 -> 20,000: clear never shown", b.clearUnshown / a.clearUnshown, "x", "", 0,
      "<= 11x");
  add("objects", "growth 2,000 -> 20,000: save, main thread", b.save / a.save, "x", "", 0, "<= 11x");
  add("objects", "growth 2,000 -> 20,000: save until on disk", b.onDisk / a.onDisk, "x", "", 0, "<= 11x");
  dropScreen();
}

// Scanned drawings ----------------------------------------------------------------

// A1 landscape holding one 9,000 x 6,000 colour JPEG (about 270 dpi), with a
// vector overlay of `overlayLines` lines on top.
bool writeScan(const QString& path, int overlayLines) {
  static QByteArray jpeg;
  if (jpeg.isEmpty()) {
    QImage scan(9000, 6000, QImage::Format_RGB888);
    scan.fill(QColor(246, 243, 236));  // paper
    QPainter p(&scan);
    p.setRenderHint(QPainter::Antialiasing);
    for (int x = 100; x < 9000; x += 75) p.fillRect(QRect(x, 100, 3, 5800), QColor(120, 120, 140));
    for (int y = 100; y < 6000; y += 75) p.fillRect(QRect(100, y, 8800, 3), QColor(120, 120, 140));
    QFont font = p.font();
    font.setPixelSize(40);
    p.setFont(font);
    p.setPen(QColor(30, 30, 30));
    for (int r = 0; r < 40; ++r)
      for (int c = 0; c < 40; ++c) p.drawText(QPointF(130 + c * 220, 160 + r * 145), QString("R%1.%2").arg(r).arg(c));
    p.end();
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(85);
    if (!writer.write(scan)) return false;
  }
  const double w = 2384, h = 1684;
  QByteArray content = "q " + QByteArray::number(w) + " 0 0 " + QByteArray::number(h) + " 0 0 cm /Im0 Do Q\n";
  if (overlayLines > 0) {
    content += "0.8 0 0 RG 0.6 w\n";
    for (int i = 0; i < overlayLines; ++i) {
      const double x = 20 + (i * 37) % int(w - 40), y = 20 + (i * 53) % int(h - 40);
      content += QByteArray::number(x) + " " + QByteArray::number(y) + " m " + QByteArray::number(x + 30) + " " +
                 QByteArray::number(y + 12) + " l S\n";
    }
  }
  const QByteArray image = "<< /Type /XObject /Subtype /Image /Width 9000 /Height 6000 /ColorSpace /DeviceRGB "
                           "/BitsPerComponent 8 /Filter /DCTDecode /Length " +
                           QByteArray::number(jpeg.size()) + " >>\nstream\n" + jpeg + "\nendstream";
  return testsupport::writeContentPdf(path, QRectF(0, 0, w, h), content, "/XObject << /Im0 5 0 R >>", {image});
}

std::unique_ptr<QVPDFScrollView> openView(const QString& path) {
  auto view = QVPDFScrollView::initWithFrame(QRectF(QPointF(0, 0), QSizeF(kView)), path, 1);
  view->show();
  waitUntil([&] { return view->hasVisibleTiles(); });
  return view;
}

void scanned(const QString& dir) {
  for (int overlay : {0, 20000}) {
    const std::string group = overlay ? "scan+overlay" : "scan";
    const QString path = dir + (overlay ? "/scan-overlay.pdf" : "/scan.pdf");
    if (!writeScan(path, overlay)) {
      std::printf("could not write the scan\n");
      return;
    }
    const QByteArray bytes = files::readAll(path).value_or(QByteArray());
    std::printf("\n%s: %.1f MB PDF, DCT image embedded: %s (load %.1f)\n", group.c_str(), bytes.size() / 1e6,
                bytes.contains("/DCTDecode") ? "yes" : "NO", loadAverage());
    pdf::TileCache::shared().clear();
    malloc_trim(0);  // what the group before freed is not this one's peak
    resetPeak();

    std::unique_ptr<QVPDFScrollView> view;
    const double open = medianMs(
        5, [&] { view = openView(path); },
        [&] {
          view.reset();
          pdf::TileCache::shared().clear();
        });
    std::shared_ptr<pdf::Page> direct = pdf::Document::open(path)->loadPage(0, nullptr, false);
    const double fit = view->fitScale();
    const double openDirect = medianMs(5, [&] {
      auto doc = pdf::Document::open(path);
      auto page = doc->loadPage(0, nullptr, false);
      pdf::Render r = page->renderDirect(QRect(QPoint(0, 0), page->content()->frameSize(fit)), fit);
    });
    add(group, "open until visible tiles", open, "ms", "MuPDF whole page at fit", openDirect, "");

    QRect region;
    double scale = 0;
    const double zoom = medianMs(
        5,
        [&] {
          view->scrollViewWillBeginZooming();
          view->scrollViewDidEndZooming(8.0f);
          waitUntil([&] { return view->hasVisibleTiles(); });
          region = view->visibleTileRect().toAlignedRect();
          scale = view->tiledPDFView()->pdfScale();
        },
        [&] {
          view.reset();
          view = openView(path);
          pdf::TileCache::shared().clear();
        });
    // From a document opened afresh, so the image is not decoded yet, as for
    // the page view at a level it has not shown.
    const double zoomDirect = medianMs(5, [&] {
      auto doc = pdf::Document::open(path);
      doc->loadPage(0, nullptr, false)->renderDirect(region, scale);
    });
    add(group, "zoom end at 8x", zoom, "ms", "MuPDF region, fresh doc", zoomDirect, "");

    // Panning at 16x: half a view at a time along the middle row, each step
    // until its visible tiles are there.
    view.reset();
    view = openView(path);
    view->scrollViewWillBeginZooming();
    view->scrollViewDidEndZooming(16.0f);
    waitUntil([&] { return view->hasVisibleTiles(); });
    QScrollBar* hb = view->horizontalScrollBar();
    QScrollBar* vb = view->verticalScrollBar();
    vb->setValue(vb->maximum() / 2);
    std::vector<QRect> regions;
    const double scale16 = view->tiledPDFView()->pdfScale();
    int steps = 0;
    QElapsedTimer t;
    t.start();
    for (int x = 0; x <= hb->maximum() && steps < 24; x += kView.width() / 2, ++steps) {
      hb->setValue(x);
      waitUntil([&] { return view->hasVisibleTiles(); });
      regions.push_back(view->visibleTileRect().toAlignedRect());
    }
    const double pan = t.nsecsElapsed() / 1e6 / std::max(1, steps);
    t.restart();
    for (const QRect& r : regions) direct->renderDirect(r, scale16);
    const double panDirect = t.nsecsElapsed() / 1e6 / std::max<size_t>(1, regions.size());
    add(group, "pan at 16x, per half-view step", pan, "ms", "MuPDF region direct", panDirect, "");
    view.reset();
    direct.reset();
    pdf::TileCache::shared().clear();
    add(group, "peak memory (open, zoom, pan)", procStatusMb("VmHWM:"), "MB", "", 0, "< 500 MB");
  }
}

// A 200-page set -------------------------------------------------------------------

// Plans of A1 with a few thousand strokes a page.
void writeSet(const QString& path, int pages) {
  QPdfWriter writer(path);
  writer.setResolution(72);
  writer.setPageLayout(QPageLayout(QPageSize(QSizeF(bench::kA1Width, bench::kA1Height), QPageSize::Point, QString(),
                                             QPageSize::ExactMatch),
                                   QPageLayout::Portrait, QMarginsF()));
  QPainter p(&writer);
  for (int k = 0; k < pages; ++k) {
    if (k) writer.newPage();
    p.setPen(QPen(Qt::black, 0.5));
    for (int i = 0; i < 3000; ++i) {
      const double x = 40 + (i * 37 + k * 11) % 1600, y = 40 + (i * 53 + k * 7) % 2300;
      p.drawLine(QLineF(x, y, x + 25, y + (i % 3) * 9));
    }
    p.drawText(QPointF(100, 100), QString("Sheet %1").arg(k + 1));
  }
}

void multiPage(const QString& dir) {
  const int pages = 200;
  const QString path = dir + "/set.pdf";
  writeSet(path, pages);
  std::printf("\n200-page set: %.1f MB (load %.1f)\n", QFile(path).size() / 1e6, loadAverage());
  Screen s = makeScreen(dir + "/set");
  auto* st = s.vc->state();
  const double open = medianMs(
      5, [&] { s.open(path, 1); }, [] { pdf::TileCache::shared().clear(); });
  const double fit = s.page()->fitScale();
  auto direct = [&](int index) {
    auto doc = pdf::Document::open(path);
    auto page = doc->loadPage(index, nullptr, false);
    pdf::Render r = page->renderDirect(QRect(QPoint(0, 0), page->content()->frameSize(fit)), fit);
  };
  const double openDirect = medianMs(5, [&] { direct(0); });
  add("pages", "open page 1 until visible tiles", open, "ms", "MuPDF load + render page", openDirect, "");

  // Page change with its save: a changed object makes the save real.
  std::vector<double> change;
  double rssAfter10 = 0;
  for (int k = 2; k <= pages; ++k) {
    st->setIsPdfDataUpdated(true);
    QElapsedTimer t;
    t.start();
    s.vc->btnNextPage_click();
    s.waitForTiles();
    change.push_back(t.nsecsElapsed() / 1e6);
    if (st->currentPageNo() != k) std::printf("  page %d not reached (at %ld)\n", k, long(st->currentPageNo()));
    if (k == 10) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      rssAfter10 = procStatusMb("VmRSS:");
    }
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  const double rssAfterAll = procStatusMb("VmRSS:");
  std::sort(change.begin(), change.end());
  const double changeDirect = medianMs(9, [&] { direct(pages / 2); });
  add("pages", "page change with save (median)", change[change.size() / 2], "ms", "MuPDF load + render page",
      changeDirect, "");
  add("pages", "memory after all 200 pages", rssAfterAll, "MB", "after 10", rssAfter10, "~1x");
  dropScreen();
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  device::setOrientation(1);
  QVHelper::instance();
  QTemporaryDir dir;
  auto wanted = [&](const char* g) {
    if (argc < 2) return true;
    for (int i = 1; i < argc; ++i)
      if (std::string(argv[i]) == g) return true;
    return false;
  };
  std::printf("%d tile workers, load %.1f at the start\n", pdf::TileRenderer::workerCount(), loadAverage());
  // PZ_BENCH_DIR keeps the drawings written (and the data files) there.
  const QString base = qEnvironmentVariableIsSet("PZ_BENCH_DIR") ? qEnvironmentVariable("PZ_BENCH_DIR") : dir.path();
  if (wanted("scan")) scanned(base);  // first: its peak memory is its own
  if (wanted("objects")) objectsPerPage(base);
  if (wanted("pages")) multiPage(base);

  std::printf("\n%-13s %-44s %10s %-3s %-26s %10s %7s  %s\n", "group", "figure", "value", "", "baseline", "value",
              "ratio", "target");
  for (const Row& r : rows) {
    if (r.baseline > 0)
      std::printf("%-13s %-44s %10.2f %-3s %-26s %10.2f %7.3f  %s\n", r.group.c_str(), r.what.c_str(), r.value,
                  r.unit.c_str(), r.baselineName.c_str(), r.baseline, r.value / r.baseline, r.target.c_str());
    else
      std::printf("%-13s %-44s %10.2f %-3s %-26s %10s %7s  %s\n", r.group.c_str(), r.what.c_str(), r.value,
                  r.unit.c_str(), "", "", "", r.target.c_str());
  }
  std::printf("load at the end %.1f\n", loadAverage());
  QVHelper::setStorageRoot(QString());
  return 0;
}
