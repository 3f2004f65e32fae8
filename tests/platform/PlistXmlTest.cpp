#include <QDateTime>
#include <QPointF>
#include <QProcess>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <gtest/gtest.h>
#include <limits>

#include "platform/Files.h"
#include "platform/Plist.h"
#include "support/TempDir.h"
#include "support/Wait.h"

namespace {

QVariantMap tree() {
  QVariantList shapes;
  for (int i = 0; i < 3; ++i)
    shapes.append(QVariantMap{{"type", qint64(i)}, {"points", QByteArray("\x00\x00\x80\x3f\xff", 5 - i)}});
  return QVariantMap{
      {"3.1", QVariantMap{{"Pages", QVariantMap{{"1", QVariantMap{{"Shapes", shapes}}}}}}},
      {"Escapes", QString("a < b & c > d \"q\" 'a' \t tab\nline")},
      {"Unicode", QString::fromUtf8("Ritning ä/ö – 图")},
      {"<key & more>", true},
      {"No", false},
      {"Empty dict", QVariantMap{}},
      {"Empty array", QVariantList{}},
      {"Empty string", QString("")},
      {"Ints", QVariantList{qint64(0), qint64(-42), std::numeric_limits<qint64>::max(),
                            std::numeric_limits<qint64>::min() + 1}},
      {"Reals", QVariantList{0.1, -2.5, 1e300, 5e-324, 2.0, double(float(0.3f))}},
      {"Bytes", QByteArray()},
  };
}

}  // namespace

TEST(PlistXml, WriterAgreesWithTheLibraryAndPlistutil) {
  const QVariantMap t = tree();
  auto ours = plist::toXml(t);
  auto theirs = plist::toXmlWithLibplist(t);
  ASSERT_TRUE(ours && theirs);
  EXPECT_EQ(plist::dictFromData(*ours), t);
  EXPECT_EQ(plist::dictFromData(*ours), plist::dictFromData(*theirs));

  testsupport::TempDir dir;
  const QString xml = dir.file("a.plist"), bin = dir.file("a.bin");
  ASSERT_TRUE(plist::writeXmlFile(xml, t));
  QProcess p;
  p.start("plistutil", {"-i", xml, "-o", bin, "-f", "bin"});
  ASSERT_TRUE(p.waitForFinished(20000));
  EXPECT_EQ(p.exitCode(), 0);
  EXPECT_EQ(plist::readDictFile(bin), t);
}

TEST(PlistXml, WhatTheWriterLeavesToTheLibrary) {
  // Texts with control characters go through the library; dates are
  // written here (the library's writer stops at the 32-bit edge).
  const QVariantMap dated{{"When", QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC)}};
  auto xml = plist::toXml(dated);
  ASSERT_TRUE(xml);
  EXPECT_EQ(plist::dictFromData(*xml), dated);
  EXPECT_EQ(plist::toXml(QVariantMap{{"c", QString("bell\x07")}}),
            plist::toXmlWithLibplist(QVariantMap{{"c", QString("bell\x07")}}));
  // Values no property list holds are refused by both.
  for (const QVariant& bad : {QVariant(std::numeric_limits<double>::infinity()), QVariant(QPointF(1, 2))}) {
    EXPECT_FALSE(plist::toXml(QVariantMap{{"x", bad}}));
    EXPECT_FALSE(plist::toXmlWithLibplist(QVariantMap{{"x", bad}}));
  }
}

// The direct reader gives what the library's path gives, for the writer's
// output (ours and the library's, plistutil's layout) and for the forms it
// hands to the library: comments, CDATA, character references, dates, hexadecimal or
// signed integers, carriage returns, a byte order mark, empty elements.
TEST(PlistXml, ReaderAgreesWithTheLibrary) {
  const QVariantMap t = tree();
  const QByteArray head =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n";
  QList<QByteArray> docs{*plist::toXml(t), *plist::toXmlWithLibplist(t)};
  for (const char* body : {
           "<dict><!-- note --><key>a</key><integer>1</integer></dict>",
           "<dict><key>a</key><string><![CDATA[x < y]]></string></dict>",
           "<dict><key>a&#x41;</key><string>&#66;&amp;</string></dict>",
           "<dict><key>d</key><date>2024-05-01T10:20:30Z</date></dict>",
           "<array><integer>0x1F</integer><integer>+7</integer><integer>-7</integer><integer>007</integer></array>",
           "<array><real>1.5e3</real><real>-0.25</real><real>3</real></array>",
           "<array><string>a\r\nb</string><string/><data/><dict/><array/><true/><false/></array>",
           "<dict><key>x</key><data>AAEC\n\tAw==</data><key>x</key><string>later</string></dict>",
           "<array><integer>18446744073709551615</integer></array>",
       }) {
    docs.append(head + body + "\n</plist>\n");
  }
  docs.append("\xEF\xBB\xBF" + head + "<string>bom</string></plist>");
  docs.append(head + "<string>unterminated");
  docs.append(head + "<dict><key>a</key></dict></plist>");
  for (const QByteArray& doc : docs) {
    SCOPED_TRACE(doc.left(300).toStdString());
    EXPECT_EQ(plist::fromData(doc), plist::fromDataWithLibplist(doc));
  }
  EXPECT_EQ(plist::fromData(docs[0]), QVariant(t));
}

