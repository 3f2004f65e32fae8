// The cloud account link and file calls against tools/local-cloud on a
// loopback port; the browser step is the test fetching the authorize page.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTimer>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include "platform/CloudClient.h"
#include "platform/CloudLink.h"
#include "platform/Files.h"
#include "platform/SecretStore.h"
#include "support/LocalCloud.h"
#include "support/TempDir.h"
#include "support/Wait.h"

using testsupport::waitFor;

namespace {

// Runs each test against its own local cloud server and an in-memory secret store. The helpers
// turn the callback style of the client into plain calls: they start a request, run the event loop
// until its callback has fired, and return the result.
class CloudClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The backend is shared by the whole process, so the former one is kept and put back in
    // TearDown.
    saved = secrets::backend();
    secrets::setBackend(secrets::memoryBackend());
    files::makePath(folder());
    cloud = std::make_unique<testsupport::LocalCloud>(folder());
    ASSERT_TRUE(cloud->isRunning());
  }
  void TearDown() override {
    cloud.reset();
    secrets::setBackend(saved);
  }
  QString folder() const { return tmp.path() + "/app-folder"; }
  // A failed assertion in here returns from this helper only; the calling test goes on.
  void put(const QString& rel, const QByteArray& bytes) {
    files::makePath(QFileInfo(folder() + "/" + rel).path());
    ASSERT_TRUE(files::writeAtomic(folder() + "/" + rel, bytes));
  }
  // A link whose browser is the test: the redirect comes back as the
  // desktop would hand it over, after the browser call has returned.
  std::unique_ptr<cloud::OAuthLink> newLink() {
    auto link = std::make_unique<cloud::OAuthLink>(cloud->appKey());
    cloud::OAuthLink* l = link.get();
    // The callback uses the raw pointer because the unique_ptr is moved out to the caller, while
    // the link object itself stays where it is.
    l->setBrowser([this, l](const QUrl& url) {
      opened = url;
      const QString redirect = cloud->authorize(url);
      // A zero timer fires on the next pass of the event loop. With the link as its context, the
      // call is dropped if the link is gone by then.
      QTimer::singleShot(0, l, [this, l, redirect] { lastCallbackTaken = l->handleOpenURL(redirect); });
      lastRedirect = redirect;
      return true;
    });
    return link;
  }
  std::unique_ptr<cloud::OAuthLink> linked() {
    auto link = newLink();
    link->link(nullptr);
    // EXPECT rather than ASSERT, because gtest's fatal assertions work only in functions that
    // return void. The helpers below do the same.
    EXPECT_TRUE(waitFor([&] { return link->isLinked(); }));
    return link;
  }
  // Gives no value when the request fails; the reason is then in why, if the caller passed one.
  std::optional<std::vector<cloud::Entry>> list(cloud::Client& c, const QString& path,
                                                cloud::Failure* why = nullptr) {
    bool done = false;
    std::optional<std::vector<cloud::Entry>> out;
    c.listFolder(path, [&](std::optional<std::vector<cloud::Entry>> e, const cloud::Failure& f) {
      out = std::move(e);
      if (why) *why = f;
      done = true;
    });
    EXPECT_TRUE(waitFor([&] { return done; }, 15000));
    return out;
  }
  std::optional<cloud::Entry> upload(cloud::Client& c, const QString& local, const QString& to) {
    bool done = false;
    std::optional<cloud::Entry> out;
    c.upload(local, to, [&](std::optional<cloud::Entry> e, const cloud::Failure&) {
      out = std::move(e);
      done = true;
    });
    EXPECT_TRUE(waitFor([&] { return done; }, 15000));
    return out;
  }
  bool download(cloud::Client& c, const QString& path, const QString& local) {
    bool done = false, ok = false;
    c.download(path, local, [&](bool good, const cloud::Failure&) {
      ok = good;
      done = true;
    });
    EXPECT_TRUE(waitFor([&] { return done; }, 15000));
    return ok;
  }

  // Declared before the server, so destroyed after it: the folder being served outlives the
  // process that serves it.
  testsupport::TempDir tmp;
  std::shared_ptr<secrets::Backend> saved;
  // The member shares its name with the namespace. Before "::" the compiler ignores variables, so
  // cloud::Client still finds the namespace.
  std::unique_ptr<testsupport::LocalCloud> cloud;
  QUrl opened;
  QString lastRedirect;
  bool lastCallbackTaken = false;
};

