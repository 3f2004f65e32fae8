/*
 * Exercises shape layers from creation through saving, selection, zooming, drawing, hit testing
 * and export. Shapes are built from a path, written to a dictionary and read back, often through
 * XML bytes so that any drift in a number shows. The selection tests first register a canvas and a
 * marker overlay with the shared context, because highlighting a shape moves and shows that
 * overlay. Rulers and areas carry a text layer of their own, whose text and place are checked
 * after each of these paths. Scales, zoom and device kind come from the fixture and have to be set
 * before the step that depends on them.
 */
#include "DocumentFixture.h"
#include "document/QVSubSymbolsLayer.h"
#include "document/QVShapeLayer.h"
#include "document/QVShapePath.h"
#include "document/QVCameraLayer.h"
#include "document/QVTextLayer.h"
#include "platform/Plist.h"

#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QtEndian>
#include <cmath>
#include <limits>

namespace {

constexpr double kPi = 3.14159265358979323846;

class QVShapeLayerTest : public DocumentTest {
 protected:
  void TearDown() override {
    DocumentTest::TearDown();
  }
};

// Builds an open path. A single point gives a path with just a move in it, which is how the tests
// get a box of zero size.
Path polyline(std::initializer_list<QPointF> pts) {
  Path p;
  bool first = true;
  for (QPointF q : pts) {
    if (first) p.moveTo(q);
    else p.lineTo(q);
    first = false;
  }
  return p;
}

void expectRect(QRectF a, QRectF b) {
  EXPECT_NEAR(a.x(), b.x(), 1e-5);
  EXPECT_NEAR(a.y(), b.y(), 1e-5);
  EXPECT_NEAR(a.width(), b.width(), 1e-5);
  EXPECT_NEAR(a.height(), b.height(), 1e-5);
}

// A failed conversion yields an empty array. Two failures would compare equal, so the round trip
// first asserts that the bytes are not empty.
QByteArray xml(const QVariantMap& record) { return plist::toXml(record).value_or(QByteArray()); }

// Builds one path element as it is stored in a record: a type number and the coordinates as
// little-endian 32-bit floats, x before y. Two coordinates make 8 bytes. The count is not checked
// against the type, which lets a test write an element that is too short.
QVariantMap element(qint64 type, std::vector<float> coords) {
  QByteArray bytes(int(coords.size() * 4), '\0');
  for (size_t i = 0; i < coords.size(); ++i) qToLittleEndian(coords[i], bytes.data() + i * 4);
  return QVariantMap{{"type", type}, {"points", bytes}};
}

// Builds a complete ruler the way the tests need it: the path with its ticks, the position at the
// middle of the segment, the measured length as label, and the same red for line and label. The
// fixed id is fine for comparing records but is shared by all rulers made here.
std::shared_ptr<QVShapeLayer> ruler(QVObjectsContext& objects, QPointF s, QPointF e) {
  auto l = QVShapeLayer::initWithPath(objects, QVShapePath::rulerPathForPerpLines(objects, s, e),
                                      SHAPE_TYPE_RULER, QPointF((s.x() + e.x()) / 2, (s.y() + e.y()) / 2),
                                      true);
  l->setShapeId("r1");
  l->updateOtherInfoWithLineWidth(2, QColor(255, 0, 0));
  l->addRulerTextAtStartPoint(s, e, false, 0);
  l->rulerTextLayer()->updateColor(QColor(255, 0, 0));
  return l;
}

}  // namespace

TEST_F(QVShapeLayerTest, CreationRaisesOneThinSideToTheMinimum) {
  setPhone(true);
  auto dot = QVShapeLayer::initWithPath(ctx(), polyline({{40, 60}}), SHAPE_TYPE_NORMAL, QPointF(40, 60),
                                        true);
  // The box of a single point is 0 by 0. Only the width is raised, to the phone minimum of 10, and
  // the position moves to the new centre, 40 + 10 / 2 = 45.
  EXPECT_EQ(dot->bounds(), QRectF(40, 60, 10, 0));
  EXPECT_EQ(dot->position(), QPointF(45, 60));
  EXPECT_EQ(dot->name(), "SHAPE_LAYER");
  EXPECT_DOUBLE_EQ(dot->opacity(), 0.8);
  EXPECT_EQ(dot->lineCap(), Qt::RoundCap);

  setPhone(false);
  auto line = QVShapeLayer::initWithPath(ctx(), polyline({{0, 100}, {200, 100}}), SHAPE_TYPE_NORMAL,
                                         QPointF(100, 100), true);
  EXPECT_DOUBLE_EQ(line->bounds().width(), 200);
  // Off the phone the minimum is 50 / 3, about 16.67. The box grows downwards from y = 100, so its
  // centre lies half of that lower, while the width of 200 is left alone.
  EXPECT_NEAR(line->bounds().height(), 50.0 / 3, 1e-12);
  EXPECT_NEAR(line->position().y(), 100 + 25.0 / 3, 1e-12);
  // The path stays where it was drawn.
  EXPECT_NEAR(line->convertPointTo(QPointF(0, 100), nullptr).y(), 100, 1e-9);

  // Without the flag the given position stays.
  auto kept = QVShapeLayer::initWithPath(ctx(), polyline({{0, 0}, {3, 3}}), SHAPE_TYPE_AREA, QPointF(7, 8),
                                         false);
  EXPECT_EQ(kept->position(), QPointF(7, 8));

  // A ruler keeps its path's exact box, however thin.
  auto r = ruler(ctx(), QPointF(0, 0), QPointF(100, 0));
  // The ticks reach 5 to either side of the segment, hence a height of 10 starting at -5.
  expectRect(r->bounds(), QRectF(0, -5, 100, 10));
  EXPECT_EQ(r->position(), QPointF(50, 0));
}

