#pragma once
// Rooms files for the tests: FI2xml text written as the rooms file is stored
// (UTF-16 with a byte-order mark and CR LF line ends) or in the faulty forms
// the reader must survive.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QtEndian>

namespace roomsfx {

enum class Form { Utf16LeBom, Utf16LeNoBom, Utf16BeBom, Utf8, Utf16LfOnly };

// The text's lines ("\n" in the text) joined by the form's line end.
inline QByteArray encode(const QString& text, Form form = Form::Utf16LeBom) {
  QString joined = text;
  if (form != Form::Utf16LfOnly) joined.replace("\n", "\r\n");
  if (form == Form::Utf8) return joined.toUtf8();
  QByteArray out;
  const bool be = form == Form::Utf16BeBom;
  if (form == Form::Utf16LeBom || form == Form::Utf16LfOnly) out.append("\xFF\xFE", 2);
  if (be) out.append("\xFE\xFF", 2);
  for (QChar c : joined) {
    const char16_t u = c.unicode();
    char b[2];
    if (be) qToBigEndian(u, b);
    else qToLittleEndian(u, b);
    out.append(b, 2);
  }
  return out;
}

inline bool write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// One room block: number, name, areas (value, unit, class) and NTA-or-other
// outlines (class, coordinate texts).
struct Area {
  QString value, unit, klass;
};
struct Outline {
  QString klass;
  QStringList coordinates;
};
inline QString room(const QString& no, const QString& name, const QList<Area>& areas,
                    const QList<Outline>& outlines) {
  QString s = "    <UTRYMME>\n      <fib:FI2UTRYMME>\n";
  s += "        <fib:FI2UtrymmesID>" + no + "</fib:FI2UtrymmesID>\n";
  s += "        <fib:FI2UtrymmeBeskrivning_utrymme>" + name + "</fib:FI2UtrymmeBeskrivning_utrymme>\n";
  s += "      </fib:FI2UTRYMME>\n      <AREOR>\n";
  for (const Area& a : areas)
    s += "        <AREA>\n          <fib:Fi2Area>" + a.value + "</fib:Fi2Area>\n          <fib:FI2AreaEnhet>" +
         a.unit + "</fib:FI2AreaEnhet>\n          <fib:FI2Areaklass>" + a.klass +
         "</fib:FI2Areaklass>\n        </AREA>\n";
  s += "      </AREOR>\n      <FORMER>\n";
  for (const Outline& o : outlines) {
    s += "        <FORM>\n          <fib:FI2FORM>\n            <fib:FI2FormVarde>" + o.klass +
         "</fib:FI2FormVarde>\n          </fib:FI2FORM>\n          <ifc:points>\n";
    for (const QString& c : o.coordinates)
      s += "            <ifc:CartesianPoint>\n              <ifc:coordinates>" + c +
           "</ifc:coordinates>\n            </ifc:CartesianPoint>\n";
    s += "          </ifc:points>\n        </FORM>\n";
  }
  s += "      </FORMER>\n    </UTRYMME>\n";
  return s;
}

inline QString building(const QString& rooms) {
  return "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<fib:FI2xml xmlns:fib=\"urn:fi2xml\">\n"
         "<BYGGNADSVERKET>\n  <UTRYMMEN>\n" +
         rooms + "  </UTRYMMEN>\n</BYGGNADSVERKET>\n</fib:FI2xml>\n";
}

// A square room of side `side` at (x, y) in file units, with one NTA area.
inline QString squareRoom(const QString& no, const QString& name, double x, double y, double side,
                          const QString& area = "12.5") {
  auto c = [](double a, double b) { return QString::number(a, 'f', 1) + " " + QString::number(b, 'f', 1); };
  return room(no, name, {{area, "m2", "NTA"}},
              {{"NTA", {c(x, y), c(x + side, y), c(x + side, y + side), c(x, y + side)}}});
}

}  // namespace roomsfx
