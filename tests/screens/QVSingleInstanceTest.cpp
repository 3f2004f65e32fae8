// One running application per storage root: a second start hands its
// argument to the first and ends. Runs the real program.
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>
#include <future>
#include <thread>

#include "platform/Files.h"
#include "screens/QVSingleInstance.h"
#include "support/TempDir.h"
#include "support/Wait.h"

namespace {

QProcessEnvironment appEnvironment(const QString& storageRoot, const QString& home) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("PELKO_STORAGE_ROOT", storageRoot);
  // A new user: no settings, no credentials.
  env.insert("HOME", home);
  env.insert("XDG_CONFIG_HOME", home + "/.config");
  env.insert("XDG_DATA_HOME", home + "/.local/share");
  env.remove("XDG_RUNTIME_DIR");
  return env;
}

bool waitForServer(const QString& name, int ms) {
  return testsupport::waitFor(
      [&] {
        QLocalSocket probe;
        probe.connectToServer(name);
        return probe.waitForConnected(100);
      },
      ms);
}

// Two starts of the program share a storage root and a home folder; the
// second is handed a PDF, as a desktop opening a mail attachment would.
struct Starts {
  testsupport::TempDir dir;
  QString storage = dir.file("store");
  QString home = dir.file("home");
  QString pdf = dir.file("mail/plan.pdf");
  Starts() {
    files::makePath(storage);
    files::makePath(home);
    files::makePath(QFileInfo(pdf).path());
    files::writeAtomic(pdf, "%PDF-1.4\n");
  }
};

void stop(QProcess& p) {
  p.terminate();
  if (!p.waitForFinished(5000)) {
    p.kill();
    p.waitForFinished(5000);
  }
}

