// The project store on its own: no application context, only a temporary
// folder.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "context/QVProjectStore.h"
#include "platform/Files.h"

namespace {

class QVProjectStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    before = QVProjectStore::storageRoot();
    QVProjectStore::setStorageRoot(tmp.path());
  }
  void TearDown() override { QVProjectStore::setStorageRoot(before); }
  QTemporaryDir tmp;
  QString before;
};

TEST_F(QVProjectStoreTest, MakesItsTreeAndNamesDrawingFilesWithoutTheContext) {
  QVProjectStore store;
  EXPECT_FALSE(store.createCurrentUserFolders());  // no user yet
  const QString root = store.getProjectFilesPath();
  EXPECT_EQ(root, tmp.path() + "/ProjectFiles");
  EXPECT_TRUE(files::exists(root + "/CACHEDIR.TAG"));
  EXPECT_TRUE(store.getTempPathFile("Temp.plist").isEmpty());

  store.setPathCurrentUser(root + "/u1");
  ASSERT_TRUE(store.createCurrentUserFolders());
  for (const QString& p : {store.pathPdfDataPlists(), store.pathPelkoZezareFiles(), store.pathDropboxFiles(),
                           store.pathTemporaryFiles(), store.pathSymbols(), store.pathStaticFiles(),
                           store.pathTemp(), store.pathPhotos()})
    EXPECT_TRUE(files::isDir(p)) << p.toStdString();
  EXPECT_EQ(store.pathFileProjectPdfsPlist(), root + "/u1/Plists/ProjectPdfs.plist");

  const QString drawing = store.pathPelkoZezareFiles() + "/P1/A.pdf";
  const QString partial = store.getDrawingPartialPath(drawing);
  EXPECT_EQ(partial, "Pelko Zezare Files/P1/A");
  EXPECT_EQ(store.drawingDataPathFile(partial, "A_Local.plist"),
            store.pathPdfDataPlists() + "/Pelko Zezare Files/P1/A_Local.plist");
  EXPECT_EQ(store.getDrawingPartialPath(store.pathStaticFiles() + "/startup.pdf"), "startup");
  EXPECT_EQ(store.getSymbolPathFile("a/b.PNG"), store.pathSymbols() + "/a_b.PNG");
  EXPECT_TRUE(store.getTempPathFile("../x").isEmpty());

  // Removal stays inside the root, and never takes the root itself.
  QTemporaryDir outside;
  ASSERT_TRUE(files::writeAtomic(outside.path() + "/keep", "x"));
  EXPECT_FALSE(store.deleteFileOrPath(outside.path() + "/keep"));
  EXPECT_FALSE(store.deleteFileOrPath(root));
  EXPECT_TRUE(files::exists(outside.path() + "/keep"));
  EXPECT_TRUE(store.deleteFileOrPath(store.pathTemp()));
  EXPECT_FALSE(files::exists(store.pathTemp()));
}

}  // namespace