// Kept fragments: a dictionary shared with the last writing is reused, a
// changed copy is written afresh, and the bytes never differ from a writing
// without them.
TEST(PlistXml, FragmentsReuseOnlySharedDictionaries) {
  QVariantMap pages;
  for (int p = 1; p <= 3; ++p) pages.insert(QString::number(p), tree());
  QVariantMap root{{"Pages", pages}};
  plist::XmlFragments kept(2);
  EXPECT_EQ(plist::toXml(root, &kept), plist::toXml(root));
  EXPECT_EQ(kept.count(), 3);
  EXPECT_EQ(kept.reused(), 0);
  EXPECT_EQ(plist::toXml(root, &kept), plist::toXml(root));
  EXPECT_EQ(kept.reused(), 3);

  // A nested change deep inside page 2 makes page 2 a copy.
  QVariantMap page2 = pages.value("2").toMap();
  QVariantMap nested = page2.value("3.1").toMap();
  nested.insert("Changed", true);
  page2.insert("3.1", nested);
  pages.insert("2", page2);
  pages.remove("3");
  root.insert("Pages", pages);
  EXPECT_EQ(plist::toXml(root, &kept), plist::toXml(root));
  EXPECT_EQ(kept.reused(), 1);
  EXPECT_EQ(kept.count(), 2);  // page 3 is let go
  EXPECT_TRUE(plist::toXml(root, &kept)->contains("<key>Changed</key>"));
}

// Damaged files must read exactly as the library reads them: the same values
// or nothing, never a half-read tree.
TEST(PlistXml, DamagedFilesReadAsTheLibraryReadsThem) {
  auto xml = plist::toXml(tree());
  ASSERT_TRUE(xml);
  const QByteArray good = *xml;
  auto same = [](const QByteArray& bytes) {
    const auto ours = plist::fromData(bytes);
    const auto theirs = plist::fromDataWithLibplist(bytes);
    if (ours.has_value() != theirs.has_value()) return false;
    return !ours || *ours == *theirs;
  };
  for (qsizetype cut = 0; cut < good.size(); cut += 7)
    EXPECT_TRUE(same(good.left(cut))) << "cut at " << cut;
  // Single-byte damage at spread-out places of the body, with characters
  // that matter to the markup (the prolog and the plist tag are read
  // leniently).
  const char bytes[] = {'<', '>', '/', '&', '"', 'x', '\0', '\n', '9', '-'};
  int n = 0;
  for (qsizetype at = good.indexOf("<dict>"); at < good.size(); at += 5) {
    QByteArray damaged = good;
    damaged[at] = bytes[n++ % int(sizeof bytes)];
    EXPECT_TRUE(same(damaged)) << "byte " << at << " set to code " << int(damaged.at(at));
  }
}

namespace {

const QByteArray kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n";

// A data file of a few megabytes: large dictionaries and arrays nested in
// each other, runs of small values, a single large value, texts with
// escapes and outside ASCII, deep nesting inside a small value.
QVariantMap largeTree(int firstPageObjects = 6000) {
  QVariantMap pages;
  for (int p = 1; p <= 6; ++p) {
    QVariantList shapes;
    QVariantMap cameras;
    const int n = p == 1 ? firstPageObjects : 400;
    for (int i = 0; i < n; ++i) {
      const QString id = QString("p%1o%2").arg(p).arg(i);
      shapes.append(QVariantMap{{"ShapeId", id},
                                {"Name", QString::fromUtf8("Dörr & <fönster> – 图 %1").arg(i)},
                                {"ShapeData", QVariantList{QVariantMap{{"type", qint64(i % 5)},
                                                                       {"points", QByteArray(8, char(i))}}}},
                                {"Scale", 0.5 + i},
                                {"IsLocked", i % 2 == 0}});
      if (i % 4 == 0) cameras.insert(id, QVariantMap{{"Number", qint64(-i)}, {"Empty", QVariantMap{}}});
    }
    QVariant deep = QString("bottom");
    for (int d = 0; d < 100; ++d) deep = QVariantList{deep};
    pages.insert(QString::number(p), QVariantMap{{"Shapes", shapes}, {"Cameras", cameras}, {"Deep", deep}});
  }
  return QVariantMap{{"3.1", QVariantMap{{"Pages", pages}}},
                     {"Photo", QByteArray(400 * 1024, '\x5a')},
                     {"Note", QString(300 * 1024, QChar(u'ö'))},
                     {"Tail", qint64(7)}};
}

bool sameAsLibrary(const QByteArray& bytes) {
  const auto ours = plist::fromData(bytes);
  const auto theirs = plist::fromDataWithLibplist(bytes);
  if (ours.has_value() != theirs.has_value()) return false;
  return !ours || *ours == *theirs;
}

}  // namespace

