/*
 * Sends one nested sample tree through the plist functions as XML and binary, and compares what
 * comes back with the original. The plistutil tool serves as a second implementation, so an error
 * made alike in writing and reading would still show. The remaining tests cover input that must
 * read as absent, a value that must not be written, and lookups that check an entry's type.
 */
#include "platform/Plist.h"

#include <QProcess>
#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace {

QVariantMap sample() {
  QVariantMap inner{{"Color", "1.000000,0.000000,0.000000,1.000000"}, {"n", qint64(-42)}};
  // The byte array is given its length because it starts with a zero byte, where a plain C string
  // would end.
  return QVariantMap{{"3.1", QVariantMap{{"1", QVariantList{inner, inner}}}},
                     {"Name", QString::fromUtf8("Ritning ä/ö")},
                     {"Real", 2.5},
                     {"Flag", true},
                     {"When", QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC)},
                     {"Bytes", QByteArray("\x00\x01\xff", 3)}};
}

QString run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(20000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

TEST(Plist, WrittenFileReadsBackThroughIndependentReader) {
  testsupport::TempDir dir;
  const QString xml = dir.file("a.plist"), bin = dir.file("a.bin");
  ASSERT_TRUE(plist::writeXmlFile(xml, sample()));
  // plistutil converts our XML to binary; reading that binary must give the
  // same tree, so both directions agree with another implementation.
  run("plistutil", {"-i", xml, "-o", bin, "-f", "bin"});
  // If plistutil could not run, bin does not exist and the read comes back empty, which stops the
  // test at the next line.
  auto back = plist::readDictFile(bin);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, sample());
  const QString text = run("plistutil", {"-i", bin, "-f", "xml"});
  EXPECT_TRUE(text.contains("<integer>-42</integer>")) << text.toStdString();
  EXPECT_TRUE(text.contains("<real>2.5")) << text.toStdString();
}

TEST(Plist, BinaryBytesRoundTrip) {
  auto bin = plist::toBinary(sample());
  ASSERT_TRUE(bin.has_value());
  EXPECT_TRUE(bin->startsWith("bplist00"));
  EXPECT_EQ(plist::dictFromData(*bin), sample());
}

TEST(Plist, MissingTruncatedOrWrongFilesReadAsAbsent) {
  testsupport::TempDir dir;
  EXPECT_FALSE(plist::readFile(dir.file("none.plist")));
  auto xml = plist::toXml(sample());
  ASSERT_TRUE(xml);
  auto bin = plist::toBinary(sample());
  // Binary plists end in a 32-byte trailer, so cutting 9 bytes leaves it incomplete; half the XML
  // lacks its closing tags.
  for (const QByteArray& bytes : {xml->left(xml->size() / 2), bin->left(bin->size() - 9),
                                  QByteArray("\xff\xd8\xff\xe0 not a plist"), QByteArray()}) {
    EXPECT_FALSE(plist::fromData(bytes)) << bytes.left(20).toStdString();
  }
  // An array at the top is not a dictionary.
  auto arr = plist::toXml(QVariantList{1, 2});
  EXPECT_TRUE(plist::fromData(*arr));
  EXPECT_FALSE(plist::dictFromData(*arr));
}

TEST(Plist, NonFiniteRealIsNotWritten) {
  testsupport::TempDir dir;
  QVariantMap m{{"x", std::numeric_limits<double>::quiet_NaN()}};
  EXPECT_FALSE(plist::toXml(m));
  EXPECT_FALSE(plist::writeXmlFile(dir.file("x.plist"), m));
  // The refused tree must not leave an empty or partial file behind.
  EXPECT_FALSE(QFile::exists(dir.file("x.plist")));
}

TEST(Plist, TypedLookups) {
  const QVariantMap d{{"s", "text"},  {"i", qint64(7)}, {"r", 1.5},
                      {"b", true},    {"inf", std::numeric_limits<double>::infinity()},
                      {"d", QVariantMap{}}, {"a", QVariantList{}}};
  EXPECT_EQ(plist::string(d, "s"), "text");
  EXPECT_EQ(plist::string(d, "missing"), "");
  EXPECT_EQ(plist::string(d, "i"), "");  // wrong type reads as missing
  EXPECT_FALSE(plist::boolean(d, "missing"));
  EXPECT_FALSE(plist::boolean(d, "s"));
  EXPECT_TRUE(plist::boolean(d, "b"));
  EXPECT_EQ(plist::integer(d, "i"), 7);
  // The fraction is dropped: 1.5 reads as 1, not 2.
  EXPECT_EQ(plist::integer(d, "r"), 1);
  EXPECT_FALSE(plist::integer(d, "s"));
  EXPECT_EQ(plist::real(d, "i"), 7.0);
  EXPECT_FALSE(plist::real(d, "inf"));
  // Infinity counts as missing although the entry is a real, so the given default is returned.
  EXPECT_EQ(plist::real(d, "inf", 1.0), 1.0);
  // Containers that are present but empty still count as found.
  EXPECT_TRUE(plist::dict(d, "d"));
  EXPECT_FALSE(plist::dict(d, "a"));
  EXPECT_TRUE(plist::array(d, "a"));
  EXPECT_FALSE(plist::array(d, "s"));
}
