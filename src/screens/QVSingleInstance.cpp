#include "screens/QVSingleInstance.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <unistd.h>

namespace {
constexpr quint32 kMaxMessage = 64 * 1024;
const QByteArray kAck = "ok\n";
}  // namespace

QVSingleInstance::QVSingleInstance(const QString& key, QObject* parent) : QObject(parent) {
  const QByteArray hash =
      QCryptographicHash::hash(QDir::cleanPath(key).toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
  const QString base = QStringLiteral("pelko-zezare-%1-%2").arg(::getuid()).arg(QString::fromLatin1(hash));
  // The runtime folder is the user's own; elsewhere the socket is limited to
  // the user by its mode.
  const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  name_ = runtime.isEmpty() ? base : runtime + "/" + base;
}

QVSingleInstance::~QVSingleInstance() = default;

bool QVSingleInstance::sendToRunning(const QString& message, int timeoutMs) const {
  QLocalSocket socket;
  socket.connectToServer(name_);
  if (!socket.waitForConnected(timeoutMs)) return false;
  QByteArray frame;
  QDataStream out(&frame, QIODevice::WriteOnly);
  out << message.toUtf8();
  socket.write(frame);
  if (!socket.waitForBytesWritten(timeoutMs)) return false;
  // The running instance answers once it has taken the message.
  QByteArray answer;
  while (answer.size() < kAck.size() && socket.waitForReadyRead(timeoutMs)) answer += socket.readAll();
  return answer.startsWith(kAck);
}

bool QVSingleInstance::listen() {
  if (server_) return true;
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(name_)) {
    // A socket left by an instance that ended without removing it.
    QLocalServer::removeServer(name_);
    if (!server_->listen(name_)) {
      delete server_;
      server_ = nullptr;
      return false;
    }
  }
  connect(server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        QDataStream in(socket);
        in.startTransaction();
        quint32 length = 0;
        in >> length;
        if (length != 0xFFFFFFFF && length > kMaxMessage) {
          socket->abort();
          return;
        }
        in.rollbackTransaction();
        in.startTransaction();
        QByteArray bytes;
        in >> bytes;
        if (!in.commitTransaction()) return;  // more to come
        socket->write(kAck);
        socket->flush();
        emit messageReceived(QString::fromUtf8(bytes));
      });
    }
  });
  return true;
}
