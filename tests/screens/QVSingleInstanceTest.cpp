// One running application per storage root: a second start hands its
// argument to the first and ends. Runs the real program.
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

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
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(100)) return true;
    QTest::qWait(50);
  }
  return false;
}

TEST(QVSingleInstanceTest, SecondStartHandsItsPdfToTheFirstAndEnds) {
  ASSERT_TRUE(QFileInfo::exists(PZ_APP_EXECUTABLE));
  testsupport::TempDir dir;
  const QString storage = dir.file("store");
  const QString home = dir.file("home");
  files::makePath(storage);
  files::makePath(home);
  const QString pdf = dir.file("mail/plan.pdf");
  files::makePath(QFileInfo(pdf).path());
  files::writeAtomic(pdf, "%PDF-1.4\n");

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

  for (QProcess* p : {&third, &first}) {
    p->terminate();
    if (!p->waitForFinished(5000)) {
      p->kill();
      p->waitForFinished(5000);
    }
  }
}

TEST(QVSingleInstanceTest, MessagesReachTheListener) {
  testsupport::TempDir dir;
  QVSingleInstance running(dir.path());
  EXPECT_FALSE(running.sendToRunning("nobody", 200));
  ASSERT_TRUE(running.listen());
  QStringList got;
  QObject::connect(&running, &QVSingleInstance::messageReceived, [&](const QString& m) { got << m; });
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
