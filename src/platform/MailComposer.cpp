/*
 * Starts xdg-email with a message's text and the paths of its attachments, each written beforehand
 * into a new temporary folder. compose() owns that folder until the process has started; from then
 * on the finished handler removes it after the delay and reports the exit through the signal. A
 * folder whose timer never fires, because the composer was destroyed first, stays on disk until
 * removeLeftovers() runs on the same parent folder.
 */
#include "MailComposer.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include "Files.h"

Q_LOGGING_CATEGORY(lcMail, "pz.mail")

namespace mail {

namespace {
QString program() { return QStandardPaths::findExecutable(QStringLiteral("xdg-email")); }

// A mail name as one plain file name; distinct within one message.
QString fileNameFor(const QString& wanted, int index, QSet<QString>& taken) {
  QString name = QFileInfo(wanted).fileName();
  // The fallback counts from 1, so an unusable name at index 0 becomes attachment-1. It still
  // passes through the loop below, as another attachment may already bear that name.
  if (!files::isSafeName(name) || name.startsWith(u'-'))
    name = QStringLiteral("attachment-%1").arg(index + 1);
  QString unique = name;
  // Names are compared in lower case, so a.txt after A.txt becomes "a (2).txt". Each try starts
  // again from the first name, and only the last suffix is split off: a second x.tar.gz becomes
  // "x.tar (2).gz".
  for (int n = 2; taken.contains(unique.toLower()); ++n) {
    const QFileInfo fi(name);
    unique = fi.completeBaseName() + QStringLiteral(" (%1)").arg(n) +
             (fi.suffix().isEmpty() ? "" : "." + fi.suffix());
  }
  taken.insert(unique.toLower());
  return unique;
}
}  // namespace

bool canSendMail() { return !program().isEmpty(); }

Composer::Composer(int keepForMs, QObject* parent) : QObject(parent), keepForMs_(keepForMs) {}
Composer::~Composer() = default;

bool Composer::compose(const Message& message, const QString& tempFolder) {
  const QString exe = program();
  if (exe.isEmpty() || tempFolder.isEmpty() || !files::makePath(tempFolder)) return false;
  // Until auto-removal is switched off at the end, each return deletes this folder with whatever
  // was written into it.
  QTemporaryDir dir(tempFolder + "/" + folderPrefix() + "XXXXXX");
  if (!dir.isValid()) return false;
  QStringList args{QStringLiteral("--utf8"), QStringLiteral("--subject"), message.subject,
                   QStringLiteral("--body"), message.body};
  QSet<QString> taken;
  for (int i = 0; i < message.attachments.size(); ++i) {
    const QString path = dir.path() + "/" + fileNameFor(message.attachments[i].fileName, i, taken);
    if (!files::writeAtomic(path, message.attachments[i].data)) return false;
    args << QStringLiteral("--attach") << path;
  }
  auto* process = new QProcess(this);
  process->setProgram(exe);
  process->setArguments(args);
  process->setStandardInputFile(QProcess::nullDevice());
  const QString folder = dir.path();
  const int keep = keepForMs_;
  connect(process, &QProcess::finished, this,
          [this, process, folder, keep](int code, QProcess::ExitStatus status) {
            const bool ok = status == QProcess::NormalExit && code == 0;
            if (!ok) qCWarning(lcMail) << "xdg-email ended with" << code;
            process->deleteLater();
            // The path is captured as a copy, since `dir` is gone by the time this runs.
            QTimer::singleShot(keep, this, [folder] { files::remove(folder); });
            emit finished(ok);
          });
  process->start();
  if (!process->waitForStarted(5000)) {
    qCWarning(lcMail) << "xdg-email did not start:" << process->errorString();
    // Disconnected first, so that a late exit cannot emit finished() for a call that returned
    // false.
    process->disconnect(this);
    process->deleteLater();
    return false;
  }
  dir.setAutoRemove(false);
  return true;
}

void Composer::removeLeftovers(const QString& tempFolder, qint64 olderThanMs) {
  if (tempFolder.isEmpty()) return;
  const QDateTime limit = QDateTime::currentDateTimeUtc().addMSecs(-olderThanMs);
  for (const QString& name : files::list(tempFolder)) {
    if (!name.startsWith(folderPrefix())) continue;
    const QString path = tempFolder + "/" + name;
    // A folder whose time cannot be read is kept.
    const auto t = files::modificationTime(path);
    if (files::isDir(path) && t && t->toUTC() <= limit) files::remove(path);
  }
}

}  // namespace mail