// Writing a record, reading it and writing it again must give identical bytes, so that saving an
// unchanged document repeatedly does not make its shapes drift. The uneven scale and the odd
// coordinates are there to bring out rounding differences.
TEST_F(QVShapeLayerTest, RecordRoundTripKeepsTheBytes) {
  setScales(1.3, 1.3);  // a fit scale that divides unevenly
  setDrawingScale(10);
  std::vector<std::shared_ptr<QVShapeLayer>> shapes;

  // This path holds move, quadratic, cubic, line and close elements, so each has to survive as its
  // own kind instead of being turned into another curve.
  Path curved;
  curved.moveTo(QPointF(10.25, 20.5));
  curved.quadTo(QPointF(30, 40), QPointF(50.125, 60));
  curved.cubicTo(QPointF(70, 80), QPointF(90, 100), QPointF(110, 120.75));
  curved.lineTo(QPointF(11, 140));
  curved.close();
  auto area = QVShapeLayer::initWithPath(ctx(), curved, SHAPE_TYPE_AREA, curved.boundingBox().center(), true);
  area->setShapeId("a1");
  area->updateOtherInfoWithLineWidth(3.3, QColor::fromRgbF(0.2f, 0.4f, 0.6f, 1));
  area->updateAreaFillColor(QColor::fromRgbF(0.2f, 0.4f, 0.6f, 1));
  area->addAreaTextAtPosition(curved.boundingBox().center(), 4321.5);
  // Scale, rotation and a moved position are combined on one shape because they have to be
  // separated again when the record is written.
  area->updateShapeScale(1.7);
  area->updateShapeRotation(0.3);
  area->movePosition(QPointF(3.1, -2.7));
  area->setIsLocked(true);
  shapes.push_back(area);

  shapes.push_back(ruler(ctx(), QPointF(1.5, 2.5), QPointF(301.7, 99.1)));

  auto free = QVShapeLayer::initWithPath(ctx(), polyline({{5, 5}, {17.3, 9.9}, {33, 2}}), SHAPE_TYPE_NORMAL,
                                         QPointF(19, 5.5), true);
  free->setShapeId("f1");
  free->updateShapeScale(2);
  free->updateShapeRotation(-1.1);
  shapes.push_back(free);

  auto line = QVShapeLayer::initWithPath(ctx(), polyline({{0, 50}, {120, 50}}), SHAPE_TYPE_LINE,
                                         QPointF(60, 50), true);
  line->setShapeId("l1");
  line->setStartPoint(QPointF(0, 50));
  line->setEndPoint(QPointF(120, 50));
  shapes.push_back(line);

  for (const auto& s : shapes) {
    const QVariantMap first = s->getDictionary();
    const QByteArray bytes = xml(first);
    ASSERT_FALSE(bytes.isEmpty());
    auto back = QVShapeLayer::initWithDictionary(ctx(), *plist::dictFromData(bytes));
    ASSERT_TRUE(back) << s->shapeType();
    const QVariantMap second = back->getDictionary();
    // Comparing key by key first names the field that differs. The comparison of the whole bytes
    // afterwards also catches keys that only the second record has.
    for (auto it = first.begin(); it != first.end(); ++it)
      EXPECT_EQ(xml({{it.key(), second.value(it.key())}}), xml({{it.key(), it.value()}}))
          << it.key().toStdString() << " of type " << s->shapeType();
    const QByteArray again = xml(second);
    EXPECT_EQ(again, bytes) << s->shapeType();
    // Written again from the record read back, it still holds.
    auto third = QVShapeLayer::initWithDictionary(ctx(), *plist::dictFromData(again));
    EXPECT_EQ(xml(third->getDictionary()), bytes);
  }

  // A typed ruler length comes back; the measured value is not restored for
  // it, so from the second writing on the bytes hold.
  auto typed = ruler(ctx(), QPointF(1.5, 2.5), QPointF(301.7, 99.1));
  typed->rulerTextLayer()->updateUserDefinedLength(2500);
  auto typedBack = QVShapeLayer::initWithDictionary(ctx(), typed->getDictionary());
  // The flag has to come back along with the number, otherwise the label would show the measured
  // length in place of 2500.
  EXPECT_TRUE(typedBack->rulerTextLayer()->isUserDefinedLength());
  EXPECT_EQ(typedBack->rulerTextLayer()->text(), "2500 mm");
  const QByteArray typedBytes = xml(typedBack->getDictionary());
  EXPECT_EQ(xml(QVShapeLayer::initWithDictionary(ctx(), *plist::dictFromData(typedBytes))->getDictionary()),
            typedBytes);

  // Quadratic and close elements came through as they were.
  auto back = QVShapeLayer::initWithDictionary(ctx(), area->getDictionary());
  EXPECT_EQ(back->path(), curved);
  EXPECT_EQ(back->pathRef(), curved);
  EXPECT_TRUE(back->isLocked());
  EXPECT_NEAR(back->getScale(), 1.7, 1e-6);
  EXPECT_NEAR(back->getRotation(), 0.3, 1e-6);
  EXPECT_NEAR(back->rulerTextLayer()->actualValue(), 4321.5, 1e-9);
  // The fill is drawn with an alpha of 0.3 although the colour passed in was opaque.
  EXPECT_NEAR(back->fillColor().alphaF(), 0.3, 1e-4);
}

