/*
 * Runs mail::Composer against a shell script placed first on the PATH, then checks the arguments
 * the script logged, the attachment names on disk and which temporary folders remain. SetUp points
 * PATH and PZ_MAIL_LOG into the test's own directory; a child process inherits both, so they must
 * be set before compose() runs. TearDown puts the process-wide environment back for later tests.
 */
#include "platform/MailComposer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>

#include "platform/Files.h"
#include "support/TempDir.h"
#include "support/Wait.h"

namespace {

// A stand-in xdg-email on the PATH: it records its arguments one per line,
// with a copy of what each attached file held when it ran.
class MailComposer : public ::testing::Test {
 protected:
  void SetUp() override {
    QDir().mkpath(dir.file("bin"));
    const QString script = dir.file("bin/xdg-email");
    // prev holds the preceding argument, so the value after --attach is logged as a path and then
    // as its contents. The extra echo ends a line that the attached bytes leave open.
    ASSERT_TRUE(files::writeAtomic(
        script,
        "#!/bin/sh\n"
        "prev=''\n"
        "for a in \"$@\"; do\n"
        "  printf '%s\\n' \"$a\" >> \"$PZ_MAIL_LOG\"\n"
        "  if [ \"$prev\" = --attach ]; then cat \"$a\" >> \"$PZ_MAIL_LOG\"; echo >> \"$PZ_MAIL_LOG\"; fi\n"
        "  prev=\"$a\"\n"
        "done\n"));
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    savedPath_ = qgetenv("PATH");
    // The old PATH stays behind the script's folder because the script itself needs cat.
    qputenv("PATH", dir.file("bin").toUtf8() + ":" + savedPath_);
    qputenv("PZ_MAIL_LOG", dir.file("mail.log").toUtf8());
  }
  void TearDown() override {
    qputenv("PATH", savedPath_);
    qunsetenv("PZ_MAIL_LOG");
  }
  QStringList logged() const {
    QFile f(dir.file("mail.log"));
    // Skipping empty parts drops the piece after the last newline, so the list size counts only
    // arguments and contents.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts)
                                       : QStringList();
  }
  QStringList mailFolders() const {
    return QDir(dir.file("Temp")).entryList({mail::Composer::folderPrefix() + "*"}, QDir::Dirs);
  }
  testsupport::TempDir dir;
  QByteArray savedPath_;
};

TEST_F(MailComposer, NamesFromOutsideStayPlainFilesAndTheFolderGoesAfterwards) {
  ASSERT_TRUE(mail::canSendMail());
  mail::Composer composer(0);
  QSignalSpy finished(&composer, &mail::Composer::finished);
  mail::Message m{"Subject; rm -rf ~",
                  "Body with `quotes` and $HOME",
                  {{"pdf bytes", "application/pdf", "../../Plan.pdf"},
                   {"photo", "image/jpg", "--help"},
                   {"again", "image/jpg", "Plan.pdf"}}};
  ASSERT_TRUE(composer.compose(m, dir.file("Temp")));
  ASSERT_TRUE(testsupport::waitFor([&] { return finished.count() == 1; }));
  EXPECT_TRUE(finished.at(0).at(0).toBool());
  const QStringList a = logged();
  // Five entries for --utf8, subject and body, then three per attachment (--attach, path,
  // contents): 5 + 3 * 3 = 14. Paths therefore sit at 6, 9 and 12.
  ASSERT_EQ(a.size(), 14) << a.join("|").toStdString();
  // Each text arrives as one argument, as it stands.
  EXPECT_EQ(a.mid(0, 5), (QStringList{"--utf8", "--subject", "Subject; rm -rf ~", "--body",
                                      "Body with `quotes` and $HOME"}));
  EXPECT_EQ(QFileInfo(a[6]).fileName(), "Plan.pdf");
  EXPECT_EQ(a[7], "pdf bytes");
  EXPECT_EQ(QFileInfo(a[9]).fileName(), "attachment-2");
  EXPECT_EQ(a[10], "photo");
  EXPECT_EQ(QFileInfo(a[12]).fileName(), "Plan (2).pdf");
  EXPECT_EQ(a[13], "again");
  const QString folder = QFileInfo(a[6]).path();
  EXPECT_EQ(QFileInfo(folder).path(), dir.file("Temp"));
  // Taken by the composer: the folder goes.
  EXPECT_TRUE(testsupport::waitFor([&] { return !QFile::exists(folder); }));
}

TEST_F(MailComposer, WithoutTheComposerNothingStartsAndOldFoldersGoAtTheNextStart) {
  // A folder a crashed run left, and one still in use.
  QDir().mkpath(dir.file("Temp/mail-old"));
  QDir().mkpath(dir.file("Temp/mail-new"));
  QDir().mkpath(dir.file("Temp/other"));
  // touch is found through PATH, so this must run before PATH is replaced below. Two days exceeds
  // the one-hour limit passed next, while mail-new was only just made.
  ASSERT_EQ(QProcess::execute("touch", {"-d", "2 days ago", dir.file("Temp/mail-old")}), 0);
  mail::Composer::removeLeftovers(dir.file("Temp"), 60 * 60 * 1000);
  EXPECT_EQ(mailFolders(), QStringList{"mail-new"});
  EXPECT_TRUE(QFile::exists(dir.file("Temp/other")));

  qputenv("PATH", dir.file("nothing").toUtf8());
  EXPECT_FALSE(mail::canSendMail());
  mail::Composer composer;
  EXPECT_FALSE(composer.compose({"s", "b", {{"x", "text/plain", "x.txt"}}}, dir.file("Temp")));
  // A refused compose() leaves no new folder behind.
  EXPECT_EQ(mailFolders(), QStringList{"mail-new"});
}

}  // namespace
