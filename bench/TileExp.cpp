/*
 * Times the rendering of the 512-pixel tiles that cover a 768 x 1024 view at the centre of a
 * generated, enlarged page. The tiles are rendered once untimed, then timed one after another and
 * over a pool of up to eight threads, with both times printed for each round. With PARONLY set,
 * only the parallel rounds run and their average is printed.
 */
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrent>
#include <cstdio>
#include "HeavyPlan.h"
#include "platform/PdfDocument.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dir;
  QString path = dir.filePath("p.pdf");
  bench::writeHeavyPlan(path);
  const double scale = 1024 / bench::kA1Height * 8;
  const QSize frame(int(bench::kA1Width * scale), int(bench::kA1Height * scale));
  const QRect vis(QPoint((frame.width() - 768) / 2, (frame.height() - 1024) / 2), QSize(768, 1024));
  QList<QRect> tiles;
  // bottom() and right() are inclusive, hence <=. A view with top 3584 and height 1024 ends at
  // 4607, giving rows 7 and 8.
  for (int r = vis.top() / 512; r <= vis.bottom() / 512; ++r)
    for (int c = vis.left() / 512; c <= vis.right() / 512; ++c) tiles.append(QRect(c * 512, r * 512, 512, 512));
  auto doc = pdf::Document::open(path);
  auto content = doc->loadPage(0)->content();
  for (const QRect& r : tiles) content->render(r, scale);
  QThreadPool pool; pool.setMaxThreadCount(8);
  if (getenv("PARONLY")) {
    QElapsedTimer t; t.start();
    // blockingMap returns only when every tile is done, so the timer covers whole rounds.
    for (int k = 0; k < 200; ++k) QtConcurrent::blockingMap(&pool, tiles, [&](const QRect& r) { content->render(r, scale); });
    std::printf("parallel only: %.2f ms per round\n", t.nsecsElapsed() / 1e6 / 200);
    return 0;
  }
  for (int round = 0; round < 5; ++round) {
    QElapsedTimer t; t.start();
    for (const QRect& r : tiles) content->render(r, scale);
    const double seq = t.nsecsElapsed() / 1e6;
    t.start();
    QtConcurrent::blockingMap(&pool, tiles, [&](const QRect& r) { content->render(r, scale); });
    const double par = t.nsecsElapsed() / 1e6;
    std::printf("seq %.2f ms (%.2f per tile), parallel %.2f ms\n", seq, seq / tiles.size(), par);
  }
  return 0;
}