TEST(QVSingleInstanceTest, SecondStartHandsItsPdfToTheFirstAndEnds) {
  ASSERT_TRUE(QFileInfo::exists(PZ_APP_EXECUTABLE));
  Starts s;
  testsupport::TempDir& dir = s.dir;
  const QString &storage = s.storage, &home = s.home, &pdf = s.pdf;

  QProcess first;
  first.setProcessEnvironment(appEnvironment(storage, home));
  first.start(PZ_APP_EXECUTABLE, {"--storage-root", storage});
  ASSERT_TRUE(first.waitForStarted(10000));
  // The name both sides derive (runtime folder unset, so the temp folder).
  const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  qunsetenv("XDG_RUNTIME_DIR");
  const QString name = QVSingleInstance(storage).serverName();
  if (!runtime.isEmpty()) qputenv("XDG_RUNTIME_DIR", runtime);
  ASSERT_TRUE(waitForServer(name, 15000)) << first.readAllStandardError().toStdString();

  QProcess second;
  second.setProcessEnvironment(appEnvironment(storage, home));
  second.start(PZ_APP_EXECUTABLE, {"--storage-root", storage, pdf});
  ASSERT_TRUE(second.waitForFinished(15000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_EQ(first.state(), QProcess::Running) << "the first instance goes on";

  // A start with another storage root is an instance of its own.
  const QString other = dir.file("other");
  files::makePath(other);
  QProcess third;
  third.setProcessEnvironment(appEnvironment(other, home));
  third.start(PZ_APP_EXECUTABLE, {"--storage-root", other, pdf});
  ASSERT_TRUE(third.waitForStarted(10000));
  EXPECT_FALSE(third.waitForFinished(1500)) << "it does not hand over to the first";

  for (QProcess* p : {&third, &first}) stop(*p);
}

TEST(QVSingleInstanceTest, TwoStartsAtOnceLeaveOneRunning) {
  ASSERT_TRUE(QFileInfo::exists(PZ_APP_EXECUTABLE));
  Starts s;
  const QString &storage = s.storage, &home = s.home, &pdf = s.pdf;

  QProcess a, b;
  for (QProcess* p : {&a, &b}) p->setProcessEnvironment(appEnvironment(storage, home));
  a.start(PZ_APP_EXECUTABLE, {"--storage-root", storage, pdf});
  b.start(PZ_APP_EXECUTABLE, {"--storage-root", storage, pdf});
  ASSERT_TRUE(a.waitForStarted(10000));
  ASSERT_TRUE(b.waitForStarted(10000));
  // One of them hands over and ends; the other goes on.
  ASSERT_TRUE(testsupport::waitFor(
      [&] { return a.state() == QProcess::NotRunning || b.state() == QProcess::NotRunning; }, 20000));
  QProcess& ended = a.state() == QProcess::NotRunning ? a : b;
  QProcess& running = &ended == &a ? b : a;
  EXPECT_EQ(ended.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(ended.exitCode(), 0) << ended.readAllStandardError().toStdString();
  EXPECT_FALSE(running.waitForFinished(1500)) << "the other one runs on";

  // An instance that dies without cleaning up leaves its lock and socket;
  // the next start takes over.
  running.kill();
  running.waitForFinished(5000);
  QProcess next;
  next.setProcessEnvironment(appEnvironment(storage, home));
  next.start(PZ_APP_EXECUTABLE, {"--storage-root", storage, pdf});
  ASSERT_TRUE(next.waitForStarted(10000));
  EXPECT_FALSE(next.waitForFinished(3000)) << "it runs instead of handing over to nobody";
  stop(next);
}

TEST(QVSingleInstanceTest, TheSecondOfTwoInstancesHandsOverAndWaitsUntilTheFirstIsReady) {
  testsupport::TempDir dir;
  QVSingleInstance first(dir.path());
  QVSingleInstance second(dir.path());
  EXPECT_EQ(first.lockFilePath(), second.lockFilePath());
  ASSERT_TRUE(first.listen());
  EXPECT_FALSE(second.listen());
  EXPECT_TRUE(second.isLockedElsewhere());
  EXPECT_TRUE(QFileInfo::exists(first.lockFilePath()));
  QStringList got;
  QObject::connect(&first, &QVSingleInstance::messageReceived, [&](const QString& m) { got << m; });

  // The second start speaks from a thread of its own while this one runs
  // the first's event loop; the first is not ready yet.
  auto sent = std::async(std::launch::async, [&] { return second.sendToRunning("file:///tmp/Plan.pdf", 5000); });
  ASSERT_TRUE(testsupport::waitFor(
      [&] { return sent.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; }, 6000));
  EXPECT_TRUE(sent.get()) << "taken while the first is starting";
  testsupport::settle();
  EXPECT_TRUE(got.isEmpty()) << "kept until the first is ready";
  first.setReady();
  EXPECT_EQ(got, QStringList{"file:///tmp/Plan.pdf"});

  // Once ready, messages come as they arrive.
  QVSingleInstance third(dir.path());
  EXPECT_FALSE(third.listen());
  auto more = std::async(std::launch::async, [&] { return third.sendToRunning("again", 5000); });
  ASSERT_TRUE(testsupport::waitFor([&] { return got.size() == 2; }, 6000));
  EXPECT_TRUE(more.get());
  EXPECT_EQ(got.last(), "again");
}

TEST(QVSingleInstanceTest, TheLockGoesWithItsInstance) {
  testsupport::TempDir dir;
  {
    QVSingleInstance first(dir.path());
    ASSERT_TRUE(first.listen());
  }
  QVSingleInstance next(dir.path());
  EXPECT_TRUE(next.listen());
  QVSingleInstance elsewhere(dir.path() + "/other");
  EXPECT_TRUE(elsewhere.listen()) << "another storage root is an instance of its own";
}

TEST(QVSingleInstanceTest, MessagesReachTheListener) {
  testsupport::TempDir dir;
  QVSingleInstance running(dir.path());
  EXPECT_FALSE(running.sendToRunning("nobody", 200));
  ASSERT_TRUE(running.listen());
  QStringList got;
  QObject::connect(&running, &QVSingleInstance::messageReceived, [&](const QString& m) { got << m; });
  running.setReady();
  // sendToRunning blocks, and the listener answers from this event loop:
  // speak the frame over a raw socket instead.
  QLocalSocket client;
  client.connectToServer(running.serverName());
  ASSERT_TRUE(client.waitForConnected(2000));
  QByteArray frame;
  QDataStream out(&frame, QIODevice::WriteOnly);
  out << QString("file:///tmp/K%C3%A4rta.pdf").toUtf8();
  client.write(frame);
  client.flush();
  ASSERT_TRUE(testsupport::waitFor([&] { return got.size() == 1; }, 3000));
  EXPECT_EQ(got.first(), "file:///tmp/K%C3%A4rta.pdf");
  ASSERT_TRUE(testsupport::waitFor([&] { return client.bytesAvailable() >= 3; }, 3000));
  EXPECT_EQ(client.readAll(), "ok\n");
}

}  // namespace
