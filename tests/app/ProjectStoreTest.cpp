// The project store: root, login adoption and user folders, file naming.
#include "support/FreshContext.h"
#include "support/LaunchSteps.h"
#include <QDir>
#include <QFileInfo>

#include "app/AppContextFixture.h"
#include "context/QVFolderInfo.h"
#include "context/QVLoginCredentialsInfo.h"
#include "context/QVLoginInfo.h"
#include "workspace/QVPdfContainerState.h"
#include "platform/Files.h"
#include "platform/Plist.h"
#include "platform/Resources.h"

namespace {

using ProjectStore = AppContextTest;

// Follows the storage from the creation of its root, through a login reply whose user id names a
// folder below it, to the paths handed out for single files. Paths below the user folder stay
// empty until a login is accepted, so the tests call initWithOtherInfo and then readLoginInfo
// before asking for them. freshContext starts again from what is on disk, which is how a later run
// is played. The last tests record which screens or requests a launch leads to.
TEST_F(ProjectStore, FirstRunCreatesAndMarksRootLaterRunsDoNotMarkAgain) {
  EXPECT_FALSE(files::exists(root()));
  // Asking for the path is what creates the folder; there is no separate call for it.
  EXPECT_EQ(h()->getProjectFilesPath(), root());
  EXPECT_TRUE(files::isDir(root()));
  const auto tag = files::readAll(root() + "/CACHEDIR.TAG");
  ASSERT_TRUE(tag);
  // This is the fixed header of the cache directory tag, a convention by which backup programs can
  // recognise a folder to leave out.
  EXPECT_TRUE(tag->startsWith("Signature: 8a477f597d28d172789f06886806bc55"));
  EXPECT_EQ(h()->pathFileLoginPlist(), root() + "/LoginInfoFromDB.plist");
  EXPECT_EQ(h()->pathFileLoginCredentialsPlist(), root() + "/LoginCredentials.plist");
  EXPECT_EQ(h()->pathFileSettingsPlist(), root() + "/Settings.plist");

  // A later run finds the root and leaves it as it is.
  ASSERT_TRUE(files::remove(root() + "/CACHEDIR.TAG"));
  testsupport::freshContext();
  EXPECT_EQ(h()->getProjectFilesPath(), root());
  // The marker is written only when the root is created, so removing it by hand lasts.
  EXPECT_FALSE(files::exists(root() + "/CACHEDIR.TAG"));
}

TEST_F(ProjectStore, RefusedLoginsWriteNothingAndMakeNoFolder) {
  // Three kinds of refusal: a reply that denies the login, an application name that is not
  // accepted, and a user id that could not serve as a single folder name because it is empty, a
  // dot name, or holds a slash or a null character. The last two entries have no usable login
  // dictionary at all.
  const QVariantMap refusals[] = {
      reply("u1", "Pelko Zezare", false),  reply("u1", "sorel"), reply("u1", "Other"),
      reply(""),   reply("."),  reply(".."), reply("a/b"), reply("../x"),
      reply(QString("a") + QChar(0) + "b"), QVariantMap(),
      QVariantMap{{"LoginInfo", "not a dictionary"}},
  };
  h()->initWithOtherInfo();
  for (const auto& r : refusals) {
    h()->readLoginInfo(r);
    // Each part may be true on its own, as for a good user with a foreign application name; only
    // both together count as accepted.
    EXPECT_FALSE(h()->loginInfoDB()->isLoggedIn() && h()->isValidApplicationName());
  }
  EXPECT_FALSE(files::exists(h()->pathFileLoginCredentialsPlist()));
  // Only the root's own marker is there.
  EXPECT_EQ(files::list(root()), QStringList({"CACHEDIR.TAG"}));
  // This is where the id "../x" would have led from the root.
  EXPECT_FALSE(files::exists(dir.path() + "/x"));
  EXPECT_TRUE(h()->pathCurrentUser().isEmpty());
  EXPECT_TRUE(h()->pathPdfs().isEmpty());
}

TEST_F(ProjectStore, AcceptedApplicationNamesAreExact) {
  for (const QString& app : QStringList{"Pelko Zezare", "Sorel", "Mivon"}) {
    h()->setLoginInfoDB(QVLoginInfo::initWithDictionary(reply("u", app)));
    EXPECT_TRUE(h()->isValidApplicationName()) << app.toStdString();
  }
  // Near misses: the comparison minds capitals and does not trim, so "Mivon" with a blank at the
  // end is refused.
  for (const QString& app : QStringList{"sorel", "SOREL", "Pelko zezare", "Mivon ", ""}) {
    h()->setLoginInfoDB(QVLoginInfo::initWithDictionary(reply("u", app)));
    EXPECT_FALSE(h()->isValidApplicationName()) << app.toStdString();
  }
}

TEST_F(ProjectStore, ValidLoginMakesTheUserFoldersAndCopiesTheStartDrawingOnce) {
  h()->initWithOtherInfo();
  h()->readLoginInfo(reply("u42", "Sorel"));
  const QString user = root() + "/u42";
  EXPECT_EQ(h()->pathCurrentUser(), user);
  const QStringList folders = {"Plists/PdfDataPlists", "Plists", "Pdfs", "Pdfs/Pelko Zezare Files",
                               "Pdfs/Dropbox Files", "Pdfs/Temporary Files", "Symbols",
                               "StaticFiles", "Temp", "Photos"};
  for (const QString& f : folders) EXPECT_TRUE(files::isDir(user + "/" + f)) << f.toStdString();
  EXPECT_EQ(h()->pathPdfDataPlists(), user + "/Plists/PdfDataPlists");
  EXPECT_EQ(h()->pathPelkoZezareFiles(), user + "/Pdfs/Pelko Zezare Files");
  EXPECT_EQ(h()->pathFileProjectPdfsPlist(), user + "/Plists/ProjectPdfs.plist");
  // After the login the current folder is the top of the user's drawings.
  EXPECT_EQ(h()->currentfolderInfo()->path(), user + "/Pdfs");

  const QString startup = user + "/StaticFiles/startup.pdf";
  EXPECT_EQ(h()->getStartupPdfPathFile(), startup);
  EXPECT_EQ(files::readAll(startup), files::readAll(res::path("startup.pdf")));

  // A second login of the same user keeps the copy there, even a changed one.
  ASSERT_TRUE(files::writeAtomic(startup, "changed"));
  h()->readLoginInfo(reply("u42", "Sorel"));
  EXPECT_EQ(files::readAll(startup), QByteArray("changed"));

  // The credentials carry the identifiers in memory and are logged in.
  EXPECT_EQ(h()->loginCredentialsInfo()->userId(), "u42");
  EXPECT_EQ(h()->loginCredentialsInfo()->companyId(), "C7");
  EXPECT_TRUE(h()->loginCredentialsInfo()->isLoggedIn());
}

TEST_F(ProjectStore, CopiesNeverOverwriteUnlessAsked) {
  h()->getProjectFilesPath();
  const QString a = root() + "/a.txt", b = root() + "/b.txt";
  files::writeAtomic(a, "new");
  files::writeAtomic(b, "old");
  h()->copyFileAtPath(a, b);
  EXPECT_EQ(files::readAll(b), QByteArray("old"));
  h()->copyFileAtPathWithOverride(a, b);
  EXPECT_EQ(files::readAll(b), QByteArray("new"));
  // A missing source must leave the target alone, in the overriding variant too, so the old file
  // may not be removed before the new one is known to exist.
  h()->copyFileAtPath(root() + "/missing", b);
  h()->copyFileAtPathWithOverride(root() + "/missing", b);
  EXPECT_EQ(files::readAll(b), QByteArray("new"));
}

TEST_F(ProjectStore, DeleteStaysInsideTheStorageRoot) {
  // Before the root is set up nothing can be deleted.
  const QString outside = dir.file("outside.txt");
  files::writeAtomic(outside, "x");
  EXPECT_FALSE(QVHelper::deleteFileOrPath(outside));
  h()->getProjectFilesPath();
  EXPECT_FALSE(QVHelper::deleteFileOrPath(outside));
  // The text begins with the root's path, but the parent step leads to the file outside, so the
  // path has to be resolved before it is compared.
  EXPECT_FALSE(QVHelper::deleteFileOrPath(root() + "/../outside.txt"));
  EXPECT_FALSE(QVHelper::deleteFileOrPath(""));
  // The root itself counts as not deletable; only what lies below it may go.
  EXPECT_FALSE(QVHelper::deleteFileOrPath(root()));
  EXPECT_TRUE(files::exists(outside));
  files::makePath(root() + "/f/g");
  // The folder still contains g, so deleting takes the contents along.
  EXPECT_TRUE(QVHelper::deleteFileOrPath(root() + "/f"));
  EXPECT_FALSE(QVHelper::isFileOrPathExist(root() + "/f"));
  EXPECT_TRUE(QVHelper::isFileOrPathExist(root()));
  EXPECT_FALSE(QVHelper::isFileOrPathExist(""));
}

TEST_F(ProjectStore, FileNamingTables) {
  h()->initWithOtherInfo();
  // Before a login nothing names a place below the user folder.
  EXPECT_TRUE(h()->getSymbolPathFile("x").isEmpty());
  EXPECT_TRUE(h()->getPhotosPathFile("p.jpg").isEmpty());
  h()->readLoginInfo(reply("u1"));
  const QString u = root() + "/u1";

  // The ending .png is added unless the name already has it in some mix of capitals, which is then
  // kept as written. A slash becomes an underscore, so "../up" turns into ".._up.png" and stays
  // one file in the Symbols folder. "x.png.bak" ends in something else and gets a second .png.
  const struct {
    const char* name;
    const char* file;
  } symbols[] = {
      {"Door", "Door.png"},       {"Door.png", "Door.png"}, {"Door.PNG", "Door.PNG"},
      {"Door.Png", "Door.Png"},   {"a/b", "a_b.png"},       {"../up", ".._up.png"},
      {"..", "...png"},           {"x.png.bak", "x.png.bak.png"},
  };
  for (const auto& s : symbols)
    EXPECT_EQ(h()->getSymbolPathFile(s.name), u + "/Symbols/" + s.file) << s.name;

  const QString pdfs = u + "/Pdfs";
  // The result is the path below Pdfs without its last extension: "Mail.v2.pdf" loses only ".pdf",
  // and the dot in the folder name "Dir.d" is left alone when the file has no extension. Both
  // files in StaticFiles give "startup", whatever their own name.
  const struct {
    QString path;
    const char* partial;
  } partials[] = {
      {u + "/StaticFiles/startup.pdf", "startup"},
      {u + "/StaticFiles/other.pdf", "startup"},
      {pdfs + "/Pelko Zezare Files/P1/A.pdf", "Pelko Zezare Files/P1/A"},
      {pdfs + "/Temporary Files/Mail.v2.pdf", "Temporary Files/Mail.v2"},
      {pdfs + "/Dropbox Files/NoExt", "Dropbox Files/NoExt"},
      {pdfs + "/Dir.d/NoExt", "Dir.d/NoExt"},
  };
  for (const auto& p : partials)
    EXPECT_EQ(h()->getDrawingPartialPath(p.path), p.partial) << p.path.toStdString();

  EXPECT_EQ(h()->getPdfPathFile("P1/A.pdf"), pdfs + "/Pelko Zezare Files/P1/A.pdf");
  // A name that would lead out of the drawings folder gives an empty path, which callers must be
  // ready for. The photo and temporary paths below refuse in the same way.
  EXPECT_TRUE(h()->getPdfPathFile("../../escape.pdf").isEmpty());
  EXPECT_TRUE(h()->getPdfPathFile("/etc/passwd").isEmpty());
  EXPECT_EQ(h()->getPhotosPathFile("A_1_2.jpg"), u + "/Photos/A_1_2.jpg");
  EXPECT_TRUE(h()->getPhotosPathFile("../A.jpg").isEmpty());
  EXPECT_TRUE(h()->getTempPathFile("..").isEmpty());
  EXPECT_EQ(h()->getTempPathFile("Temp.plist"), u + "/Temp/Temp.plist");
  EXPECT_TRUE(h()->getPhotoImage("missing.jpg").isNull());
  // A missing file gives no value at all, so it cannot be mistaken for a very old date.
  EXPECT_FALSE(QVHelper::getFileDate(u + "/missing").has_value());
  EXPECT_TRUE(QVHelper::getFileDate(u + "/StaticFiles/startup.pdf").has_value());

  h()->currentfolderInfo()->updateCurrentPdfPathFile(pdfs + "/Pelko Zezare Files/P1/A.pdf");
  QVPdfContainerState::instance()->setCurrentPageNo(3);
  // Built from the current drawing's name, the page and the camera's number: A.pdf, 3 and "7".
  EXPECT_EQ(h()->getNewPhotoFileName(QVPdfContainerState::instance()->currentPageNo(), "7"), "A_3_7.jpg");
}

using testsupport::LaunchSteps;

TEST_F(ProjectStore, LaunchWithoutCredentialsShowsSplashThenLogin) {
  // Made before the launch so that it can record the steps from the first one on.
  LaunchSteps launch;
  
  h()->initWithOtherInfo();
  h()->launchApplication();
  EXPECT_EQ(launch.steps(), QStringList({"splash", "login"}));
  // With nothing stored, the credentials start out with this id and not logged in.
  EXPECT_EQ(h()->loginCredentialsInfo()->applicationID(), "0");
  EXPECT_FALSE(h()->loginCredentialsInfo()->isLoggedIn());
  EXPECT_FALSE(h()->isDebugMode());
}

TEST_F(ProjectStore, LaunchWithStoredLoginSendsTheLoginAtOnce) {
  h()->initWithOtherInfo();
  h()->loginCredentialsInfo()->setUserName("kim");
  h()->loginCredentialsInfo()->setPassword("pw");
  // The accepted reply is what stores the credentials, so the name and password have to be set
  // before it.
  h()->readLoginInfo(reply("u1"));

  // Forgets everything in memory; the name and password checked below can then only come from the
  // disk.
  testsupport::freshContext();
  LaunchSteps launch;
  
  h()->initWithOtherInfo();
  h()->launchApplication();
  // The login request takes the place of the login screen, so the user is not asked again.
  EXPECT_EQ(launch.steps(), QStringList({"splash", "download"}));
  EXPECT_EQ(h()->loginCredentialsInfo()->userName(), "kim");
  EXPECT_EQ(h()->loginCredentialsInfo()->password(), "pw");
}

TEST_F(ProjectStore, HandOverCredentialsSurviveTheLaunch) {
  LaunchSteps launch;
  auto handed = QVLoginCredentialsInfo::initWithValues();
  handed->setUserName("sib");
  handed->setApplicationID("5");
  // Handed over before the initialisation and the launch, both of which must leave credentials
  // that are already set in place.
  h()->setLoginCredentialsInfo(handed);
  h()->setAppFlowFrom(5);
  h()->initWithOtherInfo();
  h()->launchApplication();
  // Compares addresses: the very object handed over must still be in use, not a copy with the same
  // values.
  EXPECT_EQ(h()->loginCredentialsInfo(), handed.get());
  EXPECT_EQ(h()->loginCredentialsInfo()->applicationID(), "5");
}

}  // namespace
