/*
 * Runs the HTTP client against a local server process over a small data tree: form and file
 * uploads, status codes, timeouts, refused connections, certificates, downloads to a file and the
 * request queue. The fixture creates the files and the server; run() starts a request and spins
 * the event loop until it has finished or failed. Finished means that a whole reply arrived,
 * whatever its status, while failed means that none did. The server can be told to delay, break or
 * refuse matching requests.
 */
#include "platform/Http.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include "platform/Files.h"
#include "platform/Plist.h"
#include "support/LocalServer.h"
#include "support/QtPrint.h"
#include "support/TempDir.h"
#include "support/Wait.h"

using testsupport::LocalServer;
using testsupport::waitFor;

namespace {

class HttpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QDir().mkpath(tmp.path() + "/data/7/Plans");
    // File i holds 20000 + i bytes of one letter, so its length alone tells which file arrived and
    // whether it is whole.
    for (int i = 0; i < 6; ++i)
      files::writeAtomic(tmp.path() + QString("/data/7/Plans/p%1.pdf").arg(i),
                         QByteArray(20000 + i, char('a' + i)));
    // The tab-separated account has a space in its name and &, +, =, # and % in its password,
    // characters that change meaning in a form or query when they are not escaped.
    server = std::make_unique<LocalServer>(
        tmp.path() + "/data", QStringList{"a b\tp&q+r=#%\tu1\t7\tPelko Zezare"});
    ASSERT_TRUE(server->isRunning());
  }
  // The timeout is shared by the whole process. Restoring it here also covers a test that left
  // early on a failed assertion.
  void TearDown() override { http::setDefaultTimeoutMs(120000); }

  QUrl script(const QString& name, const QString& query = {}) {
    return QUrl(server->scriptsUrl() + name + (query.isEmpty() ? "" : "?" + query));
  }
  // The password has to be percent-encoded: a bare & would end the field and a bare # would cut
  // off the rest of the query.
  QUrl singleFile(int i) {
    return script("HTTPGET_SingleFile.php",
                  "path=Plans/p" + QString::number(i) + ".pdf&username=a%20b&password=" +
                      QUrl::toPercentEncoding("p&q+r=#%"));
  }

  struct Outcome {
    bool finished = false, failed = false;
    int status = 0;
    QByteArray body;
    int chunks = 0;
    QByteArray disposition;
  };
  // The callbacks are set before start, so a request that fails at once is noticed too. They refer
  // to the local o, so the request must have nothing left to report when this returns.
  Outcome run(http::Request& r) {
    Outcome o;
    r.onFinished = [&](http::Request* q) {
      o.finished = true;
      o.status = q->statusCode();
      o.body = q->responseData();
    };
    r.onFailed = [&](http::Request*) { o.failed = true; };
    r.onData = [&](http::Request*, const QByteArray&) { ++o.chunks; };
    r.onHeaders = [&](http::Request* q) { o.disposition = q->responseHeader("content-disposition"); };
    r.start();
    EXPECT_TRUE(waitFor([&] { return o.finished || o.failed; }));
    return o;
  }

  testsupport::TempDir tmp;
  std::unique_ptr<LocalServer> server;
};

TEST_F(HttpTest, FormValuesReachTheServerIntactAndGetWithFieldsIsPosted) {
  http::Request r(script("HTTPPOST_getLoginInfo.php"), 1);
  // Asking for Get and then adding fields still sends a POST, which keeps the password out of the
  // address.
  r.setMethod(http::Request::Method::Get);
  r.addField("username", "a b");
  r.addField("password", "p&q+r=#%");
  const Outcome o = run(r);
  ASSERT_TRUE(o.finished);
  EXPECT_EQ(o.status, 200);
  EXPECT_GT(o.chunks, 0);
  const auto reply = plist::dictFromData(o.body);
  ASSERT_TRUE(reply);
  EXPECT_TRUE(plist::boolean(plist::dict(*reply, "LoginInfo").value(), "LoggedIn"));

  const QVariantMap last = server->last("HTTPPOST_getLoginInfo.php");
  EXPECT_EQ(last.value("Method").toString(), "POST");
  const QVariantList fields = last.value("Fields").toList();
  ASSERT_EQ(fields.size(), 2);
  // Each recorded field is a pair of name and value; this is the value of the second one, as the
  // server decoded it.
  EXPECT_EQ(fields[1].toList()[1].toString(), "p&q+r=#%");
}

