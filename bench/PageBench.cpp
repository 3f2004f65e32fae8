// Page rendering figures on a heavy A1 floor plan in a 768 x 1024 page view,
// each next to a baseline measured in the same run:
//   zoom end at 8x: the page view's visible tiles, replayed from the display
//     list on the worker pool, vs. MuPDF running the page for that region on
//     one thread (and poppler rendering it);
//   open: the page view made (page, display list, background picture) until
//     every visible tile is there, vs. MuPDF rendering the whole page once at
//     the fit scale;
//   peak memory while panning across the page at 16x.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QApplication>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <map>
#include <string>

#include "HeavyPlan.h"
#include "platform/PdfDocument.h"
#include "context/QVHelper.h"
#include "platform/Device.h"
#include "platform/PdfTiles.h"
#include "workspace/QVPDFScrollView.h"
#include "workspace/QVTiledPDFView.h"

#ifdef PZ_HAVE_POPPLER
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>
#endif

namespace {

const QSize kView(768, 1024);
QString planPath;
std::map<std::string, double> meanMs;

double fitScale() {
  // Portrait: the dimension with the larger difference decides.
  const double W = kView.width(), H = kView.height();
  return std::abs(H - bench::kA1Height) > std::abs(W - bench::kA1Width) ? H / bench::kA1Height
                                                                         : W / bench::kA1Width;
}

// The view's window in the middle of the frame at a scale.
QRect middleWindow(double scale) {
  const QSize frame(int(bench::kA1Width * scale), int(bench::kA1Height * scale));
  return QRect(QPoint((frame.width() - kView.width()) / 2, (frame.height() - kView.height()) / 2), kView);
}

void waitUntil(const std::function<bool()>& done) {
  while (!done()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!done()) QThread::usleep(200);
  }
}

void record(benchmark::State& state, const std::string& name, double totalMs) {
  meanMs[name] = totalMs / double(state.iterations());
}

// Times `body` once an iteration, after the untimed `before`, and records the
// mean under `name`.
template <typename Body, typename Before = void (*)()>
void timeEach(benchmark::State& state, const std::string& name, Body body, Before before = [] {}) {
  double total = 0;
  for (auto _ : state) {
    before();
    QElapsedTimer t;
    t.start();
    body();
    const double ms = t.nsecsElapsed() / 1e6;
    state.SetIterationTime(ms / 1000);
    total += ms;
  }
  record(state, name, total);
}

double peakRssMb() {
  QFile f("/proc/self/status");
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
  return -1;
}

std::unique_ptr<QVPDFScrollView> openView() {
  auto view = QVPDFScrollView::initWithFrame(QRectF(QPointF(0, 0), QSizeF(kView)), planPath, 1);
  view->show();
  waitUntil([&] { return view->hasVisibleTiles(); });
  return view;
}

// The page view zoomed by 8 about the view's centre: from the gesture's end
// until every visible tile is there.
void ZoomEnd8x_Tiles(benchmark::State& state) {
  std::unique_ptr<QVPDFScrollView> view;
  timeEach(
      state, "zoom-tiles",
      [&] {
        view->scrollViewWillBeginZooming();
        view->scrollViewDidEndZooming(8.0f);
        waitUntil([&] { return view->hasVisibleTiles(); });
      },
      [&] {
        view.reset();
        view = openView();
        pdf::TileCache::shared().clear();
      });
}

void ZoomEnd8x_MuPdfDirect(benchmark::State& state) {
  auto page = pdf::Document::open(planPath)->loadPage(0, nullptr, false);
  const double scale = fitScale() * 8;
  const QRect visible = middleWindow(scale);
  timeEach(state, "zoom-mupdf-direct", [&] {
    pdf::Render r = page->renderDirect(visible, scale);
    benchmark::DoNotOptimize(r.image.constBits());
  });
}

#ifdef PZ_HAVE_POPPLER
void ZoomEnd8x_Poppler(benchmark::State& state) {
  std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(planPath.toStdString()));
  std::unique_ptr<poppler::page> page(doc->create_page(0));
  poppler::page_renderer renderer;
  renderer.set_render_hints(poppler::page_renderer::antialiasing | poppler::page_renderer::text_antialiasing);
  const double scale = fitScale() * 8;
  const QRect visible = middleWindow(scale);
  timeEach(state, "zoom-poppler", [&] {
    poppler::image img = renderer.render_page(page.get(), 72 * scale, 72 * scale, visible.x(), visible.y(),
                                              visible.width(), visible.height());
    benchmark::DoNotOptimize(img.const_data());
  });
}
#endif

