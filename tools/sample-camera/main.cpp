// sample-camera: writes pictures for the "camera_source" setting.
//
//   sample-camera FOLDER [--qr TEXT] [--photos N]
//
// FOLDER gets N site photos ("Photo 1.jpg", ...; 3 by default), drawn, and
// with --qr a QR code of TEXT ("QR code.png", after the photos by name); the same arguments always
// give the same pictures.

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <cstdio>

#include "QrImage.h"

namespace {

// A wall with a window and a door, in the light of a room: enough to see
// which photo a camera position shows.
QImage sitePhoto(int n) {
  QRandomGenerator rnd{quint32(n)};
  QImage img(2048, 1536, QImage::Format_RGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient wall(0, 0, 0, 1100);
  wall.setColorAt(0, QColor::fromHsv(int(rnd.bounded(360)), 40, 235));
  wall.setColorAt(1, QColor::fromHsv(int(rnd.bounded(360)), 50, 190));
  p.fillRect(0, 0, 2048, 1100, wall);
  p.fillRect(0, 1100, 2048, 436, QColor(150, 110, 70));
  const int wx = 200 + int(rnd.bounded(700));
  p.fillRect(wx, 250, 600, 450, QColor(170, 210, 245));
  p.setPen(QPen(Qt::white, 24));
  p.drawRect(wx, 250, 600, 450);
  p.drawLine(wx + 300, 250, wx + 300, 700);
  p.fillRect(1500, 400, 320, 700, QColor(110, 80, 50));
  p.setBrush(QColor(230, 200, 60));
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPointF(1770, 760), 18, 18);
  QFont f;
  f.setPixelSize(90);
  p.setFont(f);
  p.setPen(Qt::black);
  p.drawText(QRect(0, 1200, 2048, 200), Qt::AlignCenter, QString("Photo %1").arg(n));
  return img;
}

QImage qrImage(const QString& text) { return qrCodePicture(text, 12); }

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QCommandLineParser cli;
  cli.addPositionalArgument("folder", "where the pictures go");
  cli.addOption({"qr", "a QR code of this text", "text"});
  cli.addOption({"photos", "how many photos", "n", "3"});
  cli.addHelpOption();
  cli.process(app);
  if (cli.positionalArguments().size() != 1) cli.showHelp(2);
  const QDir dir(cli.positionalArguments().first());
  if (!QDir().mkpath(dir.path())) {
    std::fprintf(stderr, "sample-camera: cannot make %s\n", qPrintable(dir.path()));
    return 1;
  }
  bool ok = true;
  const int photos = cli.value("photos").toInt();
  for (int i = 1; i <= photos; ++i)
    ok = sitePhoto(i).save(dir.filePath(QString("Photo %1.jpg").arg(i)), "JPG", 90) && ok;
  if (cli.isSet("qr")) ok = qrImage(cli.value("qr")).save(dir.filePath("QR code.png")) && ok;
  if (!ok) std::fprintf(stderr, "sample-camera: cannot write into %s\n", qPrintable(dir.path()));
  return ok ? 0 : 1;
}