TEST(CloudApiArg, AsciiJsonWithEscapes) {
  const struct {
    QString path;
    QByteArray expected;
  } cases[] = {
      {"/a.pdf", R"({"path":"/a.pdf"})"},
      {"/Å \"q\"\\.pdf", R"({"path":"/\u00c5 \"q\"\\.pdf"})"},
      {QString::fromUtf8("/\xF0\x9F\x98\x80"), R"({"path":"/\ud83d\ude00"})"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(cloud::apiArg({{"path", c.path}}), c.expected) << c.path.toStdString();
}

TEST_F(CloudClientTest, LinkFlowStoresTheRefreshTokenInTheSecretStoreOnly) {
  auto link = newLink();
  // Set up before linking starts, so that the signal is counted: one for the whole flow.
  QSignalSpy changed(link.get(), &cloud::Link::linkChanged);
  EXPECT_FALSE(link->isLinked());
  link->link(nullptr);
  ASSERT_TRUE(waitFor([&] { return link->isLinked(); }));
  EXPECT_TRUE(lastCallbackTaken);
  EXPECT_EQ(changed.count(), 1);
  // Code with PKCE: a challenge, no secret; the redirect is the own scheme.
  const QUrlQuery q(opened);
  EXPECT_EQ(q.queryItemValue("code_challenge_method"), "S256");
  EXPECT_FALSE(q.queryItemValue("code_challenge").isEmpty());
  EXPECT_FALSE(opened.toString().contains("secret"));
  // The redirect address is percent-encoded inside the query, so it is fully decoded before
  // comparing.
  EXPECT_EQ(q.queryItemValue("redirect_uri", QUrl::FullyDecoded), "db-" + cloud->appKey() + "://2/token");
  EXPECT_TRUE(lastRedirect.startsWith("db-" + cloud->appKey() + "://2/token?code="));
  // The token is filed under the service name and the app key, which is how a new link object with
  // the same key can find it.
  const auto stored = secrets::readNow(cloud::OAuthLink::secretService(), cloud->appKey());
  ASSERT_TRUE(stored && !stored->isEmpty());
  // Nothing secret lies in a file of the test's folders.
  for (const QString& f : QDir(tmp.path()).entryList(QDir::Files)) {
    QFile file(tmp.path() + "/" + f);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains(stored->toUtf8()));
  }
  // The same callback again is no longer this link's (its state is used up).
  EXPECT_FALSE(link->handleOpenURL(lastRedirect));
  // A later start finds the link in the secret store.
  cloud::OAuthLink restarted(cloud->appKey());
  // Waits, as the stored token may be read only after the constructor has returned.
  EXPECT_TRUE(waitFor([&] { return restarted.isLinked(); }));
}

// The return value of handleOpenURL says whether the callback belonged to this link, not whether
// linking worked. A refusal by the user is therefore taken and still leaves the link unlinked.
TEST_F(CloudClientTest, ForeignCallbacksAreRefused) {
  auto link = newLink();
  const QString own = "db-" + cloud->appKey() + "://2/token";
  // None asked for: refused.
  EXPECT_FALSE(link->handleOpenURL(own + "?code=abc&state=x"));
  // Asked for, but another state or another scheme: refused, not linked.
  link->setBrowser([](const QUrl&) { return true; });
  // This browser never answers, so the request stays pending and the test can hand in callbacks of
  // its own.
  link->link(nullptr);
  const QString state = QUrlQuery(link->pendingAuthorizeUrl()).queryItemValue("state");
  // A refused callback must not use up the pending request: the same state is still accepted
  // further down.
  EXPECT_FALSE(link->handleOpenURL(own + "?code=abc&state=forged"));
  EXPECT_FALSE(link->handleOpenURL("db-otherkey000000://2/token?code=abc&state=" + state));
  // Refused by the user: taken, still not linked.
  EXPECT_TRUE(link->handleOpenURL(own + "?error=access_denied&state=" + state));
  // Lets queued work run, so that a link made late would show.
  testsupport::settle();
  EXPECT_FALSE(link->isLinked());
}

TEST_F(CloudClientTest, ExpiredAccessTokenIsRefreshedAndUnlinkRevokes) {
  put("a.pdf", "%PDF-1.4 a");
  auto link = linked();
  cloud::Client client(*link);
  ASSERT_TRUE(list(client, "/"));
  // The first listing works with the access token that came with the link, so no refresh has been
  // needed yet.
  EXPECT_EQ(cloud->count("issued_refresh"), 0);
  // The tokens expire on the server only. The next listing has to recover with a single refresh,
  // and the caller sees just a normal result.
  cloud->expireTokens();
  const auto after = list(client, "/");
  ASSERT_TRUE(after);
  EXPECT_EQ(after->size(), 1u);
  EXPECT_EQ(cloud->count("issued_refresh"), 1);

  QSignalSpy changed(link.get(), &cloud::Link::linkChanged);
  link->unlink();
  EXPECT_FALSE(link->isLinked()) << "unlinking takes effect at once";
  EXPECT_EQ(changed.count(), 1);
  // The local side is unlinked at once, but the server learns of it through a request that
  // finishes later, hence the wait.
  EXPECT_TRUE(waitFor([&] { return cloud->stats().value("LiveGrants").toInt() == 0; }));
  EXPECT_EQ(cloud->count("revoked"), 1);
  // With the token gone from the store, a later start cannot link itself again.
  EXPECT_FALSE(secrets::readNow(cloud::OAuthLink::secretService(), cloud->appKey()).has_value());
  cloud::Failure why;
  EXPECT_FALSE(list(client, "/", &why));
}