// The page view from its making to the background picture and every visible
// tile.
void Open_BackgroundAndTiles(benchmark::State& state) {
  std::unique_ptr<QVPDFScrollView> view;
  timeEach(
      state, "open-view", [&] { view = openView(); },
      [&] {
        view.reset();
        pdf::TileCache::shared().clear();
      });
}

void Open_MuPdfWholePage(benchmark::State& state) {
  const double scale = fitScale();
  // Kept to the next iteration: closing is not part of opening.
  std::shared_ptr<pdf::Page> page;
  std::unique_ptr<pdf::Document> doc;
  timeEach(
      state, "open-mupdf-whole",
      [&] {
        doc = pdf::Document::open(planPath);
        page = doc->loadPage(0, nullptr, false);
        pdf::Render r = page->renderDirect(QRect(QPoint(0, 0), page->content()->frameSize(scale)), scale);
        benchmark::DoNotOptimize(r.image.constBits());
      },
      [&] {
        page.reset();
        doc.reset();
      });
}

// The page view at 16x, panned across the whole page half a view at a time.
void Pan16x_PeakMemory(benchmark::State& state) {
  double total = 0;
  for (auto _ : state) {
    auto view = openView();
    pdf::TileCache::shared().clear();
    view->scrollViewWillBeginZooming();
    view->scrollViewDidEndZooming(16.0f);
    QElapsedTimer t;
    t.start();
    QScrollBar* h = view->horizontalScrollBar();
    QScrollBar* v = view->verticalScrollBar();
    for (int y = 0; y <= v->maximum(); y += kView.height() / 2) {
      for (int x = 0; x <= h->maximum(); x += kView.width() / 2) {
        h->setValue(x);
        v->setValue(y);
        waitUntil([&] { return view->hasVisibleTiles(); });
      }
    }
    const double ms = t.nsecsElapsed() / 1e6;
    state.SetIterationTime(ms / 1000);
    total += ms;
  }
  record(state, "pan16-ms", total);
  state.counters["peak_MB"] = peakRssMb();
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  device::setOrientation(1);
  QVHelper::instance();
  QTemporaryDir dir;
  // PZ_BENCH_PLAN keeps the drawn plan at that path.
  planPath = qEnvironmentVariableIsSet("PZ_BENCH_PLAN") ? qEnvironmentVariable("PZ_BENCH_PLAN")
                                                        : dir.filePath("plan-a1.pdf");
  const int segments = bench::writeHeavyPlan(planPath);
  std::printf("Heavy plan: A1 (%.0f x %.0f pt), %d line segments, view %d x %d, fit scale %.4f, %d workers\n",
              bench::kA1Width, bench::kA1Height, segments, kView.width(), kView.height(), fitScale(),
              pdf::TileRenderer::workerCount());

  benchmark::RegisterBenchmark("zoom_end_8x/tiles_from_list", ZoomEnd8x_Tiles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
  benchmark::RegisterBenchmark("zoom_end_8x/mupdf_direct_region", ZoomEnd8x_MuPdfDirect)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
#ifdef PZ_HAVE_POPPLER
  benchmark::RegisterBenchmark("zoom_end_8x/poppler_region", ZoomEnd8x_Poppler)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
#endif
  benchmark::RegisterBenchmark("open/background_and_visible_tiles", Open_BackgroundAndTiles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
  benchmark::RegisterBenchmark("open/mupdf_whole_page_at_fit", Open_MuPdfWholePage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
  benchmark::RegisterBenchmark("pan_16x/across_the_page", Pan16x_PeakMemory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  auto ratio = [](const char* a, const char* b) {
    auto ia = meanMs.find(a), ib = meanMs.find(b);
    return (ia == meanMs.end() || ib == meanMs.end() || ib->second <= 0) ? -1.0 : ia->second / ib->second;
  };
  std::printf("\nFigures (mean ms):\n");
  for (const auto& [name, ms] : meanMs) std::printf("  %-20s %9.2f\n", name.c_str(), ms);
  std::printf("Ratios:\n");
  std::printf("  zoom end 8x, tiles / MuPDF direct region : %.3f (target <= 0.3)\n", ratio("zoom-tiles", "zoom-mupdf-direct"));
#ifdef PZ_HAVE_POPPLER
  std::printf("  zoom end 8x, tiles / poppler region      : %.3f (target <= 0.15)\n", ratio("zoom-tiles", "zoom-poppler"));
#endif
  std::printf("  open, view / MuPDF whole page at fit     : %.3f (target <= 1.5)\n", ratio("open-view", "open-mupdf-whole"));
  std::printf("  peak memory (process high-water mark)    : %.1f MB (target < 400)\n", peakRssMb());
  return 0;
}