// Path points and ruler ends are stored in the writer's canvas units, and positions in page units.
// Reading on a canvas of another scale must convert the first by the ratio of the two scales, and
// the labels must still show the same real sizes.
TEST_F(QVShapeLayerTest, PathsAndRulerEndsFollowTheWritersScale) {
  setDrawingScale(10);
  auto r = ruler(ctx(), QPointF(10, 10), QPointF(110, 10));
  auto f = QVShapeLayer::initWithPath(ctx(), polyline({{10, 20}, {30, 40}}), SHAPE_TYPE_NORMAL,
                                      QPointF(20, 30), true);
  Path square = polyline({{0, 0}, {100, 0}, {100, 50}});
  square.close();
  auto a = QVShapeLayer::initWithPath(ctx(), square, SHAPE_TYPE_AREA, QPointF(50, 25), true);
  a->addAreaTextAtPosition(QPointF(50, 25), 5000);
  const QString rulerText = r->rulerTextLayer()->text(), areaText = a->rulerTextLayer()->text();
  // 100 units at a drawing scale of 10 are 1000 mm.
  ASSERT_EQ(rulerText, "1000 mm");
  const QVariantMap rRec = r->getDictionary();
  const QVariantMap fRec = f->getDictionary();
  const QVariantMap aRec = a->getDictionary();

  // Written where pdfScaleToScale1 was 2.0, read where it is 1.0; the loader
  // has turned the drawing scale into millimetres per unit of this canvas.
  setScales(1.0, 2.0);
  // The ratio 2.0 / 1.0 doubles the canvas lengths, so the drawing scale halves to keep the real
  // size: 200 * 5 is again 1000 mm.
  setDrawingScale(5);
  auto f2 = QVShapeLayer::initWithDictionary(ctx(), fRec);
  EXPECT_EQ(f2->path(), polyline({{20, 40}, {60, 80}}));
  EXPECT_EQ(f2->position(), QPointF(20, 30));  // page units divided by 1.0
  auto r2 = QVShapeLayer::initWithDictionary(ctx(), rRec);
  EXPECT_EQ(r2->startPoint(), QPointF(20, 20));
  EXPECT_EQ(r2->endPoint(), QPointF(220, 20));
  EXPECT_EQ(r2->position(), QPointF(120, 20));  // the midpoint wins over "Position"
  EXPECT_EQ(r2->rulerTextLayer()->text(), rulerText);
  auto a2 = QVShapeLayer::initWithDictionary(ctx(), aRec);
  // An area grows by the square of the ratio, 5000 * 2 * 2 = 20000. At the drawing scale of 5 that
  // is the same 0.5 m² as before.
  EXPECT_EQ(a2->rulerTextLayer()->actualValue(), 20000.0);
  EXPECT_EQ(a2->rulerTextLayer()->position(), QPointF(100, 50));  // the centre of the doubled path
  EXPECT_EQ(a2->rulerTextLayer()->text(), areaText);

  // Nothing stored about the writer: the canvas lengths are taken as stored.
  setScales(1.0, 1.0);
  auto r3 = QVShapeLayer::initWithDictionary(ctx(), rRec);
  EXPECT_EQ(r3->startPoint(), QPointF(10, 10));
  EXPECT_EQ(r3->endPoint(), QPointF(110, 10));
}

