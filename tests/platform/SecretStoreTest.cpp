// The secret store's process-wide backend: memory for tests, none at all.
#include <gtest/gtest.h>

#include "platform/SecretStore.h"

namespace {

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
  secrets::store("svc", "k", "v", [&](bool r) { answered = true; ok = r; });
  EXPECT_TRUE(answered);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(secrets::readNow("svc", "k").has_value());
  secrets::setBackend(saved);
}

}  // namespace