TEST_F(HttpTest, MultipartCarriesTheFileInPartFile) {
  const QString local = tmp.file("My drawing.plist");
  files::writeAtomic(local, "<plist/>");
  http::Request r(script("HTTPPOST_ReceiveFile.php"), 11);
  r.addField("userid", "u1");
  r.addField("companyid", "7");
  r.addField("path", "Plans/Floor 1");
  r.setFile(local);
  const Outcome o = run(r);
  ASSERT_TRUE(o.finished);
  EXPECT_EQ(o.status, 200);
  // The server files the upload under the company number, the path field and the local file name,
  // so all three are checked by finding it here.
  EXPECT_EQ(files::readAll(tmp.path() + "/data/7/uploads/Plans/Floor 1/My drawing.plist").value_or(""),
            "<plist/>");
}

TEST_F(HttpTest, ErrorStatusFinishesWithItsStatusAndHeadersArrive) {
  {
    http::Request r(script("HTTPGET_CatalogStructure.php", "username=a%20b&password=p%26q%2Br%3D%23%25"));
    const Outcome o = run(r);
    ASSERT_TRUE(o.finished);
    EXPECT_EQ(o.status, 200);
    EXPECT_TRUE(o.disposition.startsWith("attachment; filename=\"ProjectPdfs_"));
    // The file name in the header ends in the size of the body, which ties the header to this very
    // reply.
    EXPECT_TRUE(o.disposition.contains(QByteArray::number(o.body.size()) + ".plist"));
  }
  server->fault("CatalogStructure", "status", 503);
  http::Request r(script("HTTPGET_CatalogStructure.php", "username=x&password=y"));
  const Outcome o = run(r);
  // A 503 counts as finished, not failed, so callers have to look at the status before using the
  // body.
  ASSERT_TRUE(o.finished);
  EXPECT_EQ(o.status, 503);
  EXPECT_FALSE(o.body.isEmpty());
}

TEST_F(HttpTest, NoTrafficForTheTimeOutFails) {
  http::setDefaultTimeoutMs(400);
  // The server stays silent for 5000 ms, far beyond the 400 ms allowed, so the timeout strikes
  // first.
  server->fault("getLoginInfo", "stall", 0, 5000);
  http::Request r(script("HTTPPOST_getLoginInfo.php"));
  r.addField("username", "x");
  const Outcome o = run(r);
  EXPECT_TRUE(o.failed);
  EXPECT_FALSE(o.finished);
}

TEST_F(HttpTest, ARefusedConnectionAndABadAddressFail) {
  http::Request a(QUrl("http://127.0.0.1:1/scripts/x.php"));
  EXPECT_TRUE(run(a).failed);
  http::Request b(QUrl("not an address"));
  EXPECT_TRUE(run(b).failed);
}

TEST_F(HttpTest, DestinationIsReplacedOnlyByACompleteSuccessfulReply) {
  const QString dest = tmp.file("out.pdf");
  struct Case {
    const char* mode;
    bool fails;
  };
  // The two ways to go wrong differ in the outcome: an error status is a complete reply and
  // finishes, a dropped connection fails. The old file must survive both.
  for (const Case& c : {Case{"status", false}, Case{"drop", true}}) {
    SCOPED_TRACE(c.mode);
    files::writeAtomic(dest, "old");
    server->clear();
    server->fault("p1.pdf", c.mode, 500);
    http::Request r(singleFile(1));
    r.setDestinationFile(dest);
    const Outcome o = run(r);
    EXPECT_EQ(o.failed, c.fails);
    EXPECT_EQ(files::readAll(dest).value_or(""), "old");
    EXPECT_FALSE(r.wroteDestination());
    // Only out.pdf itself may match, so a temporary file left behind would raise the count.
    EXPECT_EQ(files::list(tmp.path()).filter("out").size(), 1) << files::list(tmp.path()).join(",").toStdString();
  }
  // A whole body that its check refuses finishes, and the old file stays.
  server->clear();
  {
    QString checked;
    http::Request r(singleFile(1));
    // The check sees the body under a temporary name in the same folder, before it takes the place
    // of the old file. Returning false discards it.
    r.setDestinationFile(dest, [&](const QString& temp) {
      checked = temp;
      return false;
    });
    ASSERT_TRUE(run(r).finished);
    EXPECT_EQ(QFileInfo(checked).path(), QFileInfo(dest).path());
    EXPECT_NE(checked, dest);
    EXPECT_FALSE(files::exists(checked));
    EXPECT_EQ(files::readAll(dest).value_or(""), "old");
    EXPECT_FALSE(r.wroteDestination());
    EXPECT_TRUE(r.refusedDestination());
  }
  http::Request r(singleFile(1));
  // The expected 20001 bytes are the length of p1.pdf from the fixture.
  r.setDestinationFile(dest, [](const QString& temp) { return files::readAll(temp).value_or("").size() == 20001; });
  ASSERT_TRUE(run(r).finished);
  EXPECT_EQ(files::readAll(dest).value_or("").size(), 20001);
  EXPECT_TRUE(r.wroteDestination());
  EXPECT_EQ(files::list(tmp.path()).filter("out").size(), 1);
}

