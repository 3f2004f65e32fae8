// Writes sample data for the local company server:
//   sample-plans DIR
// gives DIR/users.txt with the demo user, a few floor plans of company 42
// and a small symbol catalogue. Existing files are left as they are, so the
// drawings keep their dates from run to run.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <cstdio>

namespace {

// Paints floor plans to PDF and catalogue icons to PNG, and writes the user table beside them.
// Room rectangles are held in metres; main lists them per plan and drawPlan turns them into page
// units. Folders come first, then each file behind its own missing test, so deleting one file and
// running again restores just that one.
struct Room {
  QRectF r;  // in metres
  const char* name;
};

// Replaces whatever is at path, so callers test with missing first. Rooms are painted in list
// order; seed only shifts the doors.
void drawPlan(const QString& path, const QString& title, const QList<Room>& rooms, int seed) {
  QPdfWriter pdf(path);
  pdf.setPageSize(QPageSize(QPageSize::A3));
  pdf.setPageOrientation(QPageLayout::Landscape);
  // At 72 dots per inch one unit is one PDF point, which scale, the pen widths and the title box
  // offsets count on.
  pdf.setResolution(72);
  pdf.setTitle(title);
  QPainter p(&pdf);
  const QRectF page(0, 0, pdf.width(), pdf.height());
  const double scale = 30;  // points per metre
  const QPointF origin(60, 60);
  // Metres to page units: a room at 0, 0 of 8 by 6 m becomes 240 by 180 units at 60, 60.
  auto map = [&](const QRectF& m) {
    return QRectF(origin.x() + m.x() * scale, origin.y() + m.y() * scale, m.width() * scale,
                  m.height() * scale);
  };
  p.setRenderHint(QPainter::Antialiasing);
  for (const Room& room : rooms) {
    const QRectF r = map(room.r);
    // The fill also covers half of a wall shared with an earlier neighbour, so the outline has to
    // come after it.
    p.fillRect(r, QColor(245, 245, 240));
    p.setPen(QPen(Qt::black, 4));
    p.drawRect(r);
    p.setPen(QPen(Qt::darkGray, 1));
    p.setFont(QFont("DejaVu Sans", 11));
    const double area = room.r.width() * room.r.height();
    p.drawText(r, Qt::AlignCenter,
               QString("%1\n%2 m²").arg(QString::fromUtf8(room.name)).arg(area, 0, 'f', 1));
    // A door gap in the lower wall.
    p.setPen(QPen(QColor(245, 245, 240), 5));
    // The door starts 0.2 to 0.6 of the way along the wall. With seed 1 and left 60, 61 % 5 is 1,
    // so the fraction is 0.3 and dx is 60 + 240 * 0.3 = 132. A whole-metre x makes left a multiple
    // of 5, so the rooms of one plan share the fraction.
    const double dx = r.left() + r.width() * (0.2 + 0.1 * ((seed + int(r.left())) % 5));
    p.drawLine(QPointF(dx, r.bottom()), QPointF(dx + 0.9 * scale, r.bottom()));
  }
  p.setPen(QPen(Qt::black, 1));
  p.setFont(QFont("DejaVu Sans", 18, QFont::Bold));
  // Leaves 40 units free on the right and 30 below, where the scale note has its baseline 14 under
  // the box.
  const QRectF titleBox(page.right() - 360, page.bottom() - 90, 320, 60);
  p.drawRect(titleBox);
  p.drawText(titleBox.adjusted(10, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, title);
  p.setFont(QFont("DejaVu Sans", 9));
  p.drawText(QPointF(titleBox.left(), titleBox.bottom() + 14), "Scale 1:100 (A3)");
  p.end();
}

void drawIcon(const QString& path, QColor color, const QString& letter) {
  QImage img(64, 64, QImage::Format_ARGB32);
  // A new QImage holds undefined pixels, so the corners around the disc must be cleared.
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
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: sample-plans DIR\n");
    return 2;
  }
  const QString dir = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
  const QString company = dir + "/42";
  QDir().mkpath(company + "/Office");
  QDir().mkpath(company + "/Warehouse");
  QDir().mkpath(company + "/symbols/Safety");
  QDir().mkpath(company + "/symbols/Electrical");

  const QString users = dir + "/users.txt";
  if (missing(users)) {
    QFile f(users);
    if (!f.open(QIODevice::WriteOnly)) return 1;
    f.write("# user\tpassword\tUserID\tCompanyID\tapplication\n"
            "demo\tdemo1234\t1001\t42\tPelko Zezare\n");
  }

  // Rooms abut so that neighbours share a wall line: Reception spans x 0 to 8 and Meeting room
  // starts at 8.
  const QString f1 = company + "/Office/Floor 1.pdf";
  if (missing(f1))
    drawPlan(f1, "Office - Floor 1",
             {{{0, 0, 8, 6}, "Reception"}, {{8, 0, 6, 6}, "Meeting room"},
              {{14, 0, 5, 6}, "Kitchen"}, {{0, 6, 10, 7}, "Open office"},
              {{10, 6, 9, 7}, "Archive"}},
             1);
  const QString f2 = company + "/Office/Floor 2.pdf";
  if (missing(f2))
    drawPlan(f2, "Office - Floor 2",
             {{{0, 0, 6, 5}, "Office 201"}, {{6, 0, 6, 5}, "Office 202"},
              {{12, 0, 7, 5}, "Conference"}, {{0, 5, 19, 3}, "Corridor"},
              {{0, 8, 9, 5}, "Server room"}, {{9, 8, 10, 5}, "Storage"}},
             2);
  const QString w = company + "/Warehouse/Ground floor.pdf";
  if (missing(w))
    drawPlan(w, "Warehouse - Ground floor",
             {{{0, 0, 20, 9}, "Hall"}, {{20, 0, 6, 4}, "Office"},
              {{20, 4, 6, 5}, "Loading bay"}},
             3);

  struct Icon {
    const char* path;
    QColor color;
    const char* letter;
  };
  for (const Icon& i : {Icon{"Safety/Fire extinguisher.png", QColor(200, 30, 30), "F"},
                        Icon{"Safety/First aid.png", QColor(30, 150, 60), "+"},
                        Icon{"Electrical/Socket.png", QColor(40, 80, 200), "S"},
                        Icon{"Electrical/Light.png", QColor(220, 170, 20), "L"}}) {
    // The first part of i.path must be one of the symbols folders made above, as saving an image
    // creates none.
    const QString path = company + "/symbols/" + i.path;
    if (missing(path)) drawIcon(path, i.color, i.letter);
  }
  std::printf("%s\n", dir.toLocal8Bit().constData());
  return 0;
}
