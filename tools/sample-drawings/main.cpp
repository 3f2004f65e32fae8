// sample-drawings: writes a floor plan as a vector PDF.
//
//   sample-drawings OUT.pdf [--title TEXT] [--size a4|a3|a2|a1] [--landscape]
//                   [--pages N] [--seed N] [--rooms OUT.xml]
//                   [--rooms-scale MM] [--rooms-fit-width POINTS]
//
// The plan is a grid of rooms split by inner walls, each with a door and a
// name; the same arguments always give the same drawing.
//
// --rooms also writes the rooms of the first page as a rooms file (FI2xml
// words, UTF-16 with CR LF line ends, NTA and BTA outlines in millimetres).
// Its millimetres are made to lie on the drawn walls where the page is shown
// POINTS wide (the tablet's 768 by default) at MM millimetres per point of
// that view (27.2727, the application's default scale for A4 and A3
// landscape pages); elsewhere the rooms are moved into place with Adjust
// polygons.

#include <QCommandLineParser>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const char* const kRoomNames[] = {"Office",  "Kitchen", "Storage", "Meeting",   "Corridor",
                                  "WC",      "Archive", "Lobby",   "Workshop",  "Server room",
                                  "Laundry", "Garage",  "Studio",  "Reception", "Plant room"};

void drawDoor(QPainter& p, QPointF hinge, double width, double angleDeg) {
  // Leaf and swing arc, opening into the room.
  p.save();
  p.translate(hinge);
  p.rotate(angleDeg);
  QPen leaf(Qt::black, 1.2);
  p.setPen(leaf);
  p.drawLine(QPointF(0, 0), QPointF(0, -width));
  QPen arc(Qt::black, 0.5, Qt::DashLine);
  p.setPen(arc);
  QPainterPath swing;
  swing.moveTo(0, -width);
  swing.arcTo(QRectF(-width, -width, 2 * width, 2 * width), 90, -90);
  p.drawPath(swing);
  p.restore();
}

struct Room {
  QRectF rect;  // in page points, y downwards
  QString number, name;
  double m2 = 0;
};

// The room outlines in the millimetres of the rooms file: the application
// draws a file point (x, y) at (x / s, (H - y) / s) on its canvas of page
// points × fit (H its height), so the file holds the inverse.
void writeRooms(const QString& path, const std::vector<Room>& rooms, QSizeF page, double scale, double fitWidth) {
  const double fit = fitWidth / page.width();
  const double h = page.height() * fit;
  auto mm = [&](QPointF p) {
    const double x = p.x() * fit * scale, y = h - p.y() * fit * scale;
    return QString::number(x, 'f', 1) + " " + QString::number(y, 'f', 1);
  };
  QString t = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<fib:FI2xml xmlns:fib=\"urn:fi2xml\" "
              "xmlns:ifc=\"urn:ifc\">\n<BYGGNADSVERKET>\n  <UTRYMMEN>\n";
  for (const Room& r : rooms) {
    t += "    <UTRYMME>\n      <fib:FI2UTRYMME>\n";
    t += "        <fib:FI2UtrymmesID>" + r.number + "</fib:FI2UtrymmesID>\n";
    t += "        <fib:FI2UtrymmeBeskrivning_utrymme>" + r.name + "</fib:FI2UtrymmeBeskrivning_utrymme>\n";
    t += "      </fib:FI2UTRYMME>\n      <AREOR>\n";
    for (const char* klass : {"NTA", "BTA"})
      t += "        <AREA>\n          <fib:Fi2Area>" + QString::number(klass[0] == 'N' ? r.m2 : r.m2 * 1.08, 'f', 2) +
           "</fib:Fi2Area>\n          <fib:FI2AreaEnhet>m2</fib:FI2AreaEnhet>\n          <fib:FI2Areaklass>" +
           klass + "</fib:FI2Areaklass>\n        </AREA>\n";
    t += "      </AREOR>\n      <FORMER>\n";
    for (const char* klass : {"NTA", "BTA"}) {
      // The net area lies a little inside the walls.
      const double in = klass[0] == 'N' ? 4.0 : 0.0;
      const QRectF q = r.rect.adjusted(in, in, -in, -in);
      t += QString("        <FORM>\n          <fib:FI2FORM>\n            <fib:FI2FormVarde>") + klass +
           "</fib:FI2FormVarde>\n          </fib:FI2FORM>\n          <ifc:points>\n";
      for (QPointF c : {q.topLeft(), q.topRight(), q.bottomRight(), q.bottomLeft()})
        t += "            <ifc:CartesianPoint>\n              <ifc:coordinates>" + mm(c) +
             "</ifc:coordinates>\n            </ifc:CartesianPoint>\n";
      t += "          </ifc:points>\n        </FORM>\n";
    }
    t += "      </FORMER>\n    </UTRYMME>\n";
  }
  t += "  </UTRYMMEN>\n</BYGGNADSVERKET>\n</fib:FI2xml>\n";
  t.replace("\n", "\r\n");
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    std::exit(1);
  }
  QByteArray bytes("\xFF\xFE", 2);
  for (QChar c : t) {
    bytes.append(char(c.unicode() & 0xFF));
    bytes.append(char(c.unicode() >> 8));
  }
  f.write(bytes);
}

