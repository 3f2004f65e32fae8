// The local company server keeps what it serves and stores inside its data
// folder, whatever a request names.
#include <QDir>
#include <gtest/gtest.h>

#include "platform/Files.h"
#include "platform/Http.h"
#include "support/LocalServer.h"
#include "support/QtPrint.h"
#include "support/TempDir.h"
#include "support/Wait.h"

namespace {

// Outcome of one request. finished turns true only in onFinished, so a refusal by the server
// (finished with a status) can be told from a request that failed.
struct Reply {
  bool finished = false;
  int status = 0;
  QByteArray body;
};

// Turns the callback interface into a blocking call: both callbacks end the wait, but only
// onFinished fills the reply.
Reply send(http::Request& r) {
  Reply out;
  bool done = false;
  r.onFinished = [&](http::Request* q) {
    out.finished = done = true;
    out.status = q->statusCode();
    out.body = q->responseData();
  };
  r.onFailed = [&](http::Request*) { done = true; };
  r.start();
  EXPECT_TRUE(testsupport::waitFor([&] { return done; }));
  return out;
}

TEST(LocalServer, RequestsStayInsideTheDataFolder) {
  testsupport::TempDir tmp;
  const QString data = tmp.path() + "/data";
  QDir().mkpath(data + "/42/Plans");
  files::writeAtomic(data + "/42/Plans/a.pdf", "%PDF-1.4 a");
  // Lies two levels above company folder 42, so "../../secret.pdf" joined unchecked would reach a
  // real file and not give 404.
  files::writeAtomic(tmp.path() + "/secret.pdf", "secret");
  testsupport::LocalServer server(data, {"u\tp\t1\t42\tPelko Zezare"});
  ASSERT_TRUE(server.isRunning());
  const QString base = server.scriptsUrl();

  for (const char* path : {"../../secret.pdf", "/etc/passwd", "Plans/../../../secret.pdf", "uploads/x.pdf"}) {
    SCOPED_TRACE(path);
    http::Request r(QUrl(base + "HTTPGET_SingleFile.php?username=u&password=p&path=" +
                         QUrl::toPercentEncoding(path)));
    const Reply got = send(r);
    ASSERT_TRUE(got.finished);
    EXPECT_EQ(got.status, 404);
  }
  {
    // The same login with a path inside the folder succeeds, which shows that the 404s above come
    // from the paths.
    http::Request r(QUrl(base + "HTTPGET_SingleFile.php?username=u&password=p&path=Plans%2Fa.pdf"));
    EXPECT_EQ(send(r).body, "%PDF-1.4 a");
  }

  const QString upload = tmp.file("up.jpg");
  files::writeAtomic(upload, "jpeg");
  for (const char* path : {"../../escape", "/abs", "a/../.."}) {
    SCOPED_TRACE(path);
    http::Request r(QUrl(base + "HTTPPOST_ReceiveFile.php"));
    r.addField("userid", "1");
    r.addField("companyid", "42");
    r.addField("path", path);
    r.setFile(upload);
    EXPECT_EQ(send(r).status, 400);
  }
  // Unchecked, "../../escape" from data/42 would land here; with its dots merely stripped it would
  // land in data/42.
  EXPECT_FALSE(files::exists(tmp.path() + "/escape"));
  EXPECT_FALSE(files::exists(data + "/42/escape"));

  // A wrong company for the user is refused.
  http::Request r(QUrl(base + "HTTPPOST_ReceiveFile.php"));
  // User 1 belongs to company 42 and the path is harmless, so only the company id can cause the
  // 403.
  r.addField("userid", "1");
  r.addField("companyid", "43");
  r.addField("path", "x");
  r.setFile(upload);
  EXPECT_EQ(send(r).status, 403);
}

}  // namespace
