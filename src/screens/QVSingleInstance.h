#pragma once
// One running application per user and storage root. Which start runs is
// decided by a lock file beside the socket: the start that holds the lock
// listens on a local socket that only its user can reach; every other start
// hands its launch argument to it and ends. Messages that arrive before the
// running instance is ready are kept and delivered once it is.

#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QLocalServer;

class QVSingleInstance : public QObject {
  Q_OBJECT
 public:
  // key: what tells instances apart (the storage root).
  explicit QVSingleInstance(const QString& key, QObject* parent = nullptr);
  ~QVSingleInstance() override;

  // Hands the message to the running instance; true when it took it. An
  // instance that holds the lock but does not listen yet is waited for, up
  // to timeoutMs in all.
  bool sendToRunning(const QString& message, int timeoutMs = 3000) const;
  // Becomes the running instance: takes the lock and listens. False when
  // another start holds the lock (it runs, or is starting) or the socket
  // cannot be made.
  bool listen();
  // After a failed listen(): whether another start holds the lock.
  bool isLockedElsewhere() const { return lockedElsewhere_; }
  // From now on messages are delivered as they come; those kept so far are
  // delivered at once, in the order they came.
  void setReady();
  bool isReady() const { return ready_; }

  QString serverName() const { return name_; }
  QString lockFilePath() const { return lockPath_; }

 signals:
  // A later start's message (only once ready).
  void messageReceived(const QString& message);

 private:
  void take(const QString& message);

  QString name_;
  QString lockPath_;
  std::unique_ptr<QLockFile> lock_;
  bool lockedElsewhere_ = false;
  QLocalServer* server_ = nullptr;
  bool ready_ = false;
  QStringList pending_;
};
