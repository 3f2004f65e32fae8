/*
 * Exercises the file helpers on real temporary folders: atomic writes, copies that refuse, replace
 * or pick a free name, listing and recursive removal, and the checks that keep names and paths
 * coming from outside within a folder. Failure is reported by a false, an empty string or an empty
 * optional. The write and read helpers below set up and inspect contents for the tests.
 */
#include "platform/Files.h"

#include <QFile>
#include <gtest/gtest.h>

#include "support/QtPrint.h"
#include "support/TempDir.h"

namespace {
// ASSERT_TRUE needs a void function and leaves only this helper, so a failed write marks the test
// failed but the test itself carries on.
void write(const QString& path, const QByteArray& bytes) { ASSERT_TRUE(files::writeAtomic(path, bytes)); }
// The placeholder keeps an unreadable file apart from an empty one in a failed comparison.
QByteArray read(const QString& path) { return files::readAll(path).value_or("<missing>"); }
}  // namespace

TEST(Files, CopiesNeverOverwriteUnlessAsked) {
  testsupport::TempDir dir;
  write(dir.file("a"), "new");
  write(dir.file("b"), "old");
  EXPECT_FALSE(files::copy(dir.file("a"), dir.file("b")));
  EXPECT_EQ(read(dir.file("b")), "old");
  EXPECT_TRUE(files::copyOverride(dir.file("a"), dir.file("b")));
  EXPECT_EQ(read(dir.file("b")), "new");
  EXPECT_FALSE(files::copy(dir.file("missing"), dir.file("c")));
  // A missing source must be noticed before the target is touched; removing the target first would
  // lose the contents checked next.
  EXPECT_FALSE(files::copyOverride(dir.file("missing"), dir.file("b")));
  EXPECT_EQ(read(dir.file("b")), "new");
  EXPECT_TRUE(files::copy(dir.file("a"), dir.file("c")));
}

TEST(Files, CopyBesideKeepsWhatIsThereAndFindsAFreeName) {
  testsupport::TempDir dir;
  const QString folder = dir.file("Temporary Files");
  files::makePath(folder);
  files::makePath(dir.file("in"));
  write(dir.file("in/one"), "rev 1");
  write(dir.file("in/two"), "rev 2");
  write(dir.file("in/three"), "rev 3");
  write(dir.file("in/none"), "plain");
  struct Case {
    QString from, name, lands;
  };
  // The cases run in order on one folder, and each expected name depends on the files left by the
  // earlier ones. Equal bytes reuse the existing file, other bytes get the next free number,
  // placed before the last suffix: plan.v2.pdf becomes plan.v2 (2).pdf.
  const std::vector<Case> cases = {
      {"in/one", "Plan.pdf", "Plan.pdf"},          // a new name
      {"in/one", "Plan.pdf", "Plan.pdf"},          // the same bytes again
      {"in/two", "Plan.pdf", "Plan (2).pdf"},      // other bytes: beside it
      {"in/three", "Plan.pdf", "Plan (3).pdf"},
      {"in/two", "Plan.pdf", "Plan (2).pdf"},      // the second revision again
      {"in/one", "Plan.pdf", "Plan.pdf"},
      {"in/none", "Read me", "Read me"},
      {"in/two", "Read me", "Read me (2)"},
      {"in/two", "plan.v2.pdf", "plan.v2.pdf"},
      {"in/one", "plan.v2.pdf", "plan.v2 (2).pdf"},
  };
  for (const Case& c : cases) {
    const QString got = files::copyBeside(dir.file(c.from), folder, c.name);
    EXPECT_EQ(got, folder + "/" + c.lands) << c.from.toStdString() << " " << c.name.toStdString();
    EXPECT_EQ(read(got), read(dir.file(c.from))) << c.lands.toStdString();
  }
  EXPECT_EQ(read(folder + "/Plan.pdf"), "rev 1") << "never overwritten";
  // Ten copies leave seven files, since three found their bytes already there: three for Plan, two
  // for Read me and two for plan.v2.
  EXPECT_EQ(files::list(folder).size(), 7);
  // A name that would climb out of the folder is refused with an empty result, as is a missing
  // source.
  EXPECT_EQ(files::copyBeside(dir.file("in/one"), folder, "../Plan.pdf"), "");
  EXPECT_EQ(files::copyBeside(dir.file("in/missing"), folder, "X.pdf"), "");
  // A folder standing in the name's place is passed over.
  files::makePath(folder + "/Dir.pdf");
  EXPECT_EQ(files::copyBeside(dir.file("in/one"), folder, "Dir.pdf"), folder + "/Dir (2).pdf");
}

TEST(Files, FoldersListAndRemove) {
  testsupport::TempDir dir;
  ASSERT_TRUE(files::makePath(dir.file("x/y/z")));
  write(dir.file("x/y/f.pdf"), "%PDF");
  // Files and folders are listed together as bare names, without the dot entries.
  EXPECT_EQ(files::list(dir.file("x/y")), QStringList({"f.pdf", "z"}));
  EXPECT_TRUE(files::modificationTime(dir.file("x/y/f.pdf")).has_value());
  EXPECT_FALSE(files::modificationTime(dir.file("nope")).has_value());
  // A link to a folder outside is removed as a link, its target stays.
  ASSERT_TRUE(files::makePath(dir.file("keep")));
  write(dir.file("keep/k"), "k");
  ASSERT_TRUE(QFile::link(dir.file("keep"), dir.file("x/link")));
  EXPECT_TRUE(files::remove(dir.file("x")));
  EXPECT_FALSE(files::exists(dir.file("x")));
  EXPECT_EQ(read(dir.file("keep/k")), "k");
}

TEST(Files, ContainmentOfOutsideNamesAndPaths) {
  // A name is a single component, while a relative path may have several. P1/plan.pdf is therefore
  // only a valid path, and ..x passes both because only a component that is exactly two dots
  // climbs.
  struct Case {
    QString value;
    bool name, relative;
  } cases[] = {
      {"plan.pdf", true, true},        {"P1/plan.pdf", false, true}, {"", false, false},
      {".", false, false},             {"..", false, false},         {"../x.pdf", false, false},
      {"a/../../x", false, false},     {"/etc/passwd", false, false}, {"a/./b", false, false},
      {QString("a") + QChar(0) + "b", false, false},                 {"a\\b", false, false},
      {"..x", true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(files::isSafeName(c.value), c.name) << c.value.toStdString();
    EXPECT_EQ(files::isSafeRelativePath(c.value), c.relative) << c.value.toStdString();
  }
  EXPECT_EQ(files::joinInside("/r/Photos/", "a.jpg"), "/r/Photos/a.jpg");
  EXPECT_EQ(files::joinInside("/r/Photos", "../a.jpg"), "");
  // Dots are resolved before comparing, so this path counts as /r/Pdfs/b.pdf.
  EXPECT_TRUE(files::isInside("/r/Pdfs", "/r/Pdfs/a/../b.pdf"));
  EXPECT_FALSE(files::isInside("/r/Pdfs", "/r/Pdfs/../x.pdf"));
  // The match has to end at a separator; a plain prefix comparison would accept this sibling
  // folder.
  EXPECT_FALSE(files::isInside("/r/Pdfs", "/r/Pdfsx/y.pdf"));
}