// Large documents are read in pieces on the thread pool; the tree must be
// the one the library reads, in the writers' layouts.
TEST(PlistXml, LargeDocumentsReadAsAWhole) {
  const QVariantMap t = largeTree();
  for (const auto& xml : {plist::toXml(t), plist::toXmlWithLibplist(t)}) {
    ASSERT_TRUE(xml);
    ASSERT_GT(xml->size(), 2 * 1024 * 1024);
    EXPECT_EQ(plist::fromData(*xml), QVariant(t));
  }
}

// The ends of values are first guessed from the writer's indentation;
// closing tags indented otherwise (a hand edit, another writer) still read
// the whole tree.
TEST(PlistXml, LargeDocumentsIndentedUnevenlyReadAsAWhole) {
  const QVariantMap t = largeTree(3000);
  auto xml = plist::toXml(t);
  ASSERT_TRUE(xml);
  QByteArray uneven = *xml;
  // A shape record's closing tag one level out, another one level in, and a
  // record closed on the line of its last value.
  const qsizetype a = uneven.indexOf("\n\t\t\t\t\t</dict>", uneven.size() / 5);
  ASSERT_GT(a, 0);
  uneven.remove(a + 1, 1);
  const qsizetype b = uneven.indexOf("\n\t\t\t\t\t</dict>", uneven.size() / 3);
  ASSERT_GT(b, 0);
  uneven.insert(b + 1, "\t");
  const qsizetype c = uneven.indexOf("\n\t\t\t\t\t</dict>", uneven.size() / 2);
  ASSERT_GT(c, 0);
  uneven.replace(c, 6, " ");
  // Read directly, not handed to the library's slower path.
  bool plain = false;
  EXPECT_EQ(plist::dictFromData(uneven, plain), t);
  EXPECT_TRUE(plain);
}

// Keys out of order and keys given twice (the later one holds), spread over
// many pieces and over the large values walked through.
TEST(PlistXml, LargeDictionariesKeepTheLastOfRepeatedKeys) {
  QByteArray body = "<dict>\n";
  for (int i = 20000; i > 0; --i) {
    body += "<key>k" + QByteArray::number(i % 7000) + "</key>\n<dict><key>i</key><integer>" +
            QByteArray::number(i) + "</integer><key>t</key><string>&lt;&amp;&gt; " +
            QByteArray::number(i) + " \xC3\xA5</string></dict>\n";
    if (i % 5000 == 0) body += "<key>big</key>\n<array>" + QByteArray(300 * 1024, ' ') + "<true/></array>\n";
  }
  body += "</dict>\n";
  const QByteArray doc = kHead + body + "</plist>\n";
  const auto ours = plist::dictFromData(doc);
  ASSERT_TRUE(ours);
  EXPECT_EQ(ours->size(), 7001);
  EXPECT_EQ(plist::integer(plist::dict(*ours, "k1").value_or(QVariantMap()), "i"), 1);
  EXPECT_EQ(plist::string(plist::dict(*ours, "k6999").value_or(QVariantMap()), "t"),
            QString::fromUtf8("<&> 6999 å"));
  EXPECT_EQ(QVariant(*ours), plist::fromDataWithLibplist(doc));
}

// Damage anywhere in a large document: the same values or nothing, as the
// library reads it; never a half-read tree, never a hang.
TEST(PlistXml, DamagedLargeDocumentsReadAsTheLibraryReadsThem) {
  auto xml = plist::toXml(largeTree(1500));
  ASSERT_TRUE(xml);
  const QByteArray good = *xml;
  const qsizetype step = good.size() / 11;
  const char bytes[] = {'<', '>', '/', '&', 'x', '\n', '9'};
  int n = 0;
  for (qsizetype at = good.indexOf("<dict>") + 3; at < good.size(); at += step) {
    SCOPED_TRACE(at);
    EXPECT_TRUE(sameAsLibrary(good.left(at)));
    // Markup characters somewhere in the next few tags.
    for (qsizetype k = at; k < at + 40 && k < good.size(); k += 9) {
      QByteArray damaged = good;
      damaged[k] = bytes[n++ % int(sizeof bytes)];
      EXPECT_TRUE(sameAsLibrary(damaged)) << "byte " << k << " set to code " << int(damaged.at(k));
    }
  }
  // A tag that ends the wrong element, deep in a run and in a walked array.
  QByteArray crossed = good;
  crossed.replace(crossed.indexOf("</array>", good.size() / 2), 8, "</dict> ");
  EXPECT_FALSE(plist::fromData(crossed));
  EXPECT_FALSE(plist::fromDataWithLibplist(crossed));
}

// Read from a pool thread while the pool has no other thread free: the
// pieces are read by the waiting reader itself.
TEST(PlistXml, LargeDocumentReadOnABusyPool) {
  auto xml = plist::toXml(largeTree());
  ASSERT_TRUE(xml);
  QThreadPool* pool = QThreadPool::globalInstance();
  const int threads = pool->maxThreadCount();
  pool->setMaxThreadCount(1);
  auto read = QtConcurrent::run([&] { return plist::fromData(*xml); });
  const bool finished = testsupport::waitFor([&] { return read.isFinished(); }, 30000);
  pool->setMaxThreadCount(threads);
  ASSERT_TRUE(finished);
  EXPECT_EQ(read.result(), QVariant(largeTree()));
}
