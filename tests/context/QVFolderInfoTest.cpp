// Folder listings and the open drawing's names.
#include <QDir>

#include "ContextFixture.h"
#include "context/QVFolderInfo.h"
#include "platform/Files.h"

namespace {

using FolderListing = ContextTest;

// Six entries go in and three come out: the image, the text file and the file without an extension
// are dropped. Plan.PDF shows that the extension's case does not matter.
TEST_F(FolderListing, ListsFoldersAndPdfsOnly) {
  const QString f = dir.path() + "/list";
  files::makePath(f + "/Sub");
  files::makePath(f + "/x.pdf");  // a folder so named lists as a PDF
  files::writeAtomic(f + "/Plan.PDF", "%PDF");
  files::writeAtomic(f + "/photo.jpg", "jpg");
  files::writeAtomic(f + "/notes.txt", "txt");
  files::writeAtomic(f + "/noext", "x");

  QVFolderInfo info;
  info.getFolderContents(f);
  EXPECT_EQ(info.path(), f);
  // Fatal, because the checks below index the list up to 2.
  ASSERT_EQ(info.contents().size(), 3u);
  // The file system's order (here: by name).
  EXPECT_EQ(info.contents()[0]->name(), "Plan");
  EXPECT_EQ(info.contents()[0]->nameWithExt(), "Plan.PDF");
  EXPECT_EQ(info.contents()[0]->type(), CONTENT_TYPE_PDF);
  EXPECT_EQ(info.contents()[1]->name(), "Sub");
  EXPECT_EQ(info.contents()[1]->type(), CONTENT_TYPE_FOLDER);
  EXPECT_TRUE(info.contents()[1]->nameWithExt().isEmpty());
  EXPECT_EQ(info.contents()[2]->name(), "x");
  EXPECT_EQ(info.contents()[2]->type(), CONTENT_TYPE_PDF);

  // A second listing replaces the first; a missing folder lists nothing.
  info.getFolderContents(f + "/Sub");
  EXPECT_TRUE(info.contents().empty());
  info.getFolderContents(f + "/missing");
  EXPECT_TRUE(info.contents().empty());
  // The path is taken over even when the folder does not exist.
  EXPECT_EQ(info.path(), f + "/missing");
}

TEST_F(FolderListing, OpenDrawingNamesAndListSize) {
  h()->initWithOtherInfo();
  h()->readLoginInfo(reply("u1"));
  QVFolderInfo* info = h()->currentfolderInfo();
  EXPECT_TRUE(info->isNoSelectedPdfOnList());
  info->setSelectedPdfOnList("A");
  EXPECT_FALSE(info->isNoSelectedPdfOnList());
  info->updateCurrentPdfPathFile(h()->pathPelkoZezareFiles() + "/P1/A.pdf");
  EXPECT_EQ(info->currentPdfNameWithOutPath(), "A.pdf");
  EXPECT_EQ(info->currentPdfNameWithOutPathAndExtension(), "A");
  // The partial path starts with the drawing folder's own name and drops the extension.
  EXPECT_EQ(info->getCurrentPdfPartialPath(), "Pelko Zezare Files/P1/A");

  // Each row is 44.1 high and an empty list counts as one row: 10 entries give 441. Up to 19
  // entries the rows decide, even at 837.9, above the 700 passed in. From 20 entries on, the
  // height is the 700 itself.
  const struct {
    int n;
    double height;
  } sizes[] = {{0, 44.1}, {1, 44.1}, {10, 441}, {19, 837.9}, {20, 700}, {35, 700}};
  for (const auto& c : sizes) {
    std::vector<std::shared_ptr<QVContentInfo>> entries;
    for (int i = 0; i < c.n; ++i) entries.push_back(QVContentInfo::initWithName("f", CONTENT_TYPE_FOLDER));
    info->setContents(entries);
    const QSizeF s = info->getPdfSelectionViewContentSize(700);
    EXPECT_EQ(s.width(), 500);
    // The tolerance is there because 44.1 has no exact binary form; the entry count is printed to
    // tell which case failed.
    EXPECT_NEAR(s.height(), c.height, 1e-9) << c.n;
  }
}

}  // namespace
