/*
 * Routes secret operations to one process-wide backend held by current(), which setBackend can
 * replace or clear. The free functions store, read and remove forward to it, or report failure or
 * nothing when it is null. Results come back through callbacks that may run before the call
 * returns, so readWithin and readNow look for an early answer before they start to wait.
 */
#include "platform/SecretStore.h"

#include <QEventLoop>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <utility>
#include <qt6keychain/keychain.h>

namespace secrets {
namespace {

class KeychainBackend : public Backend {
 public:
  void store(const QString& service, const QString& key, const QString& secret,
             std::function<void(bool)> done) override {
    auto* job = new QKeychain::WritePasswordJob(service);
    // The job deletes itself once finished has been delivered, so nothing here owns it and the
    // callback must take what it needs while it runs.
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    job->setTextData(secret);
    QObject::connect(job, &QKeychain::Job::finished, [done](QKeychain::Job* j) {
      if (done) done(j->error() == QKeychain::NoError);
    });
    job->start();
  }
  void read(const QString& service, const QString& key,
            std::function<void(std::optional<QString>)> done) override {
    auto* job = new QKeychain::ReadPasswordJob(service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    QObject::connect(job, &QKeychain::Job::finished, [done](QKeychain::Job* j) {
      // The signal carries the base type, but this connection belongs to the read job made above,
      // so the cast holds. A missing entry and a failed read both come out as nothing.
      auto* r = static_cast<QKeychain::ReadPasswordJob*>(j);
      if (!done) return;
      if (r->error() == QKeychain::NoError)
        done(r->textData());
      else
        done(std::nullopt);
    });
    job->start();
  }
  void remove(const QString& service, const QString& key,
              std::function<void(bool)> done) override {
    auto* job = new QKeychain::DeletePasswordJob(service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    QObject::connect(job, &QKeychain::Job::finished, [done](QKeychain::Job* j) {
      if (done) done(j->error() == QKeychain::NoError);
    });
    job->start();
  }
};

class MemoryBackend : public Backend {
 public:
  void store(const QString& service, const QString& key, const QString& secret,
             std::function<void(bool)> done) override {
    // U+0000 keeps the pairs apart: without it, service "ab" with key "c" and service "a" with key
    // "bc" would share the entry "abc". Storing a pair again replaces its secret.
    items_[service + QChar(0) + key] = secret;
    if (done) done(true);
  }
  void read(const QString& service, const QString& key,
            std::function<void(std::optional<QString>)> done) override {
    const auto it = items_.constFind(service + QChar(0) + key);
    if (!done) return;
    if (it == items_.constEnd())
      done(std::nullopt);
    else
      done(*it);
  }
  void remove(const QString& service, const QString& key,
              std::function<void(bool)> done) override {
    const bool had = items_.remove(service + QChar(0) + key) > 0;
    if (done) done(had);
  }

 private:
  QHash<QString, QString> items_;
};

std::shared_ptr<Backend>& current() {
  // The keychain is only the starting value: after setBackend(nullptr) the pointer stays null and
  // is not made anew.
  static std::shared_ptr<Backend> b = keychainBackend();
  return b;
}

}  // namespace

std::shared_ptr<Backend> keychainBackend() { return std::make_shared<KeychainBackend>(); }
std::shared_ptr<Backend> memoryBackend() { return std::make_shared<MemoryBackend>(); }

void setBackend(std::shared_ptr<Backend> b) { current() = std::move(b); }
std::shared_ptr<Backend> backend() { return current(); }

void store(const QString& service, const QString& key, const QString& secret,
           std::function<void(bool)> done) {
  // The local copy keeps the backend alive during the call, even if a callback replaces it.
  if (auto b = current())
    b->store(service, key, secret, std::move(done));
  else if (done)
    done(false);
}

void read(const QString& service, const QString& key,
          std::function<void(std::optional<QString>)> done) {
  if (auto b = current())
    b->read(service, key, std::move(done));
  else if (done)
    done(std::nullopt);
}

void remove(const QString& service, const QString& key, std::function<void(bool)> done) {
  if (auto b = current())
    b->remove(service, key, std::move(done));
  else if (done)
    done(false);
}

void readWithin(const QString& service, const QString& key, int timeoutMs,
                std::function<void(std::optional<QString>)> done) {
  // Whichever comes first, the answer or the time-out, is told.
  auto pending = std::make_shared<std::function<void(std::optional<QString>)>>(std::move(done));
  auto tell = [pending](std::optional<QString> v) {
    if (!*pending) return;
    // Emptied before the call, so a second answer, or one arriving from inside the callback, finds
    // nothing left to tell.
    auto once = std::exchange(*pending, nullptr);
    once(std::move(v));
  };
  read(service, key, tell);
  if (*pending) QTimer::singleShot(timeoutMs, [tell] { tell(std::nullopt); });
}

std::optional<QString> readNow(const QString& service, const QString& key, int timeoutMs) {
  auto b = current();
  if (!b) return std::nullopt;
  // The answer may come before read() returns (memory) or from the event
  // loop (keychain); a shared state lets a late answer land harmlessly.
  struct State {
    bool done = false;
    std::optional<QString> value;
    QEventLoop* loop = nullptr;
  };
  auto state = std::make_shared<State>();
  b->read(service, key, [state](std::optional<QString> v) {
    state->done = true;
    state->value = std::move(v);
    if (state->loop) state->loop->quit();
  });
  // An answer already given must skip the loop: its quit() could not have reached it, and the wait
  // would last the full time-out.
  if (!state->done) {
    QEventLoop loop;
    state->loop = &loop;
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The loop ends with this block, so a late answer must not find a pointer to it.
    state->loop = nullptr;
  }
  return state->value;
}

}  // namespace secrets
