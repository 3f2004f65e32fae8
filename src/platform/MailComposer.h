#pragma once
// Hands a message with attachments to the desktop's mail composer
// (xdg-email). The attachments are written under their mail names into a
// fresh folder of their own; xdg-email gets an argument list, never a shell
// line. The folder goes a while after the composer has taken the files (a
// running mail client reads them after xdg-email returns), and folders an
// earlier run left are removed by removeLeftovers.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class QProcess;

namespace mail {

struct Attachment {
  QByteArray data;
  QString mimeType;
  QString fileName;
};

struct Message {
  QString subject;
  QString body;
  QList<Attachment> attachments;
};

// Whether the desktop's composer is there: xdg-email on the PATH.
bool canSendMail();

class Composer : public QObject {
  Q_OBJECT
 public:
  // keepForMs: how long the files stay after xdg-email has returned.
  explicit Composer(int keepForMs = 10 * 60 * 1000, QObject* parent = nullptr);
  ~Composer() override;

  // Writes the attachments into a new folder below `tempFolder` and starts
  // the composer. False, with nothing started and no folder left, when a
  // file cannot be written or xdg-email cannot start.
  bool compose(const Message& message, const QString& tempFolder);
  // Mail folders below `tempFolder` older than `olderThanMs`.
  static void removeLeftovers(const QString& tempFolder, qint64 olderThanMs);
  // The name prefix of the mail folders.
  static QString folderPrefix() { return QStringLiteral("mail-"); }

 signals:
  // The composer has taken the message (or failed to): whatever the result.
  void finished(bool ok);

 private:
  int keepForMs_;
};

}  // namespace mail