TEST_F(QVShapeLayerTest, RecordReadingRules) {
  // The smallest record the tests start from, made anew for each case. It leaves out scale, line
  // width and id so that their defaults can be seen. The first entry of "ShapeData" is a flag, and
  // the path elements follow it.
  auto base = [] {
    QVariantMap d;
    d["ShapeType"] = qint64(SHAPE_TYPE_NORMAL);
    d["ShapeData"] = QVariantList{true, element(0, {0, 0}), element(1, {10, 20})};
    d["Color"] = "0.000000,0.000000,1.000000,1.000000";
    return d;
  };
  // A negative width is replaced by 1, whereas a missing one reads as 0.
  struct WidthCase {
    QVariant value;
    double width;
  } widths[] = {{QVariant(-2.0), 1.0}, {QVariant(), 0.0}, {QVariant(4.5), 4.5}};
  for (const auto& c : widths) {
    QVariantMap d = base();
    if (c.value.isValid()) d["LineWidthUserDefined"] = c.value;
    auto l = QVShapeLayer::initWithDictionary(ctx(), d);
    ASSERT_TRUE(l);
    EXPECT_DOUBLE_EQ(l->lineWidthUserDefined(), c.width);
    EXPECT_DOUBLE_EQ(l->lineWidth(), c.width);
    EXPECT_FALSE(l->shapeId().isEmpty());  // a new id for a record without one
    EXPECT_EQ(l->strokeColor(), QColor(Qt::blue));
  }

  // A missing, zero or non-finite scale reads as 1.
  for (QVariant scale : {QVariant(), QVariant(0.0), QVariant(std::numeric_limits<double>::quiet_NaN())}) {
    QVariantMap d = base();
    if (scale.isValid()) d["Scale"] = scale;
    auto l = QVShapeLayer::initWithDictionary(ctx(), d);
    ASSERT_TRUE(l);
    EXPECT_DOUBLE_EQ(l->getScale(), 1.0);
  }

  // Only the flag: an empty path.
  QVariantMap empty = base();
  empty["ShapeData"] = QVariantList{true};
  auto e = QVShapeLayer::initWithDictionary(ctx(), empty);
  ASSERT_TRUE(e);
  EXPECT_TRUE(e->path().isEmpty());

  // Elements of unknown types are skipped; short or non-finite points make
  // the record faulty.
  QVariantMap unknown = base();
  unknown["ShapeData"] = QVariantList{true, element(0, {1, 2}), element(7, {9, 9}), element(1, {3, 4})};
  EXPECT_EQ(QVShapeLayer::initWithDictionary(ctx(), unknown)->path(), polyline({{1, 2}, {3, 4}}));
  QVariantMap shortData = base();
  // The element of type 3 needs three points, that is six floats, and has five here. The whole
  // record is refused with a null pointer, even though the move before it is sound.
  shortData["ShapeData"] = QVariantList{true, element(0, {1, 2}), element(3, {1, 2, 3, 4, 5})};
  EXPECT_EQ(QVShapeLayer::initWithDictionary(ctx(), shortData), nullptr);
  QVariantMap nan = base();
  nan["ShapeData"] = QVariantList{true, element(1, {1, std::numeric_limits<float>::quiet_NaN()})};
  EXPECT_EQ(QVShapeLayer::initWithDictionary(ctx(), nan), nullptr);

  // An older area record: square metres at the loader's drawing scale.
  setDrawingScale(10);
  QVariantMap old = base();
  old["ShapeType"] = qint64(SHAPE_TYPE_AREA);
  old["ActualValue"] = 0.0;
  old["RulerLength"] = 12.5;
  auto a = QVShapeLayer::initWithDictionary(ctx(), old);
  ASSERT_TRUE(a && a->rulerTextLayer());
  // 12.5 m² are 12.5 million square millimetres. Divided by the drawing scale squared, 10 * 10,
  // they give 125000 square canvas units.
  EXPECT_NEAR(a->rulerTextLayer()->actualValue(), 125000, 1e-6);
  EXPECT_EQ(a->rulerTextLayer()->text(), QString::fromUtf8("12.5 m\u00B2"));
  // Without a drawing scale the division is impossible, and the value reads as 0.
  setDrawingScale(0);
  EXPECT_EQ(QVShapeLayer::initWithDictionary(ctx(), old)->rulerTextLayer()->actualValue(), 0);

  // A typed ruler length beyond 32 bits clamps.
  QVariantMap r = base();
  r["ShapeType"] = qint64(SHAPE_TYPE_RULER);
  r["RulerEndPoint"] = "{100, 0}";
  r["IsUserDefinedRulerLength"] = true;
  // 2^40 does not fit into a qint32. A plain cast would keep the low 32 bits, which are all zero.
  r["UserDefinedRulerLength"] = qint64(1) << 40;
  EXPECT_EQ(QVShapeLayer::initWithDictionary(ctx(), r)->rulerTextLayer()->userDefinedLength(),
            std::numeric_limits<qint32>::max());
}

