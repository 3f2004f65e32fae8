// The secret store's process-wide backend: memory for tests, none at all.
#include <gtest/gtest.h>

#include "platform/SecretStore.h"
#include "support/Wait.h"

#include <QTimer>

namespace {

// Exercises the secret store through its process-wide backend: first the in-memory one, then none,
// then a stub that withholds its answers. The backend setting outlives a test, so each test keeps
// the one it found and puts it back as its last step. Storing, removing and reading at once are
// checked right after the call, while the read with a time limit is driven through the event loop
// to show that its callback runs once, whether an answer, the time-out or a missing backend comes
// first.
TEST(SecretStore, MemoryBackendAndNoBackend) {
  const auto saved = secrets::backend();
  secrets::setBackend(secrets::memoryBackend());
  bool stored = false;
  secrets::store("svc", "k", "v1", [&](bool ok) { stored = ok; });
  EXPECT_TRUE(stored);
  EXPECT_EQ(secrets::readNow("svc", "k"), std::optional<QString>("v1"));
  EXPECT_FALSE(secrets::readNow("svc", "other").has_value());
  EXPECT_FALSE(secrets::readNow("other", "k").has_value());
  bool removed = false;
  secrets::remove("svc", "k", [&](bool ok) { removed = ok; });
  EXPECT_TRUE(removed);
  EXPECT_FALSE(secrets::readNow("svc", "k").has_value());

  secrets::setBackend(nullptr);
  bool answered = false, ok = true;
  // ok starts out true, so the false expected below can only come from the callback, and answered
  // tells a refusal from no callback at all.
  secrets::store("svc", "k", "v", [&](bool r) { answered = true; ok = r; });
  EXPECT_TRUE(answered);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(secrets::readNow("svc", "k").has_value());
  secrets::setBackend(saved);
}

// A store that never answers, or answers only when told.
class SilentStore : public secrets::Backend {
 public:
  void store(const QString&, const QString&, const QString&, std::function<void(bool)>) override {}
  void read(const QString&, const QString&, std::function<void(std::optional<QString>)> done) override {
    // Keeping the callback lets the test pick the moment of the answer, even after the 60 ms limit
    // has passed.
    later = std::move(done);
  }
  void remove(const QString&, const QString&, std::function<void(bool)>) override {}
  std::function<void(std::optional<QString>)> later;
};

TEST(SecretStore, ReadWithinAnswersOnceWithoutWaiting) {
  const auto saved = secrets::backend();
  auto silent = std::make_shared<SilentStore>();
  secrets::setBackend(silent);
  QList<std::optional<QString>> got;
  secrets::readWithin("svc", "k", 60, [&](std::optional<QString> v) { got << v; });
  EXPECT_TRUE(got.isEmpty()) << "nothing is waited for";
  ASSERT_TRUE(testsupport::waitFor([&] { return !got.isEmpty(); }, 2000));
  EXPECT_FALSE(got.first().has_value()) << "no answer in time reads as none";
  silent->later(QString("late"));
  testsupport::settle();
  EXPECT_EQ(got.size(), 1) << "a late answer is dropped";

  // An answer in time, and no time-out after it.
  got.clear();
  secrets::readWithin("svc", "k", 20, [&](std::optional<QString> v) { got << v; });
  // The second read has replaced the kept callback, so this answers the 20 ms read and not the one
  // that timed out.
  silent->later(QString("v"));
  // A timer set after the time-out's, and due after it, has had its turn.
  bool past = false;
  QTimer::singleShot(30, [&] { past = true; });
  ASSERT_TRUE(testsupport::waitFor([&] { return past; }));
  EXPECT_EQ(got, (QList<std::optional<QString>>{QString("v")}));

  // No store: told at once.
  secrets::setBackend(nullptr);
  got.clear();
  secrets::readWithin("svc", "k", 60, [&](std::optional<QString> v) { got << v; });
  ASSERT_EQ(got.size(), 1);
  EXPECT_FALSE(got.first().has_value());
  secrets::setBackend(saved);
}

}  // namespace
