// Reading and drawing a rooms file: 2,000 and 4,000 rooms, each with 10
// outlines of 20 points, from the file's bytes to the rooms areas on a
// canvas. Reading must stay linear in the file's size.
//
// With one line per element (no indentation) a point takes three lines, so
// 2,000 such rooms make some 70 MB of UTF-16, more than the 64 MB the
// application reads; the benchmark reads the bytes with that limit lifted.

#include <QApplication>

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <map>

#include "Collector.h"
#include "context/QVFolderInfo.h"
#include "context/QVHelper.h"
#include "workspace/QVPdfContainerState.h"
#include "document/QVObjectsContext.h"
#include "document/QVShapeLayer.h"
#include "platform/Layer.h"
#include "workspace/QVPdfObjectsView.h"
#include "workspace/rooms/QVRoomsOverlay.h"
#include "workspace/rooms/QVXmlReader.h"

namespace {

// Created in setUp and deleted at the end of main, so the directory outlives all benchmark runs
// that ask drawingFor for a path in it.
QTemporaryDir* dir = nullptr;
// The generated files by number of rooms, filled once in setUp so that building them is never part
// of a measured time.
std::map<int, QByteArray> fileBytes;

// Gives the overlay a separate drawing path for each room count. No PDF is written there; only the
// name is made.
QString drawingFor(int rooms) { return dir->filePath(QString("Plan%1.pdf").arg(rooms)); }

// The FI2xml file of n rooms in UTF-16 with CR LF line ends.
QByteArray roomsFile(int n) {
  QString t;
  // Only a starting capacity, in UTF-16 units; the string grows beyond it as needed.
  t.reserve(n * 6400);
  t += "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<BYGGNADSVERKET>\r\n<UTRYMMEN>\r\n";
  // One class for each of the ten outlines, so the list must stay as long as the outline loop. The
  // two areas use the first two entries.
  const char* classes[] = {"NTA", "BTA", "LOA", "BOA", "BIA", "NTA", "BTA", "LOA", "BOA", "BIA"};
  for (int r = 0; r < n; ++r) {
    // Rooms stand 50 to a row, 4000 units apart. Room 123 gets x0 = 23 * 4000 = 92000 and, by
    // whole division, y0 = 2 * 4000 = 8000.
    const double x0 = (r % 50) * 4000.0, y0 = (r / 50) * 4000.0;
    // The id is unique, but the description repeats after 40 rooms: rooms 3 and 43 are both "Room
    // 3".
    t += "<UTRYMME>\r\n<fib:FI2UTRYMME>\r\n<fib:FI2UtrymmesID>" + QString::number(r) +
         "</fib:FI2UtrymmesID>\r\n<fib:FI2UtrymmeBeskrivning_utrymme>Room " + QString::number(r % 40) +
         "</fib:FI2UtrymmeBeskrivning_utrymme>\r\n</fib:FI2UTRYMME>\r\n<AREOR>\r\n";
    for (int a = 0; a < 2; ++a)
      t += QString("<AREA>\r\n<fib:Fi2Area>%1.5</fib:Fi2Area>\r\n<fib:FI2AreaEnhet>m2"
                   "</fib:FI2AreaEnhet>\r\n<fib:FI2Areaklass>%2</fib:FI2Areaklass>\r\n</AREA>\r\n")
               .arg(10 + a)
               .arg(classes[a]);
    t += "      </AREOR>\r\n<FORMER>\r\n";
    // The ten outlines of a room share the same points and differ just in class, which gives 200
    // points a room.
    for (int f = 0; f < 10; ++f) {
      t += QString("<FORM>\r\n<fib:FI2FORM>\r\n<fib:FI2FormVarde>%1</fib:FI2FormVarde>\r\n"
                   "          </fib:FI2FORM>\r\n<ifc:points>\r\n")
               .arg(classes[f]);
      for (int p = 0; p < 20; ++p) {
        // Steps of 18 degrees round a circle of radius 1500 in the middle of the room's cell.
        // Point 5 is at 90 degrees, at (x0 + 2000, y0 + 3500). The circle spans 500 to 3500 of the
        // 4000 units, so neighbouring rooms never touch.
        const double a = p * 2 * M_PI / 20;
        t += QString("<ifc:CartesianPoint>\r\n<ifc:coordinates>%1 %2</ifc:coordinates>\r\n"
                     "            </ifc:CartesianPoint>\r\n")
                 .arg(x0 + 2000 + 1500 * std::cos(a), 0, 'f', 1)
                 .arg(y0 + 2000 + 1500 * std::sin(a), 0, 'f', 1);
      }
      t += "          </ifc:points>\r\n</FORM>\r\n";
    }
    t += "      </FORMER>\r\n</UTRYMME>\r\n";
  }
  t += "</UTRYMMEN>\r\n</BYGGNADSVERKET>\r\n";
  // The little-endian byte order mark. The text after it is copied in the machine's own order, so
  // the two agree on a little-endian machine. Each UTF-16 unit takes two bytes, hence size() * 2.
  QByteArray out("\xFF\xFE", 2);
  out.append(reinterpret_cast<const char*>(t.utf16()), t.size() * 2);
  return out;
}


// Must run before the benchmarks: it creates the directory, a fresh drawing state and the file
// bytes they all read.
void setUp() {
  dir = new QTemporaryDir;
  QVHelper::setStorageRoot(dir->path());
  QVHelper::releaseInstance();
  QVPdfContainerState::setInstance(std::make_shared<QVPdfContainerState>());
  QVPdfContainerState::instance()->setUserDrawingScale(27.2727);
  for (int n : {2000, 4000}) fileBytes[n] = roomsFile(n);
}

// The reader alone.
void BM_Read(benchmark::State& state) {
  // range(0) is the number given with Arg below, and it must be one of the counts setUp generated,
  // or the map would yield empty bytes.
  const QByteArray& bytes = fileBytes[int(state.range(0))];
  for (auto _ : state) {
    QVPolygonGroups rooms = QVXmlReader::readXmlInfoFromData(bytes, bytes.size());
    // A reader that stopped early would look fast, so a run counts only if every room came back as
    // a group.
    if (rooms.groups.size() != size_t(state.range(0))) {
      std::fprintf(stderr, "%zu rooms of %lld, %lld bytes\n", rooms.groups.size(), (long long)state.range(0),
                   (long long)fileBytes[int(state.range(0))].size());
      state.SkipWithError("rooms missing");
    }
    benchmark::DoNotOptimize(rooms);
  }
}
// Four repetitions of two iterations each; the collector keeps the fastest repetition. UseRealTime
// adds "/real_time" to the name that main looks up.
BENCHMARK(BM_Read)->Arg(2000)->Arg(4000)->Iterations(2)->Repetitions(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole load: read, names, conversion and the rooms areas on a canvas.
void BM_ReadAndDraw(benchmark::State& state) {
  const int n = int(state.range(0));
  const QByteArray& bytes = fileBytes[n];
  for (auto _ : state) {
    // The clock stands still while the empty canvas and the overlay are built, so the time covers
    // reading the bytes and adding the areas.
    state.PauseTiming();
    auto canvas = std::make_unique<QVPdfObjectsView>(QRectF(0, 0, 768, 543));
    canvas->initializeOthers();
    QVRoomsOverlay overlay([&] { return canvas.get(); }, [n] { return drawingFor(n); });
    state.ResumeTiming();
    overlay.addPolygons(QVXmlReader::readXmlInfoFromData(bytes, bytes.size()));
    state.PauseTiming();
    // Each room must have left at least one layer. More are allowed, as the canvas may hold
    // others.
    if (canvas->layer()->sublayers().size() < size_t(n)) state.SkipWithError("areas missing");
    // Freeing thousands of layers is kept out of the time as well.
    canvas.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ReadAndDraw)->Arg(2000)->Arg(4000)->Iterations(2)->Repetitions(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Takes Google Benchmark's own flags out of the command line before anything is run.
  benchmark::Initialize(&argc, argv);
  setUp();
  bench::Collector reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The names are the collector's, without the iterations and repeats parts. A benchmark left out
  // by a filter has no entry, so the lookup gives 0.
  const double r2 = reporter.ms["BM_Read/2000/real_time"], r4 = reporter.ms["BM_Read/4000/real_time"];
  const double d2 = reporter.ms["BM_ReadAndDraw/2000/real_time"], d4 = reporter.ms["BM_ReadAndDraw/4000/real_time"];
  std::printf("\nfastest of 4 repetitions\nrooms file of 2,000 rooms (%.1f MB): read %.1f ms, read and drawn %.1f ms (target < 1000 ms)\n",
              double(fileBytes[2000].size()) / 1e6, r2, d2);
  std::printf("rooms file of 4,000 rooms (%.1f MB): read %.1f ms, read and drawn %.1f ms\n",
              double(fileBytes[4000].size()) / 1e6, r4, d4);
  // Twice the rooms should take about twice the time: 400 ms and 840 ms give 2.10, within the
  // target. A missing 2,000-room figure prints 0 instead of dividing by zero.
  std::printf("4,000 / 2,000: read %.2f, read and drawn %.2f (target <= 2.2)\n", r2 > 0 ? r4 / r2 : 0.0,
              d2 > 0 ? d4 / d2 : 0.0);
  // Deleting the object removes the temporary directory from disk, so it comes after the last use
  // of its paths.
  delete dir;
  return 0;
}
