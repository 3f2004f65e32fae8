/*
 * Builds the nested maps and lists that make up one page of a data file, for the benchmarks to
 * write out or load. objectsPageAt deals the objects out by index and takes their positions from
 * two callables; objectsPage calls it with one scatter for both. Nothing is random, so equal
 * arguments give equal pages.
 */
#pragma once
// Pages of mixed annotation objects as a drawing's data file stores them:
// half shapes (lines, rulers, areas), then cameras, texts and symbols, spread
// over a canvas of the given size.

#include <QByteArray>
#include <QPointF>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <initializer_list>

namespace bench {

// Packs the floats as raw bytes in the machine's own order, 4 bytes each, so a point takes 8.
// QByteArray copies them, so the temporary list may go afterwards.
inline QByteArray floats(std::initializer_list<float> v) {
  return QByteArray(reinterpret_cast<const char*>(std::data(v)), qsizetype(v.size() * sizeof(float)));
}

// One shape starting at (x, y). The index picks the kind: i = 0 gives 3, i = 1 gives 1, i = 2
// gives 5, then it repeats.
inline QVariantMap shapeRecord(int i, float x, float y) {
  const int kind = i % 3 == 0 ? 3 : (i % 3 == 1 ? 1 : 5);
  QVariantList data{true, QVariantMap{{"type", qint64(0)}, {"points", floats({x, y})}}};
  // Kind 1 gets 20 points, the others 4, in a zigzag. From (100, 50) it goes to (103.5, 57.25),
  // (107, 50), (110.5, 57.25).
  for (int k = 1; k < (kind == 1 ? 20 : 4); ++k)
    data.append(QVariantMap{{"type", qint64(1)}, {"points", floats({x + k * 3.5f, y + (k % 2) * 7.25f})}});
  if (kind == 5) data.append(QVariantMap{{"type", qint64(4)}, {"points", QByteArray()}});
  QVariantMap r{{"ShapeId", QString("s%1").arg(i)},
                {"Position", QString("{%1, %2}").arg(x + 20).arg(y + 5)},
                {"ShapeData", data},
                {"Color", "1.000000,0.000000,0.000000,1.000000"},
                {"Scale", 1.0},
                {"Angle", 0.0},
                {"IsLocked", false},
                {"ShapeType", qint64(kind)},
                {"RulerStartPoint", QString("{%1, %2}").arg(x).arg(y)},
                {"RulerEndPoint", QString("{%1, %2}").arg(x + 10.5).arg(y)},
                {"LineWidthUserDefined", 3.0},
                {"VersionInfo", "3.1"}};
  // Kinds 3 and 5 carry extra fields. For kind 3 the ActualValue of 10.5 equals the distance
  // between the ruler's start and end points above.
  if (kind == 3) {
    r["UserDefinedRulerLength"] = qint64(0);
    r["IsUserDefinedRulerLength"] = false;
    r["ActualValue"] = 10.5;
  } else if (kind == 5) {
    r["ActualValue"] = 250.0;
    r["TextPosition"] = "{5, 5}";
    r["IsTextHidden"] = false;
    r["TextAngle"] = 0.0;
  }
  return r;
}

// The page's record of `n` objects: the i-th shape starts at shapeAt(i), every
// other object stands at at(i).
template <typename ShapeAt, typename At>
QVariantMap objectsPageAt(int n, int page, const QVariantMap& generalInfo, ShapeAt shapeAt, At at) {
  QVariantList shapes;
  QVariantMap cameras, texts, symbols;
  for (int i = 0; i < n; ++i) {
    // Page 1, object 4 becomes "p1o4", unique across pages too. Shapes do not use it: their "s"
    // ids start again on each page.
    const QString id = QString("p%1o%2").arg(page).arg(i);
    const QPointF p = at(i);
    const QString pos = QString("{%1, %2}").arg(p.x()).arg(p.y());
    // Of every eight objects four are shapes, two cameras, one a text and one a symbol, so 2,000
    // objects make 1,000, 500, 250 and 250.
    switch (i % 8) {
      case 0: case 1: case 2: case 3: {
        const QPointF s = shapeAt(i);
        shapes.append(shapeRecord(i, float(s.x()), float(s.y())));
        break;
      }
      case 4: case 5:
        cameras.insert(id, QVariantMap{{"CameraId", id}, {"Position", pos}, {"Number", QString::number(i)},
                                       {"PhotoFile", id + ".jpg"}, {"IsLocked", false}, {"Angle", 0.0},
                                       {"IsPhotoUpdated", false}, {"VersionInfo", "3.1"}});
        break;
      case 6:
        texts.insert(id, QVariantMap{{"TextId", id}, {"Position", pos}, {"TextValue", "Door " + id},
                                     {"Color", "0.000000,0.000000,1.000000,1.000000"}, {"FontSize", 14.0},
                                     {"Rotation", 0.0}, {"IsLocked", false}, {"VersionInfo", "3.1"}});
        break;
      default:
        symbols.insert(id, QVariantMap{
            {"GeneralInfo", QVariantMap{{"SymbolId", id}, {"Position", pos}, {"SymbolText", QString::number(i)},
                                        {"IsLocked", false}, {"Angle", 0.0}}},
            {"SymbolInfo", QVariantMap{{"SymbolID", "17"}, {"SymbolName", "Brandslang"},
                                       {"FormIcon", "http://example.invalid/i.png"},
                                       {"FormURL", "http://example.invalid/f?id=17"}}}});
    }
  }
  // Shapes are a list and keep their order; the other three are maps keyed by id, sorted as text,
  // so "p1o12" comes before "p1o4".
  return QVariantMap{{"General Info", generalInfo}, {"Shapes", shapes}, {"Cameras", cameras},
                     {"Texts", texts}, {"Symbols", symbols}};
}

// The page's record: `n` objects spread over width x height canvas units.
inline QVariantMap objectsPage(int n, int page, double width, double height, const QVariantMap& generalInfo) {
  // Keeps starting points 80 units off the right edge and 40 off the bottom, leaving room for the
  // objects' own extent. The minimum of 1 keeps the remainders below from dividing by zero on a
  // tiny canvas. With width 768, w is 688 and object 1 lands at x = 7919 % 688 = 351. The product
  // i * 104729 fits an int up to i = 20505, so n must not exceed 20,506.
  const int w = qMax(1, int(width) - 80), h = qMax(1, int(height) - 40);
  // A scatter that covers the page evenly at every size.
  auto scatter = [w, h](int i) { return QPointF(float((i * 7919) % w), float((i * 104729 / 7) % h)); };
  return objectsPageAt(n, page, generalInfo, scatter, scatter);
}

}  // namespace bench
