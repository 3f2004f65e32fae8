// Autosave and page load of a drawing's data file: a page of 2,000 mixed
// objects in a 20-page file (the other pages hold 100 objects each), next to
// the bare property-list serialization of the same dictionary.

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

#include "Collector.h"
#include "ObjectsPage.h"
#include "context/QVFolderInfo.h"
#include "context/QVHelper.h"
#include "workspace/QVPdfContainerState.h"
#include "context/QVSettings.h"
#include "document/QVObjectsContext.h"
#include "document/QVPdfDataFile.h"
#include "document/QVPlistPdfLayers.h"
#include "document/QVSubSymbolsLayer.h"
#include "platform/Files.h"
#include "platform/Plist.h"
#include "workspace/QVHelperDrawingFiles.h"
#include "workspace/QVHelperDrawingSettings.h"

namespace {

struct World {
  QTemporaryDir dir;
  std::shared_ptr<Layer> canvas;
  std::shared_ptr<QVSubSymbolsLayer> overlay;
  QString local;
  QVariantMap root;  // the file as saved
};
World* world = nullptr;

// A page of n objects: half shapes, the rest cameras, texts and symbols, on
// a grid.
QVariantMap pageRecord(int n, int page) {
  return bench::objectsPageAt(
      n, page, pdfdata::generalInfo(1, 1, 10, "Pelko"),
      [](int i) { return QPointF(float(i % 500), float(i / 500 * 10)); },
      [](int i) { return QPointF(i % 700, i / 700 * 12); });
}

void setUp() {
  world = new World;
  QVHelper::setStorageRoot(world->dir.path());
  QVHelper::releaseInstance();
  QVHelper* h = QVHelper::instance();
  h->readLoginInfo(QVariantMap{{"LoginInfo", QVariantMap{{"LoggedIn", true}, {"Application", "Sorel"},
                                                          {"UserID", "bench"}}}});
  h->currentfolderInfo()->setCurrentPdfNameWithOutPathAndExtension("Plan");
  QVPdfContainerState::setInstance(std::make_shared<QVPdfContainerState>());
  QVPdfContainerState::instance()->setCurrentPageNo(1);
  world->canvas = std::make_shared<Layer>();
  QVObjectsContext& objects = QVPdfContainerState::instance()->objects();
  world->overlay = QVSubSymbolsLayer::initWithSubSymbols(objects);
  world->canvas->addSublayer(world->overlay);
  objects.setCanvasLayer(world->canvas.get());
  objects.setFiles(QVHelperDrawingFiles::shared());
  objects.setSubSymbolsLayer(world->overlay.get());

  QVariantMap pages;
  for (int p = 1; p <= 20; ++p) pages.insert(QString::number(p), pageRecord(p == 1 ? 2000 : 100, p));
  world->local = QVPlistPdfLayers::getLocalPdfPlistWithFullPath(QVPdfContainerState::instance()->objects());
  plist::writeXmlFile(world->local, QVariantMap{{"3.1", QVariantMap{{"Pages", pages}}}});
  QVPlistPdfLayers::loadDataFromWhere(QVPdfContainerState::instance()->objects(), LOAD_DATA_FROM_DEVICE);
  QVPlistPdfLayers::writeCurrentPdfObjectsInfoToPlist(QVPdfContainerState::instance()->objects());
  world->root = *pdfdata::readRoot(world->local);
}

// The main thread's share of the save: the page record, the merge and the
// hand-over to the writer thread. The write of the previous save is done
// first (outside the timing), as the two-second autosave finds it.
void BM_Save(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    if (!pdfdata::flush()) state.SkipWithError("write failed");
    state.ResumeTiming();
    if (!QVPlistPdfLayers::writeCurrentPdfObjectsInfoToPlist(QVPdfContainerState::instance()->objects()))
      state.SkipWithError("save failed");
  }
  pdfdata::flush();
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond)->UseRealTime();

// The save until the file is on disk: the same, then the writer's XML,
// write, fsync and rename.
void BM_SaveOnDisk(benchmark::State& state) {
  for (auto _ : state) {
    if (!QVPlistPdfLayers::writeCurrentPdfObjectsInfoToPlist(QVPdfContainerState::instance()->objects()) ||
        !pdfdata::flush())
      state.SkipWithError("write failed");
  }
}
BENCHMARK(BM_SaveOnDisk)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareSerialization(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(plist::toXmlWithLibplist(world->root));
}
BENCHMARK(BM_BareSerialization)->Unit(benchmark::kMillisecond);