// A horizontal and a vertical line each have one side raised to the minimum, which shifts the
// centre of the box away from the line. Reading back has to allow for that shift, or the line
// would land beside its end points. Both device kinds are tried because their minimums differ.
TEST_F(QVShapeLayerTest, AThinLineReadBackLiesOnItsEndPoints) {
  for (bool phone : {true, false}) {
    setPhone(phone);
    for (auto [s, e] : {std::pair{QPointF(10, 50), QPointF(130, 50)}, std::pair{QPointF(40, 10), QPointF(40, 90)}}) {
      auto line = QVShapeLayer::initWithPath(ctx(), polyline({s, e}), SHAPE_TYPE_LINE, QPointF(), false);
      // The line was created without adjusting its position, so it is placed by hand at the centre
      // of the raised box.
      line->setPosition(line->bounds().center());
      line->setStartPoint(s);
      line->setEndPoint(e);
      const QVariantMap rec = line->getDictionary();
      auto back = QVShapeLayer::initWithDictionary(ctx(), rec);
      ASSERT_TRUE(back);
      for (QPointF p : {s, e}) {
        // The layer has no parent, so converting to null gives canvas coordinates.
        const QPointF onCanvas = back->convertPointTo(p, nullptr);
        EXPECT_NEAR(onCanvas.x(), p.x(), 1e-4);
        EXPECT_NEAR(onCanvas.y(), p.y(), 1e-4);
      }
      EXPECT_EQ(back->getDictionary().value("Position"), rec.value("Position"));  // what is written stays
    }
  }
}

