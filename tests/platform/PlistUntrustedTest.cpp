// Property lists from outside (server replies, data files): nothing read
// aborts, overflows or grows without bound, and both XML paths (the direct
// reader and the library's) read every case alike.
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <vector>

#include "platform/Plist.h"
#include "support/TempDir.h"

namespace {

const QByteArray kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n";

QByteArray xml(const QByteArray& body) { return kHead + body + "\n</plist>\n"; }

// Both readers of the XML form give `expected` (nothing: absent).
void bothRead(const QByteArray& doc, const std::optional<QVariant>& expected) {
  SCOPED_TRACE(doc.left(200).toStdString());
  EXPECT_EQ(plist::fromData(doc), expected);
  EXPECT_EQ(plist::fromDataWithLibplist(doc), expected);
}

// ---- binary fixtures: objects in order, references and offsets 4 bytes wide

QByteArray be(quint64 v, int n) {
  QByteArray out(n, '\0');
  for (int i = n - 1; i >= 0; --i, v >>= 8) out[i] = char(v & 0xff);
  return out;
}
QByteArray ref(quint64 object) { return be(object, 4); }
QByteArray ascii(const QByteArray& s) { return char(0x50 | s.size()) + s; }
QByteArray integer(quint8 v) { return QByteArray("\x10", 1) + char(v); }
QByteArray date(double secondsFrom2001) {
  quint64 bits;
  std::memcpy(&bits, &secondsFrom2001, 8);
  return "\x33" + be(bits, 8);
}

QByteArray bplist(const std::vector<QByteArray>& objects, quint64 top = 0) {
  QByteArray out = "bplist00";
  std::vector<quint64> offsets;
  for (const QByteArray& o : objects) {
    offsets.push_back(quint64(out.size()));
    out += o;
  }
  const quint64 table = quint64(out.size());
  for (quint64 at : offsets) out += be(at, 4);
  out += QByteArray(6, '\0') + char(4) + char(4);
  out += be(objects.size(), 8) + be(top, 8) + be(table, 8);
  return out;
}

// `depth` arrays (or one-key dictionaries) inside each other.
QByteArray nestedBinary(int depth, bool dicts) {
  std::vector<QByteArray> objects;
  objects.reserve(size_t(depth) + 2);
  const quint64 key = quint64(depth) + 1;
  for (int i = 0; i < depth; ++i)
    objects.push_back(dicts ? "\xD1" + ref(key) + ref(i + 1) : "\xA1" + ref(i + 1));
  objects.push_back(QByteArray("\x09", 1));  // true at the bottom
  objects.push_back(ascii("k"));
  return bplist(objects);
}

QByteArray nestedXml(int depth, bool dicts, const QByteArray& inside = "<true/>") {
  const QByteArray open = dicts ? "<dict><key>k</key>" : "<array>";
  const QByteArray close = dicts ? "</dict>" : "</array>";
  return xml(open.repeated(depth) + inside + close.repeated(depth));
}

QVariant nestedValue(int depth, bool dicts) {
  QVariant v = true;
  for (int i = 0; i < depth; ++i) v = dicts ? QVariant(QVariantMap{{"k", v}}) : QVariant(QVariantList{v});
  return v;
}

long maxRssKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// plistutil (libplist's converter) as the independent reader: the file as
// XML, read back by us; nothing when it refuses the file.
std::optional<QVariant> throughPlistutil(const QByteArray& bytes) {
  testsupport::TempDir dir;
  const QString in = dir.file("in.plist"), out = dir.file("out.plist");
  QFile f(in);
  if (!f.open(QIODevice::WriteOnly)) return std::nullopt;
  f.write(bytes);
  f.close();
  QProcess p;
  p.start("plistutil", {"-i", in, "-o", out, "-f", "xml"});
  if (!p.waitForFinished(20000) || p.exitCode() != 0) return std::nullopt;
  return plist::readFile(out);
}

}  // namespace

// Nesting deeper than 512 is refused by every path, in both forms, without
// recursion (a 100,000-deep document would overflow the stack) and in
// bounded memory; 512 itself is read.
TEST(PlistUntrusted, DeepNestingIsRefusedWithoutOverflow) {
  struct Case {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"xml arrays", nestedXml(100000, false)},
      {"xml dicts", nestedXml(100000, true)},
      // A comment sends the document to the library's path.
      {"xml arrays, library path", nestedXml(100000, false, "<!-- c --><true/>")},
      {"xml dicts never closed", xml(QByteArray("<dict><key>k</key>").repeated(100000))},
      {"binary arrays", nestedBinary(100000, false)},
      {"binary dicts", nestedBinary(100000, true)},
      {"xml 513", nestedXml(513, false)},
      {"binary 513", nestedBinary(513, true)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const long before = maxRssKb();
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(plist::fromData(c.bytes));
    EXPECT_FALSE(plist::fromDataWithLibplist(c.bytes));
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_LT(maxRssKb() - before, 64 * 1024) << "KB more at the peak";
  }
  for (bool dicts : {false, true}) {
    const QVariant v = nestedValue(512, dicts);
    bothRead(nestedXml(512, dicts), v);
    bothRead(nestedXml(512, dicts, "<!-- c --><true/>"), v);
    EXPECT_EQ(plist::fromData(nestedBinary(512, dicts)), v);
  }
}

