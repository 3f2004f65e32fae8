/*
 * Checks how a drawing record is built from a dictionary and how a drawings folder is pruned down
 * to the records it is given. The record tests feed paths, garbled text and dates straight in and
 * look at the resulting paths and the download decision. The pruning tests lay out small files
 * under a root, pass in the records to keep, and then look at what is left on disk. Tests that
 * touch the disk do so in a temporary folder of their own, so none depends on files left by
 * another.
 */
#include "exchange/QVPlistPdfInfo.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "platform/Files.h"
#include "platform/Plist.h"
#include "support/QtPrint.h"
#include "support/TempDir.h"

namespace {

void touch(const QString& path, const QByteArray& bytes = "x") {
  QDir().mkpath(QFileInfo(path).path());
  files::writeAtomic(path, bytes);
}

// Paths that initWithDictionary refuses are left out, so the result can be shorter than the list
// given. The pruning test with a "../" path relies on this.
std::vector<std::shared_ptr<QVPlistPdfInfo>> records(const QString& root, const QStringList& paths) {
  std::vector<std::shared_ptr<QVPlistPdfInfo>> out;
  for (const QString& p : paths) {
    auto r = QVPlistPdfInfo::initWithDictionary({{"FilePath", p}, {"Date", "2020-01-01 00:00:00"}}, root);
    if (r) out.push_back(r);
  }
  return out;
}

TEST(QVPlistPdfInfo, UnsafePathsMakeNoRecord) {
  testsupport::TempDir tmp;
  // Ending up inside the root is not enough: "a/./b.pdf" would, yet it is refused for its dot
  // step. "." and "a/.." name the root itself.
  for (const char* p : {"", "/etc/x.pdf", "../x.pdf", "a/../../x.pdf", "a/./b.pdf", ".", "a/.."}) {
    SCOPED_TRACE(p);
    EXPECT_FALSE(QVPlistPdfInfo::initWithDictionary({{"FilePath", QString(p)}}, tmp.path()));
  }
  EXPECT_FALSE(QVPlistPdfInfo::initWithDictionary({{"FilePath", 5}}, tmp.path()));
  auto ok = QVPlistPdfInfo::initWithDictionary({{"FilePath", "A/B/c.pdf"}, {"Date", "d"}}, tmp.path());
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->fullPathFile(), tmp.path() + "/A/B/c.pdf");
  EXPECT_EQ(ok->fullPath(), tmp.path() + "/A/B");
  EXPECT_EQ(ok->partialPathFile(), "A/B/c.pdf");
  EXPECT_EQ(ok->date(), "d");
}

TEST(QVPlistPdfInfo, Latin1DeliveredUtf8IsRepaired) {
  const QString ring = QString(QChar(0xE5));  // a with ring
  // The text holds U+00C3 and U+00A5. Taken as Latin-1 these are the bytes C3 A5, which are the
  // UTF-8 form of U+00E5.
  EXPECT_EQ(QVPlistPdfInfo::repairLatin1(QString::fromUtf8("Pl\xC3\x83\xC2\xA5n.pdf")), "Pl" + ring + "n.pdf");
  // As a Latin-1 byte, E5 would open a three-byte UTF-8 sequence, but "n" cannot continue it, so
  // the text must stay as it is.
  EXPECT_EQ(QVPlistPdfInfo::repairLatin1("Pl" + ring + "n.pdf"), "Pl" + ring + "n.pdf");
  EXPECT_EQ(QVPlistPdfInfo::repairLatin1("plain/a.pdf"), "plain/a.pdf");
  // U+20AC has no Latin-1 byte, so there is nothing to reinterpret.
  EXPECT_EQ(QVPlistPdfInfo::repairLatin1(QString::fromUtf8("\xE2\x82\xAC.pdf")), QString::fromUtf8("\xE2\x82\xAC.pdf"));
}

TEST(QVPlistPdfInfo, DownloadDecisionByDate) {
  testsupport::TempDir tmp;
  const QString file = tmp.file("a.pdf");
  touch(file);
  const QDateTime local = QDateTime::fromString("2024-05-06 07:08:09", "yyyy-MM-dd HH:mm:ss");
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Qt sets a file time only through an open file, hence the block, which closes it again before
    // the records look at it.
    ASSERT_TRUE(f.setFileTime(local, QFileDevice::FileModificationTime));
  }
  struct Case {
    const char* date;
    bool download;
  };
  // Only a date later than the file's own asks for a download, here by one second. Equal, earlier
  // and unreadable dates keep the file.
  for (const Case& c : {Case{"2024-05-06 07:08:09", false}, Case{"2024-05-06 07:08:10", true},
                        Case{"2024-05-06 07:08:08", false}, Case{"not a date", false}, Case{"", false}}) {
    SCOPED_TRACE(c.date);
    auto r = QVPlistPdfInfo::initWithDictionary({{"FilePath", "a.pdf"}, {"Date", QString(c.date)}}, tmp.path());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->checkIsItemExistAndDateToDownload(), c.download);
  }
  // A missing file is fetched whatever its date says, even an unreadable one.
  auto missing = QVPlistPdfInfo::initWithDictionary({{"FilePath", "b.pdf"}, {"Date", "x"}}, tmp.path());
  EXPECT_TRUE(missing->checkIsItemExistAndDateToDownload());
}

