#include "screens/QVSingleInstance.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <unistd.h>
#include <utility>

namespace {
constexpr quint32 kMaxMessage = 64 * 1024;
const QByteArray kAck = "ok\n";
}  // namespace

QVSingleInstance::QVSingleInstance(const QString& key, QObject* parent) : QObject(parent) {
  const QByteArray hash =
      QCryptographicHash::hash(QDir::cleanPath(key).toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
  const QString base = QStringLiteral("pelko-zezare-%1-%2").arg(::getuid()).arg(QString::fromLatin1(hash));
  // The runtime folder is the user's own; elsewhere the socket is limited to
  // the user by its mode, and QLocalServer puts a bare name in the temporary
  // folder, where the lock goes too.
  const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  name_ = runtime.isEmpty() ? base : runtime + "/" + base;
  lockPath_ = (runtime.isEmpty() ? QDir::tempPath() : runtime) + "/" + base + ".lock";
}

QVSingleInstance::~QVSingleInstance() {
  if (server_) server_->close();
}

bool QVSingleInstance::sendToRunning(const QString& message, int timeoutMs) const {
  QDeadlineTimer deadline(timeoutMs);
  QLocalSocket socket;
  // The instance holding the lock may still be making its socket.
  for (;;) {
    socket.connectToServer(name_);
    if (socket.waitForConnected(int(std::max<qint64>(1, deadline.remainingTime())))) break;
    socket.abort();
    if (deadline.hasExpired()) return false;
    QThread::msleep(20);
  }
  QByteArray frame;
  QDataStream out(&frame, QIODevice::WriteOnly);
  out << message.toUtf8();
  socket.write(frame);
  if (!socket.waitForBytesWritten(int(std::max<qint64>(1, deadline.remainingTime())))) return false;
  // The running instance answers once it has taken the message.
  QByteArray answer;
  while (answer.size() < kAck.size() && socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
    answer += socket.readAll();
  return answer.startsWith(kAck);
}

bool QVSingleInstance::listen() {
  if (server_) return true;
  lockedElsewhere_ = false;
  if (!lock_) {
    auto lock = std::make_unique<QLockFile>(lockPath_);
    // Only a lock whose process has ended is taken over, never one by age.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
      lock_ = std::move(lock);
    } else if (lock->error() == QLockFile::LockFailedError) {
      lockedElsewhere_ = true;
      return false;
    }
    // Any other error (a folder we cannot write): no lock to decide by, so
    // the socket alone decides as well as it can.
  }
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  // Holding the lock, a socket of that name is one left by an instance that
  // ended without removing it.
  if (lock_) QLocalServer::removeServer(name_);
  if (!server_->listen(name_)) {
    delete server_;
    server_ = nullptr;
    return false;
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
        take(QString::fromUtf8(bytes));
      });
    }
  });
  return true;
}

void QVSingleInstance::take(const QString& message) {
  if (!ready_) {
    pending_ << message;
    return;
  }
  emit messageReceived(message);
}

void QVSingleInstance::setReady() {
  if (ready_) return;
  ready_ = true;
  // A receiver may start an event loop of its own: take the list first.
  const QStringList kept = std::exchange(pending_, {});
  for (const QString& m : kept) emit messageReceived(m);
}