// Highlighting a shape moves the shared overlay onto it, chooses the markers by kind and state,
// and raises the shape's depth. Unhighlighting takes all of this back. One overlay serves the
// shapes in turn, so each one is unhighlighted before the next is highlighted.
TEST_F(QVShapeLayerTest, HighlightDrivesTheOverlayAndWidths) {
  auto canvas = std::make_shared<Layer>();
  auto overlay = QVSubSymbolsLayer::initWithSubSymbols(ctx());
  // The context receives plain pointers. Ownership stays with the local shared pointers, which
  // must outlive the calls below.
  ctx().setSubSymbolsLayer(overlay.get());
  ctx().setCanvasLayer(canvas.get());
  auto f = QVShapeLayer::initWithPath(ctx(), polyline({{0, 0}, {40, 40}}), SHAPE_TYPE_NORMAL, QPointF(20, 20),
                                      true);
  f->updateOtherInfoWithLineWidth(3, Qt::red);
  f->updateShapeScale(2);  // pinched
  canvas->addSublayer(f);
  canvas->addSublayer(overlay);
  f->highlight();
  EXPECT_DOUBLE_EQ(f->lineWidth(), 3.0);  // 3 / 2 * 2
  EXPECT_DOUBLE_EQ(f->depth(), 0.9);
  EXPECT_FALSE(overlay->isHidden());
  EXPECT_EQ(overlay->position(), QPointF(20, 20));
  EXPECT_EQ(overlay->selectedObjectType(), SELECTED_OBJECT_SHAPE);
  EXPECT_EQ(overlay->shapeType(), SHAPE_TYPE_NORMAL);
  f->unhighlight();
  // The chosen width of 3 is divided by the pinch scale of 2, because the transform enlarges the
  // stroke again when it is drawn. While highlighted, the width is doubled.
  EXPECT_DOUBLE_EQ(f->lineWidth(), 1.5);
  EXPECT_DOUBLE_EQ(f->depth(), 0.1);
  EXPECT_TRUE(overlay->isHidden());

  // A clone of the pinched shape keeps the chosen width and draws alike.
  auto c = f->clonedShape();
  EXPECT_NE(c->shapeId(), f->shapeId());
  // The clone has to copy the chosen width, not the current 1.5. Otherwise the scale would be
  // divided out a second time and its line would be thinner.
  EXPECT_DOUBLE_EQ(c->lineWidthUserDefined(), 3.0);
  EXPECT_NEAR(c->getScale(), 2.0, 1e-12);
  c->unhighlight();
  EXPECT_DOUBLE_EQ(c->lineWidth(), f->lineWidth());
  EXPECT_EQ(c->superlayer(), nullptr);

  auto r = ruler(ctx(), QPointF(0, 0), QPointF(100, 0));
  canvas->addSublayer(r);
  r->highlight();
  EXPECT_DOUBLE_EQ(r->lineWidth(), 2.0);  // rulers keep their width
  EXPECT_EQ(overlay->shapeType(), SHAPE_TYPE_RULER);
  EXPECT_FALSE(overlay->circleLayer1()->isHidden());
  EXPECT_FALSE(overlay->circleLayer2()->isHidden());
  r->unhighlight();
  // The lock is set between two highlights, since the markers are chosen at the moment of
  // highlighting.
  r->setIsLocked(true);
  r->highlight();
  EXPECT_TRUE(overlay->deleteLayer()->isHidden());  // locked: no delete marker
  // Rulers and lines do not turn or pinch through the shared operations.
  r->updateObjectRotation(1.0);
  r->updateObjectScale(3.0);
  // The transform must stay the identity, because the geometry of a ruler is given by its two end
  // points alone.
  EXPECT_EQ(r->affineTransform(), QTransform());

  auto room = QVShapeLayer::initWithPath(ctx(), polyline({{0, 0}, {10, 0}, {10, 10}}), SHAPE_TYPE_AREA,
                                         QPointF(5, 5), true);
  // A shape placed from XML shows the marker that leads to its form where other shapes show the
  // lock.
  room->setIsPlacedFromXml(true);
  room->highlight();
  EXPECT_FALSE(overlay->gotoFormLayer()->isHidden());
  EXPECT_TRUE(overlay->lockLayer()->isHidden());
  EXPECT_EQ(overlay->position(), room->position());
  room->unhighlight();
  EXPECT_TRUE(overlay->gotoFormLayer()->isHidden());
  EXPECT_TRUE(overlay->isHidden());

  // A line clone keeps its end points, so its record reads back in place.
  auto line = QVShapeLayer::initWithPath(ctx(), polyline({{10, 10}, {90, 70}}), SHAPE_TYPE_LINE,
                                         QPointF(50, 40), true);
  line->setStartPoint(QPointF(10, 10));
  line->setEndPoint(QPointF(90, 70));
  auto lc = QVShapeLayer::initWithDictionary(ctx(), line->clonedShape()->getDictionary());
  // The position is the midpoint of the two ends, (10 + 90) / 2 and (10 + 70) / 2.
  EXPECT_EQ(lc->position(), QPointF(50, 40));
  EXPECT_EQ(lc->endPoint(), QPointF(90, 70));

  // A ruler clone keeps its end points and label.
  auto rc = r->clonedShape();
  EXPECT_EQ(rc->startPoint(), QPointF(0, 0));
  EXPECT_EQ(rc->endPoint(), QPointF(100, 0));
  EXPECT_EQ(rc->rulerTextLayer()->text(), "100 mm");
  // Shapes, texts and cameras count as such layers. A plain layer does not, and neither does the
  // text layer that belongs to a ruler.
  EXPECT_TRUE(QVAnnotationLayer::isPelkoLayer(rc.get()));
  EXPECT_FALSE(QVAnnotationLayer::isPelkoLayer(canvas.get()));
  EXPECT_FALSE(QVAnnotationLayer::isPelkoLayer(rc->rulerTextLayer().get()));
  EXPECT_TRUE(QVAnnotationLayer::isPelkoLayer(std::make_shared<QVTextLayer>(ctx()).get()));
  EXPECT_TRUE(QVAnnotationLayer::isPelkoLayer(std::make_shared<QVCameraLayer>(ctx()).get()));
}

TEST_F(QVShapeLayerTest, ZoomKeepsTicksAndLabelAtScreenSize) {
  auto r = ruler(ctx(), QPointF(0, 0), QPointF(100, 0));
  setZoom(2);
  r->updateForZoom();
  // Ticks and label are kept at a constant size on the screen, so at zoom 2 their canvas sizes
  // halve: the ticks from 5 to 2.5 on each side, the font from 15 to 7.5. The length of 100 is
  // real geometry and stays.
  expectRect(r->bounds(), QRectF(0, -2.5, 100, 5));
  EXPECT_DOUBLE_EQ(r->rulerTextLayer()->fontSize(), 7.5);
  EXPECT_NEAR(r->rulerTextLayer()->position().y(), -0.7 * 7.5, 1e-9);
  // A sketch on display is left alone by the refresh.
  QVShapePath sketch(ctx());
  // The sketch shares the context with the ruler. Rebuilding the ruler's path must not clear what
  // the user is drawing at that moment.
  setCommand(COMMAND_DRAW_SHAPE);
  sketch.setPathStartPoint(QPointF(1, 1));
  sketch.addToShapePath(QPointF(5, 5));
  r->updateRulerPathAndText();
  EXPECT_FALSE(sketch.isPathEmpty());
}