TEST(Catalogue, PruneKeepsListedDrawingsTheirFoldersAndOtherFiles) {
  testsupport::TempDir tmp;
  const QString root = tmp.path() + "/Pelko Zezare Files";
  touch(root + "/A/B/listed.pdf");
  touch(root + "/A/B/other.pdf");
  touch(root + "/A/B/notes.txt");
  touch(root + "/A/D/x.pdf");
  touch(root + "/A/D/keep-not.txt");
  touch(root + "/A/readme.txt");
  // The extension is matched without regard to case.
  touch(root + "/A/SHOUT.PDF");
  touch(root + "/top.txt");
  touch(root + "/top.pdf");
  catalogue::prune(root, records(root, {"A/B/listed.pdf"}));
  EXPECT_TRUE(files::exists(root + "/A/B/listed.pdf"));
  EXPECT_FALSE(files::exists(root + "/A/B/other.pdf"));
  EXPECT_TRUE(files::exists(root + "/A/B/notes.txt"));
  // No listed drawing lies under this folder, so it goes whole, its text file included. A/B and A
  // stay because listed.pdf is below them.
  EXPECT_FALSE(files::exists(root + "/A/D"));
  EXPECT_TRUE(files::exists(root + "/A/readme.txt"));
  EXPECT_FALSE(files::exists(root + "/A/SHOUT.PDF"));
  EXPECT_TRUE(files::exists(root + "/top.txt"));
  EXPECT_FALSE(files::exists(root + "/top.pdf"));
}

TEST(Catalogue, EmptyItemsRemovesEveryDrawingAndFolder) {
  testsupport::TempDir tmp;
  const QString root = tmp.path() + "/Pelko Zezare Files";
  touch(root + "/A/a.pdf");
  touch(root + "/b.pdf");
  touch(root + "/keep.txt");
  const QString file = tmp.file("ProjectPdfs.plist");
  // An empty dictionary is a valid catalogue with no drawings, which is not the same as having no
  // catalogue.
  ASSERT_TRUE(plist::writeXmlFile(file, QVariantMap{{"Items", QVariantMap()}}));
  auto recs = catalogue::readFile(file, root);
  ASSERT_TRUE(recs);
  EXPECT_TRUE(recs->empty());
  catalogue::prune(root, *recs);
  EXPECT_EQ(files::list(root), QStringList{"keep.txt"});
}

TEST(Catalogue, ANonCatalogueReadsAsAbsent) {
  testsupport::TempDir tmp;
  const QString file = tmp.file("ProjectPdfs.plist");
  // The answer must be absent, not an empty list: pruning with an empty list would remove every
  // drawing.
  for (const QByteArray& bytes : {QByteArray("<html>error</html>"), QByteArray()}) {
    files::writeAtomic(file, bytes);
    EXPECT_FALSE(catalogue::readFile(file, tmp.path()));
  }
  plist::writeXmlFile(file, QVariantMap{{"Items", QVariantList{}}});
  EXPECT_FALSE(catalogue::readFile(file, tmp.path()));
}

TEST(Catalogue, PruneNeverFollowsLinksNorLeavesTheRoot) {
  testsupport::TempDir tmp;
  const QString root = tmp.path() + "/Pelko Zezare Files";
  const QString outside = tmp.path() + "/outside";
  touch(outside + "/precious.pdf");
  touch(outside + "/sub/deep.pdf");
  touch(root + "/A/listed.pdf");
  QDir().mkpath(root + "/A");
  // One link leads to a folder and one to a file. Both must go as links, with their targets left
  // alone.
  ASSERT_TRUE(QFile::link(outside, root + "/A/linked"));
  ASSERT_TRUE(QFile::link(outside + "/precious.pdf", root + "/A/alias.pdf"));
  // A listed path that reaches through the link must not make it a folder
  // of ours either.
  catalogue::prune(root, records(root, {"A/listed.pdf", "../outside/precious.pdf"}));
  EXPECT_TRUE(files::exists(outside + "/precious.pdf"));
  EXPECT_TRUE(files::exists(outside + "/sub/deep.pdf"));
  EXPECT_FALSE(QFileInfo(root + "/A/linked").isSymLink());
  EXPECT_FALSE(QFileInfo(root + "/A/alias.pdf").isSymLink());
  EXPECT_TRUE(files::exists(root + "/A/listed.pdf"));
  EXPECT_TRUE(files::exists(tmp.path() + "/outside"));
}

}  // namespace
