// Writes the sample company for the local company server:
//   sample-company DIR
// gives DIR/users.txt with the demo user and company 42's small symbol
// catalogue (its drawings come from sample-drawings). Existing files are
// left as they are.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>

namespace {

// Fills a data folder with a user table and a catalogue of round, marked icons, adding only what
// is not there yet. main makes the folders first, since neither QFile nor QImage creates them,
// then tests each target with missing before writing it. drawIcon paints in memory and saves as
// PNG; its text needs the QGuiApplication to exist.
void drawIcon(const QString& path, QColor color, const QString& letter) {
  QImage img(64, 64, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(color);
  p.setPen(QPen(Qt::black, 2));
  p.drawEllipse(QRectF(4, 4, 56, 56));
  p.setPen(Qt::white);
  p.setFont(QFont("DejaVu Sans", 26, QFont::Bold));
  p.drawText(QRectF(0, 0, 64, 64), Qt::AlignCenter, letter);
  p.end();
  img.save(path, "PNG");
}

bool missing(const QString& path) { return !QFileInfo::exists(path); }

}  // namespace

int main(int argc, char** argv) {
  // Set before the QGuiApplication is built, as that is when Qt picks its platform plugin; an
  // unset or empty value becomes offscreen, so no display is needed.
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QGuiApplication app(argc, argv);
  // Qt has already removed the options it knows from argc, so this counts what is left.
  if (argc != 2) {
    std::fprintf(stderr, "usage: sample-company DIR\n");
    return 2;
  }
  const QString dir = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
  // The folder name equals the CompanyID in the demo row below.
  const QString company = dir + "/42";
  QDir().mkpath(company + "/symbols/Safety");
  QDir().mkpath(company + "/symbols/Electrical");

  const QString users = dir + "/users.txt";
  if (missing(users)) {
    QFile f(users);
    if (!f.open(QIODevice::WriteOnly)) return 1;
    f.write("# user\tpassword\tUserID\tCompanyID\tapplication\n"
            "demo\tdemo1234\t1001\t42\tPelko Zezare\n");
  }

  struct Icon {
    const char* path;
    QColor color;
    const char* letter;
  };
  for (const Icon& i : {Icon{"Safety/Fire extinguisher.png", QColor(200, 30, 30), "F"},
                        Icon{"Safety/First aid.png", QColor(30, 150, 60), "+"},
                        Icon{"Electrical/Socket.png", QColor(40, 80, 200), "S"},
                        Icon{"Electrical/Light.png", QColor(220, 170, 20), "L"}}) {
    const QString path = company + "/symbols/" + i.path;
    if (missing(path)) drawIcon(path, i.color, i.letter);
  }
  std::printf("%s\n", dir.toLocal8Bit().constData());
  return 0;
}