TEST_F(QVShapeLayerTest, RendersARulerAndItsLabel) {
  QGraphicsScene scene;
  auto canvas = std::make_shared<Layer>();
  // With the anchor in the middle, a 200 by 100 box at (100, 50) covers the image exactly, so
  // canvas coordinates are pixel coordinates below.
  canvas->setBounds(QRectF(0, 0, 200, 100));
  canvas->setPosition(QPointF(100, 50));
  auto r = ruler(ctx(), QPointF(20, 70), QPointF(180, 70));
  canvas->addSublayer(r);
  scene.addItem(canvas.get());
  QImage img(200, 100, QImage::Format_ARGB32);
  img.fill(Qt::white);
  {
    // The inner block ends the painter before the pixels are read.
    QPainter p(&img);
    scene.render(&p, QRectF(0, 0, 200, 100), QRectF(0, 0, 200, 100));
  }
  // A scene owns the items added to it, and the shared pointer owns the canvas as well. Taking it
  // out of the scene leaves a single owner.
  canvas->detachFromScene();
  // The limits are loose enough for blended edges. Red at an opacity of 0.8 over white is about
  // (255, 51, 51) and still counts.
  auto reddish = [](QColor c) { return c.red() > 200 && c.green() < 150 && c.blue() < 150; };
  // The segment and both ticks.
  EXPECT_TRUE(reddish(img.pixelColor(100, 70)));
  // The ticks span 65 to 75, so 66 and 74 lie just inside their ends.
  EXPECT_TRUE(reddish(img.pixelColor(20, 66)));
  EXPECT_TRUE(reddish(img.pixelColor(180, 74)));
  EXPECT_FALSE(reddish(img.pixelColor(100, 80)));
  // "160 mm" above the middle of the segment: ink in the band the label
  // stands in, none below the segment or far to the sides.
  int inkAbove = 0, inkBelow = 0, inkSides = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) {
      if (!reddish(img.pixelColor(x, y))) continue;
      // The centre of the label lies 0.7 * 15 = 10.5 above the segment, at about 59.5. The band
      // stops at 64 to leave out the stroke at 70, and the ticks fall outside its x range.
      if (y >= 45 && y <= 64 && x > 60 && x < 140) ++inkAbove;
      if (y > 78) ++inkBelow;
      if (y < 64 && (x < 50 || x > 150)) ++inkSides;
    }
  EXPECT_EQ(r->rulerTextLayer()->text(), "160 mm");
  EXPECT_GT(inkAbove, 30);
  EXPECT_EQ(inkBelow, 0);
  EXPECT_EQ(inkSides, 0);
}

TEST_F(QVShapeLayerTest, LabelDrawsIntoTheExport) {
  QImage img(300, 200, QImage::Format_ARGB32);
  img.fill(Qt::white);
  auto r = ruler(ctx(), QPointF(50, 150), QPointF(250, 150));
  {
    QPainter p(&img);
    // The label draws itself with the painter it is given and hands the same painter back. The
    // ruler is passed along because the place of the text is worked out from it.
    EXPECT_EQ(r->rulerTextLayer()->getTextContext(&p, r.get()), &p);
  }
  // Text above and left of the segment's middle.
  int ink = 0, minX = 300, maxY = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x)
      if (img.pixelColor(x, y).green() < 128) {
        ++ink;
        minX = std::min(minX, x);
        maxY = std::max(maxY, y);
      }
  // This check has to hold for the others to mean anything: with no ink at all maxY would stay 0
  // and pass.
  EXPECT_GT(ink, 20);
  EXPECT_LT(maxY, 150);
  EXPECT_LT(minX, 150);
}

// Taps must reach a marker of the overlay while it is shown, and the shape beneath once it is
// hidden. The overlay is added after the shape so that it lies on top.
TEST_F(QVShapeLayerTest, HitTestThroughTheOverlayFindsItsMarker) {
  auto canvas = std::make_shared<Layer>();
  // With the anchor at the corner and no position set, the canvas starts at its own origin.
  canvas->setAnchorPoint(QPointF(0, 0));
  canvas->setBounds(QRectF(0, 0, 500, 500));
  auto overlay = QVSubSymbolsLayer::initWithSubSymbols(ctx());
  ctx().setSubSymbolsLayer(overlay.get());
  ctx().setCanvasLayer(canvas.get());
  auto shape = QVShapeLayer::initWithPath(ctx(), polyline({{100, 100}, {200, 160}}), SHAPE_TYPE_NORMAL,
                                          QPointF(150, 130), true);
  canvas->addSublayer(shape);
  canvas->addSublayer(overlay);
  // The overlay has no area of its own, so the hit test has to look into its markers instead of
  // stopping at its empty box.
  EXPECT_TRUE(overlay->bounds().isEmpty());
  shape->highlight();
  // The lock marker stands 23.33 right of the shape's centre.
  const QPointF lock = overlay->lockLayer()->convertPointTo(overlay->lockLayer()->bounds().center(), canvas.get());
  EXPECT_NEAR(lock.x(), 150 + 70.0 / 3, 1e-3);
  EXPECT_EQ(canvas->hitTest(lock), overlay->lockLayer());
  // Elsewhere in the shape's box the shape itself is hit.
  EXPECT_EQ(canvas->hitTest(QPointF(110, 150)), shape.get());
  shape->unhighlight();
  EXPECT_EQ(canvas->hitTest(lock), shape.get());
}