// Shared and cyclic objects of the binary form: a few hundred bytes that
// would expand to 2^40 values, and an array that holds itself.
TEST(PlistUntrusted, BinaryExpansionAndCyclesAreRefused) {
  auto doubling = [](int levels) {
    std::vector<QByteArray> objects;
    for (int i = 0; i < levels; ++i) objects.push_back("\xA2" + ref(i + 1) + ref(i + 1));
    objects.push_back(integer(1));
    return bplist(objects);
  };
  EXPECT_FALSE(plist::fromData(doubling(40)));
  EXPECT_FALSE(plist::fromData(doubling(21)));  // two million values from 22 objects
  const auto read = plist::fromData(doubling(15));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->toList().size(), 2);
  EXPECT_FALSE(plist::fromData(bplist({"\xA1" + ref(1), "\xA1" + ref(0)})));
  // Shared but small: read, the shared value in both places.
  const auto shared = plist::fromData(bplist({"\xA2" + ref(1) + ref(1), ascii("s")}));
  EXPECT_EQ(shared, QVariant(QVariantList{"s", "s"}));
}

// A dictionary key holding U+0000 (libplist asserts walking it) is kept whole:
// it collides with no other key. Texts keep U+0000 too, ASCII (libplist cuts
// them) and UTF-16; XML cannot carry it, so it is written as U+FFFD.
TEST(PlistUntrusted, NulInKeysAndTextsIsKept) {
  const QByteArray nulKey = bplist({"\xD3" + ref(1) + ref(2) + ref(3) + ref(4) + ref(5) + ref(6),
                                    ascii(QByteArray("a\0b", 3)), ascii("a"), ascii("s"), integer(1),
                                    integer(2), ascii(QByteArray("x\0y", 3))});
  const auto read = plist::dictFromData(nulKey);
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, (QVariantMap{{QString::fromUtf8("a\0b", 3), qint64(1)},
                                {"a", qint64(2)},
                                {"s", QString::fromUtf8("x\0y", 3)}}));
  const QByteArray utf16 = bplist({"\xD1" + ref(1) + ref(2), ascii("u"), QByteArray("\x63\x00\xe5\x00\x00\x00\xe5", 7)});
  EXPECT_EQ(plist::dictFromData(utf16), (QVariantMap{{"u", QString::fromUtf16(u"\u00e5\0\u00e5", 3)}}));

  const auto written = plist::toXml(*read);
  ASSERT_TRUE(written);
  EXPECT_EQ(plist::dictFromData(*written), (QVariantMap{{QString::fromUtf16(u"a\uFFFDb"), qint64(1)},
                                                        {"a", qint64(2)},
                                                        {"s", QString::fromUtf16(u"x\uFFFDy")}}));
  // A NUL byte is no XML: such a document reads as absent on both paths.
  static const char withNul[] = "<dict><key>a\0b</key><true/></dict>";
  bothRead(xml(QByteArray(withNul, sizeof withNul - 1)), std::nullopt);
}

// Integers are decimal: leading zeros make no octal, on either path (the
// library's reads "010" as 8 and "08" as 0 when left to itself).
TEST(PlistUntrusted, IntegersAreDecimal) {
  const QVariant expected = QVariantList{qint64(10), qint64(-10), qint64(8), qint64(0), qint64(0), qint64(7), qint64(31)};
  const QByteArray plain = "<integer>010</integer><integer>-010</integer><integer>08</integer>"
                           "<integer>00</integer><integer>-0</integer><integer>7</integer>";
  bothRead(xml("<array>" + plain + "<integer>31</integer></array>"), expected);
  // Signs, blanks and hexadecimal send the document to the library's path.
  bothRead(xml("<array>" + plain + "<integer> +0x1F </integer></array>"), expected);
  // Split by a comment, the digits cannot be rewritten: refused.
  bothRead(xml("<array><integer>0<!-- -->10</integer></array>"), std::nullopt);
}

