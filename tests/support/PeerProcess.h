#pragma once
// What the tests' local peers share: starting the peer's program and
// reading the address it announces, and a blocking GET on it.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace testsupport {

// Starts `program` with `args` and returns the address of its first line
// "listening on ADDRESS"; empty when it did not start or say so.
QString startPeer(std::unique_ptr<QProcess>& process, const QString& program, const QStringList& args);
// Kills the peer, if it still runs.
void stopPeer(std::unique_ptr<QProcess>& process);

// A GET that waits for its answer; none when no HTTP answer came. A redirect
// not followed is answered as it stands (its target in `location`).
std::optional<QByteArray> blockingGet(const QString& url, bool followRedirects, int* status = nullptr,
                                      QByteArray* location = nullptr);

}  // namespace testsupport