TEST_F(QVShapeLayerTest, ExportPlacesLabelsUprightBesideTheirShapes) {
  // A ruler drawn at 135 degrees reads left to right: turned by alpha + pi.
  auto r = ruler(ctx(), QPointF(100, 100), QPointF(0, 200));
  const double alpha = 3 * kPi / 4;
  auto e = r->rulerTextLayer()->getExportText(r.get());
  // In coordinates with y downwards the segment runs at 135 degrees. Half a turn more gives 315,
  // the same as -45, at which the text is upright.
  EXPECT_NEAR(e.rotation, alpha + kPi, 1e-5);
  EXPECT_EQ(e.text, "140 mm");
  EXPECT_FALSE(e.hasUnderline);
  const double f = r->rulerTextLayer()->bounds().height();
  EXPECT_DOUBLE_EQ(e.fontSize, f);

  // Horizontal either way: unturned, above and left of the middle.
  for (auto [s, t] : {std::pair{QPointF(0, 50), QPointF(200, 50)}, std::pair{QPointF(200, 50), QPointF(0, 50)}}) {
    auto h = ruler(ctx(), s, t);
    h->rulerTextLayer()->updateUserDefinedLength(3000);
    const auto x = h->rulerTextLayer()->getExportText(h.get());
    EXPECT_NEAR(x.rotation, 0, 1e-9);
    const double fh = h->rulerTextLayer()->bounds().height();
    EXPECT_NEAR(x.point.x(), 100 - 2 * fh, 1e-3);
    EXPECT_NEAR(x.point.y(), 50 - 1.5 * fh, 1e-3);
    ASSERT_TRUE(x.hasUnderline);
    // The underline is 6 units long for each character, 42 for the seven of "3000 mm", and lies
    // 1.2 font sizes below the text point.
    EXPECT_NEAR(x.underline.length(), 6.0 * QString("3000 mm").size(), 1e-3);
    EXPECT_NEAR(x.underline.p1().y(), x.point.y() + 1.2 * fh, 1e-3);
  }

  // The export's text size factor applies twice.
  state()->setTextScaleDownValueWhileExport(0.5f);
  // 0.5 * 0.5 gives a quarter of the size.
  EXPECT_NEAR(r->rulerTextLayer()->getExportText(r.get()).fontSize, f * 0.25, 1e-9);
  // The factor belongs to the shared state, so it is put back before the area labels are measured.
  state()->setTextScaleDownValueWhileExport(1.0f);

  // An area label turned by 45 degrees: no offset; unturned: a quarter of
  // its width left and up by the size over 1.7.
  auto a = QVShapeLayer::initWithPath(ctx(), polyline({{0, 0}, {100, 0}, {100, 100}}), SHAPE_TYPE_AREA,
                                      QPointF(50, 50), true);
  a->addAreaTextAtPosition(QPointF(50, 50), 1e6);
  auto ae = a->rulerTextLayer()->getExportText(a.get());
  const double w = a->rulerTextLayer()->frame().width();
  const double fa = a->rulerTextLayer()->bounds().height();
  // The width comes from the frame and the font size from the height of the bounds.
  EXPECT_NEAR(ae.point.x(), 50 - w / 4, 1e-6);
  EXPECT_NEAR(ae.point.y(), 50 - fa / 1.7, 1e-6);
  EXPECT_EQ(ae.text, "1.0 m2");
  // The angle given with the fill colour also turns the label, and the offsets are then left out,
  // so the text point is the label's own position.
  a->updateAreaFillColor(Qt::red, kPi / 4, false);
  ae = a->rulerTextLayer()->getExportText(a.get());
  EXPECT_EQ(ae.point, QPointF(50, 50));
  EXPECT_NEAR(ae.rotation, kPi / 4, 1e-9);

  // Other kinds draw nothing.
  auto line = QVShapeLayer::initWithPath(ctx(), polyline({{0, 0}, {10, 10}}), SHAPE_TYPE_LINE, QPointF(5, 5),
                                         true);
  // The kind is taken from the shape passed in, not from the label, so even a ruler's label gives
  // an empty text for a line.
  EXPECT_TRUE(r->rulerTextLayer()->getExportText(line.get()).text.isEmpty());
}