// The writer the save uses.
void BM_Serialization(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(plist::toXml(world->root));
}
BENCHMARK(BM_Serialization)->Unit(benchmark::kMillisecond);

void BM_PageRecordOnly(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(
        QVPlistPdfLayers::getCurrentPageRecord(QVPdfContainerState::instance()->objects()));
}
BENCHMARK(BM_PageRecordOnly)->Unit(benchmark::kMillisecond);

// The page record when every object changed since the last one (each moved
// a little), so none of the kept records can be used.
void BM_PageRecordAllChanged(benchmark::State& state) {
  double step = 0.5;
  for (auto _ : state) {
    state.PauseTiming();
    for (const auto& l : world->canvas->sublayers())
      if (QVPlistPdfLayers::isPelkoLayer(l.get())) l->setPosition(l->position() + QPointF(step, 0));
    step = -step;
    state.ResumeTiming();
    benchmark::DoNotOptimize(
        QVPlistPdfLayers::getCurrentPageRecord(QVPdfContainerState::instance()->objects()));
  }
}
BENCHMARK(BM_PageRecordAllChanged)->Unit(benchmark::kMillisecond);

// The page load after this device saved the file (the file is as it left it).
void BM_Load(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    QVPlistPdfLayers::removeAllCurrentDrawingObjects(QVPdfContainerState::instance()->objects());
    state.ResumeTiming();
    QVPlistPdfLayers::loadDataFromWhere(QVPdfContainerState::instance()->objects(), LOAD_DATA_FROM_DEVICE);
  }
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

// The same load from a file this process has not seen (parsed in full).
void BM_LoadFirstTime(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    QVPlistPdfLayers::removeAllCurrentDrawingObjects(QVPdfContainerState::instance()->objects());
    pdfdata::forgetCachedFiles();
    state.ResumeTiming();
    QVPlistPdfLayers::loadDataFromWhere(QVPdfContainerState::instance()->objects(), LOAD_DATA_FROM_DEVICE);
  }
}
BENCHMARK(BM_LoadFirstTime)->Unit(benchmark::kMillisecond);

// Reading the file's bytes into the tree alone (what the first load adds).
void BM_ParseFile(benchmark::State& state) {
  const QByteArray bytes = files::readAll(world->local).value_or(QByteArray());
  for (auto _ : state) {
    auto tree = plist::dictFromData(bytes);
    if (!tree) state.SkipWithError("unreadable");
    benchmark::DoNotOptimize(tree);
    state.PauseTiming();
    tree.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ParseFile)->Unit(benchmark::kMillisecond);

// Collects the mean real time of each benchmark for the summary.

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  setUp();
  bench::Collector reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double save = reporter.ms["BM_Save/real_time"], onDisk = reporter.ms["BM_SaveOnDisk/real_time"];
  const double bare = reporter.ms["BM_BareSerialization"];
  const double load = reporter.ms["BM_Load"], first = reporter.ms["BM_LoadFirstTime"];
  std::printf("\nsave on the main thread %.2f ms (target < 15 ms), bare serialization %.2f ms, ratio %.2f "
              "(target <= 2)\n",
              save, bare, bare > 0 ? save / bare : 0.0);
  std::printf("save until on disk %.2f ms (main thread, then the writer thread's XML, write, fsync, rename and read-back)\n",
              onDisk);
  std::printf("our XML writer %.2f ms, page record %.2f ms (%.2f ms when every object changed)\n",
              reporter.ms["BM_Serialization"], reporter.ms["BM_PageRecordOnly"],
              reporter.ms["BM_PageRecordAllChanged"]);
  std::printf("file %.1f MB\n", double(files::readAll(world->local).value_or(QByteArray()).size()) / 1e6);
  std::printf("load %.2f ms, first load %.2f ms (target < 50 ms)\n", load, first);
  QVPdfContainerState::instance()->objects().setCanvasLayer(nullptr);
  QVPdfContainerState::instance()->objects().setSubSymbolsLayer(nullptr);
  world->canvas.reset();
  QVHelper::releaseInstance();
  return 0;
}