TEST_F(HttpTest, QueueRunsFourAtATimeAndStopsAtTheFirstFailure) {
  const QString out = tmp.path() + "/out";
  QDir().mkpath(out);
  server->fault("SingleFile", "stall", 0, 300, 4);  // the first four overlap
  // p4.pdf is outside the first four, so it breaks only after others have been through.
  server->fault("p4.pdf", "drop");
  http::Queue queue;
  int finished = 0, failed = 0, queueDone = 0;
  double progress = 0;
  queue.onRequestFinished = [&](http::Request*) { ++finished; };
  queue.onRequestFailed = [&](http::Request*) { ++failed; };
  queue.onQueueFinished = [&](http::Queue*) { ++queueDone; };
  queue.onProgress = [&](double p) { progress = p; };
  for (int i = 0; i < 6; ++i) {
    auto r = std::make_unique<http::Request>(singleFile(i), 3);
    r->setDestinationFile(out + QString("/p%1.pdf").arg(i));
    queue.add(std::move(r));
  }
  queue.go();
  ASSERT_TRUE(waitFor([&] { return queueDone > 0; }));
  // Gives a second, unwanted finish report the time to show up before the count is checked.
  testsupport::settle();
  EXPECT_EQ(queueDone, 1);
  // How many succeed depends on timing, because p5.pdf may be done or still under way when p4.pdf
  // breaks. Each request must still be reported exactly once, as one or the other.
  EXPECT_EQ(finished + failed, 6);
  EXPECT_GE(failed, 1);
  EXPECT_LE(queue.maxRunningSeen(), 4);
  EXPECT_EQ(queue.maxRunningSeen(), 4);
  // The server's own count confirms the limit; the default of 99 makes the check fail if the
  // figure is absent.
  EXPECT_LE(plist::integer(server->stats(), "MaxConcurrent", 99), 4);
  EXPECT_DOUBLE_EQ(progress, 1.0);
  // Whatever is there is whole.
  for (const QString& name : files::list(out)) {
    EXPECT_TRUE(name.endsWith(".pdf")) << name.toStdString();
    // The digit in the name gives the expected length, so p3.pdf must have 20003 bytes.
    const int i = name.mid(1, 1).toInt();
    EXPECT_EQ(files::readAll(out + "/" + name).value_or("").size(), 20000 + i) << name.toStdString();
  }
  EXPECT_FALSE(files::exists(out + "/p4.pdf"));
}

TEST_F(HttpTest, CertificatesAreChecked) {
  // A server whose certificate no authority signed is not talked to.
  const QString cert = tmp.file("cert.pem"), key = tmp.file("key.pem");
  QProcess openssl;
  // Creates a throwaway self-signed certificate; the openssl program has to be on the path.
  openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                            "/CN=127.0.0.1", "-keyout", key, "-out", cert});
  ASSERT_TRUE(openssl.waitForFinished(30000));
  ASSERT_EQ(openssl.exitCode(), 0);
  LocalServer tls(tmp.path() + "/data", {"u\tp\t1\t7\tPelko Zezare"}, {"--tls", cert, key});
  ASSERT_TRUE(tls.isRunning());
  ASSERT_TRUE(tls.scriptsUrl().startsWith("https://"));
  http::Request r(QUrl(tls.scriptsUrl() + "HTTPPOST_getLoginInfo.php"));
  r.addField("username", "u");
  r.addField("password", "p");
  const Outcome o = run(r);
  EXPECT_TRUE(o.failed);
  EXPECT_FALSE(o.finished);
  // The error text has to mention the certificate, since a server that merely could not be reached
  // would fail as well.
  EXPECT_TRUE(r.errorString().contains("certificate", Qt::CaseInsensitive)) << r.errorString().toStdString();
}

TEST_F(HttpTest, AnEmptyQueueStillReportsFinished) {
  http::Queue queue;
  int done = 0;
  queue.onQueueFinished = [&](http::Queue*) { ++done; };
  queue.go();
  // Checked without running the event loop, so the report has to come from within go(); handlers
  // must therefore be set before that call.
  EXPECT_EQ(done, 1);
}

}  // namespace
