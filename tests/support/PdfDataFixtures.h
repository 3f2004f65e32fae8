#pragma once
// The small per-drawing data files in tests/support/pdfdata (written by its
// make_fixtures.py), and copying them into a test's store folder.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QString>

#include <optional>

#include "platform/Files.h"
#include "platform/Plist.h"

namespace testsupport {

inline QString pdfDataFixture(const QString& name) {
  // __FILE__ may be relative to the build folder; the tests run elsewhere.
#ifdef QT_TESTCASE_SOURCEDIR
  return QDir(QStringLiteral(QT_TESTCASE_SOURCEDIR)).filePath(QStringLiteral("support/pdfdata/") + name);
#else
  return QFileInfo(QString::fromUtf8(__FILE__)).dir().filePath(QStringLiteral("pdfdata/") + name);
#endif
}

// Copies a fixture to `folder/target` and returns the target's path.
inline QString installPdfDataFixture(const QString& name, const QString& folder,
                                     const QString& target) {
  files::makePath(folder);
  const QString to = QDir(folder).filePath(target);
  files::copyOverride(pdfDataFixture(name), to);
  return to;
}

// A property list as the independent reader prints it in XML.
inline QString plistutilXml(const QString& path) {
  QProcess p;
  p.start(QStringLiteral("plistutil"), {QStringLiteral("-i"), path, QStringLiteral("-f"),
                                        QStringLiteral("xml")});
  p.waitForFinished(20000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Reads a property list back through the independent reader: plistutil turns
// it into the binary form, which is then read. Absent when plistutil refuses
// the file.
inline std::optional<QVariantMap> readBackThroughPlistutil(const QString& path) {
  const QString bin = path + QStringLiteral(".check.bin");
  QProcess p;
  p.start(QStringLiteral("plistutil"), {QStringLiteral("-i"), path, QStringLiteral("-o"), bin,
                                        QStringLiteral("-f"), QStringLiteral("bin")});
  p.waitForFinished(20000);
  if (p.exitCode() != 0) return std::nullopt;
  auto back = plist::readDictFile(bin);
  files::remove(bin);
  return back;
}

}  // namespace testsupport
