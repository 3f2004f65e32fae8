#pragma once
// Secrets (the user's password, the cloud token) live in the desktop's secret
// store, never in our files. One backend serves the whole process: the
// desktop's keychain by default, an in-memory one for tests, or none. When no
// backend answers, nothing secret is written anywhere.

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace secrets {

class Backend {
 public:
  virtual ~Backend() = default;
  // Each operation reports once, on the main thread (possibly before it
  // returns).
  virtual void store(const QString& service, const QString& key, const QString& secret,
                     std::function<void(bool ok)> done) = 0;
  virtual void read(const QString& service, const QString& key,
                    std::function<void(std::optional<QString>)> done) = 0;
  virtual void remove(const QString& service, const QString& key,
                      std::function<void(bool ok)> done) = 0;
};

// The desktop's keychain (QtKeychain, no plain-file fallback).
std::shared_ptr<Backend> keychainBackend();
// Secrets held in memory for the run only (tests).
std::shared_ptr<Backend> memoryBackend();

// The process-wide backend; nullptr means no secret store.
void setBackend(std::shared_ptr<Backend> backend);
std::shared_ptr<Backend> backend();

// Asynchronous forms; with no backend they report failure / nothing.
void store(const QString& service, const QString& key, const QString& secret,
           std::function<void(bool ok)> done = {});
void read(const QString& service, const QString& key,
          std::function<void(std::optional<QString>)> done);
void remove(const QString& service, const QString& key, std::function<void(bool ok)> done = {});

// Reads without waiting: `done` hears exactly once, on the main thread, the
// secret, or nothing when there is none, no store, or no answer within
// `timeoutMs` (a later answer is dropped).
void readWithin(const QString& service, const QString& key, int timeoutMs,
                std::function<void(std::optional<QString>)> done);

// Synchronous read for tools and tests: runs an event loop of its own until
// the answer comes (at most `timeoutMs`). The application never calls it.
std::optional<QString> readNow(const QString& service, const QString& key, int timeoutMs = 5000);

}  // namespace secrets