TEST_F(CloudClientTest, ListingFollowsTheCursorWhileThereIsMore) {
  for (const char* n : {"1.pdf", "2.pdf", "3.pdf", "4.pdf", "5.pdf"}) put(n, "x");
  put("sub/6.pdf", "x");
  // The root holds five files and one folder. Six entries at two a page take the first call and
  // two continuations. 6.pdf is not among them, since a listing does not go into subfolders.
  cloud->setPageSize(2);
  auto link = linked();
  cloud::Client client(*link);
  const auto all = list(client, "/");
  ASSERT_TRUE(all);
  QStringList names;
  for (const auto& e : *all) names << e.name + (e.isFolder ? "/" : "") + "=" + e.path;
  EXPECT_EQ(names, (QStringList{"1.pdf=/1.pdf", "2.pdf=/2.pdf", "3.pdf=/3.pdf", "4.pdf=/4.pdf",
                                "5.pdf=/5.pdf", "sub/=/sub"}));
  EXPECT_EQ(cloud->count("list_folder_continue"), 2);
  const auto sub = list(client, "/sub");
  ASSERT_TRUE(sub);
  ASSERT_EQ(sub->size(), 1u);
  EXPECT_EQ(sub->front().path, "/sub/6.pdf");
}

TEST_F(CloudClientTest, SlowDownIsWaitedOutThenCounted) {
  auto link = linked();
  cloud::Client client(*link);
  // The last argument limits the fault to one request, so the retry gets through.
  cloud->fault("list_folder", "ratelimit", 429, 1000, 1);
  QElapsedTimer t;
  t.start();
  EXPECT_TRUE(list(client, "/"));
  // Slightly under the full second, to leave room for timer inaccuracy.
  EXPECT_GE(t.elapsed(), 900) << "Retry-After: 1 was honoured";
  EXPECT_EQ(cloud->count("list_folder"), 2);
  // A service that keeps asking: a bounded number of tries, then a failure.
  cloud->fault("list_folder", "ratelimit", 429, 0);
  // Two retries after the first try make three requests. Added to the two counted above, that
  // gives the five expected at the end.
  client.setMaxRetries(2);
  cloud::Failure why;
  EXPECT_FALSE(list(client, "/", &why));
  EXPECT_EQ(why.status, 429);
  EXPECT_EQ(cloud->count("list_folder"), 5);
}

TEST_F(CloudClientTest, CutDownloadLeavesNoFileUnderTheName) {
  put("big.pdf", QByteArray(200000, 'p'));
  auto link = linked();
  cloud::Client client(*link);
  const QString target = tmp.path() + "/local/big.pdf";
  files::makePath(tmp.path() + "/local");
  // Each fault here hits one download, so the third attempt meets none and needs no clearing
  // first.
  cloud->fault("download", "drop", 200, 0, 1);
  EXPECT_FALSE(download(client, "/big.pdf", target));
  EXPECT_FALSE(files::exists(target));
  // Hidden files are listed too, as a partial download could lie under a dot name.
  EXPECT_TRUE(QDir(tmp.path() + "/local").entryList(QDir::Files | QDir::Hidden).isEmpty()) << "no part left";
  cloud->fault("download", "status", 500, 0, 1);
  // An error answer must not be stored as if its body were the drawing.
  EXPECT_FALSE(download(client, "/big.pdf", target));
  EXPECT_FALSE(files::exists(target));
  // The two failures leave the client and the target path usable for a normal download.
  EXPECT_TRUE(download(client, "/big.pdf", target));
  EXPECT_EQ(files::readAll(target).value_or(""), QByteArray(200000, 'p'));
}

TEST_F(CloudClientTest, UploadNeverReplacesAndKeepsOtherCharacters) {
  auto link = linked();
  cloud::Client client(*link);
  const QString a = tmp.path() + "/first.pdf", b = tmp.path() + "/second.pdf";
  ASSERT_TRUE(files::writeAtomic(a, "first"));
  ASSERT_TRUE(files::writeAtomic(b, "second"));
  const QString name = QString::fromUtf8("/Ex/Plan \xC3\x96st.pdf");
  const auto one = upload(client, a, name);
  // Same target, other content: the second upload succeeds under a new name instead of failing. A
  // caller must therefore go by the path in the returned entry, not by the one it asked for.
  const auto two = upload(client, b, name);
  ASSERT_TRUE(one && two);
  EXPECT_EQ(one->path, name);
  EXPECT_EQ(two->path, QString::fromUtf8("/Ex/Plan \xC3\x96st (1).pdf"));
  // The contents show which file got which name, and that the first was left untouched.
  EXPECT_EQ(files::readAll(folder() + name).value_or(""), "first");
  EXPECT_EQ(files::readAll(folder() + two->path).value_or(""), "second");
}

}  // namespace