// The prolog and the plist element, read by one set of rules on both paths
// (see the reader's notes); plistutil reads each the same way.
TEST(PlistUntrusted, PrologRulesAgree) {
  const QVariant one = QVariantList{qint64(1)};
  const QByteArray body = "<array><integer>1</integer></array>";
  struct Case {
    const char* name;
    QByteArray doc;
    std::optional<QVariant> expected;
  } cases[] = {
      {"plain", "<?xml version=\"1.0\"?><plist>" + body + "</plist>", one},
      {"no prolog", "<plist>" + body + "</plist>", one},
      {"<plistXYZ>", "<plistXYZ version=\"1.0\">" + body + "</plist>", std::nullopt},
      {"<plistXYZ> closed alike", "<plistXYZ>" + body + "</plistXYZ>", std::nullopt},
      {"<plist/>", "<plist/>", std::nullopt},
      {"empty plist", "<plist></plist>", std::nullopt},
      {"prolog without ?>", "<?xml version=\"1.0\" <plist>" + body + "</plist>", std::nullopt},
      {"prolog ending in >", "<?xml version=\"1.0\" encoding=\"UTF-8\"><plist>" + body + "</plist>", std::nullopt},
      {"quoted ?> in prolog", "<?xml version=\"?>\"?><plist>" + body + "</plist>", one},
      {"lower-case doctype", "<!doctype plist><plist>" + body + "</plist>", std::nullopt},
      {"doctype without name", "<!DOCTYPE><plist>" + body + "</plist>", one},
      {"doctype with subset", "<!DOCTYPE plist [ <!ENTITY x \"y\"> ]><plist>" + body + "</plist>", one},
      // A DOCTYPE without its '>' ends at the plist tag's: the value is read.
      {"doctype without >", "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" <plist>" + body + "</plist>", one},
      // An unclosed quote runs on to the next quote, and this one to the end.
      {"doctype with open quote", "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN><plist version=\"1.0\">" +
                                      body + "</plist>",
       std::nullopt},
      {"doctype unterminated", "<!DOCTYPE plist PUBLIC \"x", std::nullopt},
      {"byte order mark", "\xEF\xBB\xBF<plist>" + body + "</plist>", std::nullopt},
      {"junk after the value", "<plist>" + body + "</plist>\n<b>Notice</b>: trailing", one},
      {"no closing plist", "<plist>" + body, one},
      {"text before", "hello<plist>" + body + "</plist>", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bothRead(c.doc, c.expected);
    EXPECT_EQ(throughPlistutil(c.doc), c.expected);
  }
}

// Dates keep their whole range: 2100, and binary dates at and past the
// 32-bit edge of the seconds (libplist alone gives 1932 for all of them);
// written, they read back the same, through plistutil as well.
TEST(PlistUntrusted, DatesKeepTheirRange) {
  const QDateTime in2100(QDate(2100, 1, 1), QTime(0, 0), Qt::UTC);
  bothRead(xml("<date>2100-01-01T00:00:00Z</date>"), QVariant(in2100));
  const QDateTime epoch(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
  struct Case {
    double seconds;
    QDateTime expected;
  } cases[] = {
      {double(in2100.toSecsSinceEpoch() - epoch.toSecsSinceEpoch()), in2100},
      {2147483647.0, epoch.addSecs(2147483647)},
      {2147483648.5, epoch.addMSecs(2147483648500)},
      {-2147483649.0, epoch.addSecs(-2147483649LL)},
      {-1.5, epoch.addMSecs(-1500)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    const auto read = plist::dictFromData(bplist({"\xD1" + ref(1) + ref(2), ascii("d"), date(c.seconds)}));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->value("d").toDateTime(), c.expected);
    const auto written = plist::toXml(*read);
    ASSERT_TRUE(written);
    const QDateTime whole = c.expected.addMSecs(-((c.expected.toMSecsSinceEpoch() % 1000 + 1000) % 1000));
    EXPECT_EQ(plist::dictFromData(*written), (QVariantMap{{"d", whole}}));
    EXPECT_EQ(throughPlistutil(*written), QVariant(QVariantMap{{"d", whole}}));
    const auto binary = plist::toBinary(*read);
    ASSERT_TRUE(binary);
    EXPECT_EQ(plist::dictFromData(*binary)->value("d").toDateTime().toSecsSinceEpoch(), whole.toSecsSinceEpoch());
  }
}

// -0.0 keeps its sign through our writer and both readers.
TEST(PlistUntrusted, NegativeZero) {
  for (const QByteArray& doc : {xml("<real>-0.0</real>"), xml("<!-- c --><real>-0.0</real>")}) {
    for (const auto& read : {plist::fromData(doc), plist::fromDataWithLibplist(doc)}) {
      ASSERT_TRUE(read);
      EXPECT_TRUE(std::signbit(read->toDouble()));
    }
  }
  const auto written = plist::toXml(QVariantMap{{"z", -0.0}});
  ASSERT_TRUE(written);
  EXPECT_TRUE(std::signbit(plist::dictFromData(*written)->value("z").toDouble()));
}