void drawPlan(QPainter& p, const QRectF& page, const QString& title, int pageNo, quint32 seed,
              std::vector<Room>* rooms) {
  QRandomGenerator rng(seed + quint32(pageNo) * 7919u);
  const double margin = std::min(page.width(), page.height()) * 0.08;
  const QRectF frame = page.adjusted(margin, margin * 1.6, -margin, -margin);
  const int cols = 2 + int(rng.bounded(3));
  const int rows = 2 + int(rng.bounded(2));

  // Column and row splits with some variety.
  std::vector<double> xs{frame.left()}, ys{frame.top()};
  for (int i = 1; i < cols; ++i)
    xs.push_back(frame.left() + frame.width() * (i + (rng.generateDouble() - 0.5) * 0.4) / cols);
  xs.push_back(frame.right());
  for (int i = 1; i < rows; ++i)
    ys.push_back(frame.top() + frame.height() * (i + (rng.generateDouble() - 0.5) * 0.4) / rows);
  ys.push_back(frame.bottom());

  const double unit = std::min(frame.width(), frame.height());
  const double outer = unit * 0.012, inner = unit * 0.006, door = unit * 0.06;

  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(Qt::black, outer, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  p.drawRect(frame);
  p.setPen(QPen(Qt::black, inner, Qt::SolidLine, Qt::FlatCap));
  for (int i = 1; i < cols; ++i) p.drawLine(QPointF(xs[i], frame.top()), QPointF(xs[i], frame.bottom()));
  for (int j = 1; j < rows; ++j) p.drawLine(QPointF(frame.left(), ys[j]), QPointF(frame.right(), ys[j]));

  QFont nameFont("Sans");
  nameFont.setPointSizeF(std::max(6.0, unit * 0.025));
  QFont areaFont = nameFont;
  areaFont.setPointSizeF(nameFont.pointSizeF() * 0.7);
  int n = 0;
  for (int j = 0; j < rows; ++j) {
    for (int i = 0; i < cols; ++i, ++n) {
      const QRectF room(QPointF(xs[i], ys[j]), QPointF(xs[i + 1], ys[j + 1]));
      // Doors in the wall below the room and in the wall to its right; the
      // wall is cleared first so the opening shows.
      if (j + 1 < rows) {
        const double dx = room.left() + room.width() * 0.2;
        p.setPen(QPen(Qt::white, inner * 1.6, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(dx, room.bottom()), QPointF(dx + door, room.bottom()));
        drawDoor(p, QPointF(dx, room.bottom()), door, 0);
      }
      if (i + 1 < cols && rng.bounded(2) == 0) {
        const double dy = room.top() + room.height() * 0.3;
        p.setPen(QPen(Qt::white, inner * 1.6, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(room.right(), dy), QPointF(room.right(), dy + door));
        drawDoor(p, QPointF(room.right(), dy + door), door, -90);
      }
      p.setPen(Qt::black);
      p.setFont(nameFont);
      const QString base = QString::fromLatin1(kRoomNames[(n + int(seed)) % 15]);
      const QString number = QString::number(100 * pageNo + n + 1);
      const QString name = base + " " + number;
      p.drawText(room, Qt::AlignCenter, name);
      p.setFont(areaFont);
      // Nominal area at 1:100 on the page (1 pt = 0.3528 mm).
      const double m2 = room.width() * room.height() * 0.3528 * 0.3528 / 100.0;
      if (rooms) rooms->push_back(Room{room, number, base, m2});
      p.drawText(room.adjusted(0, nameFont.pointSizeF() * 2.2, 0, 0), Qt::AlignCenter,
                 QString::number(m2, 'f', 1) + " m²");
    }
  }

  QFont titleFont("Sans");
  titleFont.setPointSizeF(std::max(8.0, unit * 0.035));
  titleFont.setBold(true);
  p.setFont(titleFont);
  p.drawText(QRectF(page.left() + margin, page.top() + margin * 0.4, page.width() - 2 * margin, margin),
             Qt::AlignLeft | Qt::AlignVCenter, title + (pageNo > 1 ? " – " + QString::number(pageNo) : ""));
}

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QCommandLineParser cli;
  cli.setApplicationDescription("Writes a simple floor plan as a vector PDF.");
  cli.addHelpOption();
  cli.addPositionalArgument("output", "PDF file to write");
  QCommandLineOption titleOpt("title", "Title on the drawing.", "text", "Floor plan");
  QCommandLineOption sizeOpt("size", "Paper size: a4, a3, a2 or a1.", "size", "a4");
  QCommandLineOption landscapeOpt("landscape", "Landscape orientation.");
  QCommandLineOption pagesOpt("pages", "Number of pages.", "n", "1");
  QCommandLineOption seedOpt("seed", "Layout variant.", "n", "1");
  QCommandLineOption roomsOpt("rooms", "Also write the first page's rooms file.", "file");
  QCommandLineOption roomsScaleOpt("rooms-scale", "Millimetres per point of the view the rooms fit.", "mm",
                                   "27.2727");
  QCommandLineOption roomsFitOpt("rooms-fit-width", "Width in points of the view the rooms fit.", "points", "768");
  cli.addOptions({titleOpt, sizeOpt, landscapeOpt, pagesOpt, seedOpt, roomsOpt, roomsScaleOpt, roomsFitOpt});
  cli.process(app);
  if (cli.positionalArguments().size() != 1) cli.showHelp(2);

  const QString size = cli.value(sizeOpt).toLower();
  QPageSize::PageSizeId id = QPageSize::A4;
  if (size == "a3") id = QPageSize::A3;
  else if (size == "a2") id = QPageSize::A2;
  else if (size == "a1") id = QPageSize::A1;
  else if (size != "a4") {
    std::fprintf(stderr, "unknown size: %s\n", qPrintable(size));
    return 2;
  }
  const int pages = std::clamp(cli.value(pagesOpt).toInt(), 1, 50);
  const quint32 seed = cli.value(seedOpt).toUInt();

  QPdfWriter writer(cli.positionalArguments().first());
  writer.setCreator("sample-drawings");
  writer.setTitle(cli.value(titleOpt));
  writer.setResolution(72);  // one device unit per PDF point
  writer.setPageSize(QPageSize(id));
  writer.setPageOrientation(cli.isSet(landscapeOpt) ? QPageLayout::Landscape : QPageLayout::Portrait);
  writer.setPageMargins(QMarginsF(0, 0, 0, 0));
  QPainter p;
  if (!p.begin(&writer)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(cli.positionalArguments().first()));
    return 1;
  }
  std::vector<Room> rooms;
  QSizeF firstPage;
  for (int i = 1; i <= pages; ++i) {
    if (i > 1) writer.newPage();
    const QRectF page(QPointF(0, 0), QSizeF(writer.width(), writer.height()));
    if (i == 1) firstPage = page.size();
    drawPlan(p, page, cli.value(titleOpt), i, seed, i == 1 ? &rooms : nullptr);
  }
  p.end();
  if (cli.isSet(roomsOpt)) {
    const double scale = cli.value(roomsScaleOpt).toDouble(), fitWidth = cli.value(roomsFitOpt).toDouble();
    if (!(scale > 0) || !(fitWidth > 0)) {
      std::fprintf(stderr, "--rooms-scale and --rooms-fit-width must be positive\n");
      return 2;
    }
    writeRooms(cli.value(roomsOpt), rooms, firstPage, scale, fitWidth);
  }
  return 0;
}
