#include <QDateTime>
#include <QPointF>
#include <QProcess>
#include <gtest/gtest.h>
#include <limits>

#include "platform/Files.h"
#include "platform/Plist.h"
#include "support/TempDir.h"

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
  // Dates and texts with control characters go through the library.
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

// The direct reader gives what the library gives, for the writer's output
// (ours and the library's, plistutil's layout) and for the forms it hands to
// the library: comments, CDATA, character references, dates, hexadecimal or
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
