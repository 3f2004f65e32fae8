#pragma once
// One running application per user and storage root. The first start
// listens on a local socket that only its user can reach; a later start
// hands its launch argument to it and ends.

#include <QObject>
#include <QString>

class QLocalServer;

class QVSingleInstance : public QObject {
  Q_OBJECT
 public:
  // key: what tells instances apart (the storage root).
  explicit QVSingleInstance(const QString& key, QObject* parent = nullptr);
  ~QVSingleInstance() override;

  // Hands the message to a running instance; true when one took it.
  bool sendToRunning(const QString& message, int timeoutMs = 3000) const;
  // Becomes the running instance; false when the socket cannot be made.
  bool listen();

  QString serverName() const { return name_; }

 signals:
  // A later start's message.
  void messageReceived(const QString& message);

 private:
  QString name_;
  QLocalServer* server_ = nullptr;
};
