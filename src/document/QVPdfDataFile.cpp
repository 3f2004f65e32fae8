#include "document/QVPdfDataFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <chrono>
#include <ctime>
#include <sys/stat.h>
#include <algorithm>
#include <limits>
#include <memory>
#include <cmath>
#include <cstring>

#include "document/QVRecordValues.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/NumberText.h"
#include "platform/Plist.h"

namespace pdfdata {

QString localFileName(const QString& baseName) { return baseName + QStringLiteral("_Local.plist"); }

QString serverFileName(const QString& baseName) { return baseName + QStringLiteral(".plist"); }

PageScales readScales(const QVariant& generalInfo) {
  PageScales s;
  if (plist::kindOf(generalInfo) != plist::Kind::Dict) return s;
  const QVariantMap info = generalInfo.toMap();
  // Single precision, as the writer stores it; a value that does not fit a
  // float is as unusable as a missing one.
  if (auto v = plist::real(info, QStringLiteral("PdfScaleToScale1"))) {
    const float f = static_cast<float>(*v);
    if (std::isfinite(f) && f != 0.0f) {
      s.scaleToScale1FromPlist = f;
      s.isScaleToScale1Stored = true;
    }
  }
  if (auto v = plist::real(info, QStringLiteral("UserDrawingScale")); v && *v != 0.0) {
    s.drawingScale = *v;
    s.isDrawingScaleStored = true;
  }
  return s;
}

QVariantMap generalInfo(double pdfScale, double pdfScaleToScale1, double userDrawingScale,
                        const QString& applicationTitle) {
  // The scales are single-precision values of the drawing screen except the
  // drawing scale; store them as the float they are.
  return QVariantMap{{QStringLiteral("PdfScale"), double(float(pdfScale))},
                     {QStringLiteral("PdfScaleToScale1"), double(float(pdfScaleToScale1))},
                     {QStringLiteral("UserDrawingScale"), userDrawingScale},
                     {QStringLiteral("ApplicationTitle"), applicationTitle}};
}

bool hasVersion(const QVariantMap& root) { return root.contains(QString::fromLatin1(kVersion)); }

std::optional<QVariantMap> pageRecord(const QVariantMap& root, int pageNo) {
  auto version = plist::dict(root, QString::fromLatin1(kVersion));
  if (!version) return std::nullopt;
  auto pages = plist::dict(*version, kPages);
  if (!pages) return std::nullopt;
  return plist::dict(*pages, QString::number(pageNo));
}

std::optional<QVariantMap> olderLayoutEntry(const QVariantMap& root, const QString& baseName) {
  return plist::dict(root, baseName);
}

QVariantMap mergePage(QVariantMap root, const QString& baseName, int pageNo,
                      const QVariantMap& page) {
  const QString versionKey = QString::fromLatin1(kVersion);
  if (baseName != versionKey) root.remove(baseName);
  QVariantMap version = plist::dict(root, versionKey).value_or(QVariantMap());
  QVariantMap pages = plist::dict(version, kPages).value_or(QVariantMap());
  // Drop our own references before changing them, so the maps are changed in
  // place rather than copied level by level.
  root.remove(versionKey);
  version.remove(kPages);
  pages.insert(QString::number(pageNo), page);
  version.insert(kPages, pages);
  root.insert(versionKey, version);
  return root;
}

QVariantMap spreadOlderLayout(QVariantMap root, const QString& baseName, int pageCount) {
  if (hasVersion(root)) return root;
  const auto entry = olderLayoutEntry(root, baseName);
  if (!entry) return root;
  root.remove(baseName);
  QVariantMap pages;
  for (int p = 1; p <= std::max(1, pageCount); ++p) pages.insert(QString::number(p), *entry);
  root.insert(QString::fromLatin1(kVersion), QVariantMap{{kPages, pages}});
  return root;
}

namespace {
bool isEmptyCollection(const QVariant& v) {
  switch (plist::kindOf(v)) {
    case plist::Kind::Dict:
      return v.toMap().isEmpty();
    case plist::Kind::Array:
      return v.toList().isEmpty();
    default:
      return false;
  }
}
}  // namespace

QVariantMap withUnreadRecords(QVariantMap page, const QVariantMap& unread) {
  for (auto it = unread.cbegin(); it != unread.cend(); ++it) {
    const QString& kind = it.key();
    const QVariant& kept = it.value();
    const auto keptKind = plist::kindOf(kept);
    const auto ownIt = page.constFind(kind);
    const bool hasOwn = ownIt != page.cend();
    if (keptKind == plist::Kind::Array && (!hasOwn || plist::kindOf(*ownIt) == plist::Kind::Array)) {
      QVariantList list = hasOwn ? ownIt->toList() : QVariantList();
      list.append(kept.toList());
      page.insert(kind, list);
    } else if (keptKind == plist::Kind::Dict &&
               (!hasOwn || plist::kindOf(*ownIt) == plist::Kind::Dict)) {
      QVariantMap map = hasOwn ? ownIt->toMap() : QVariantMap();
      const QVariantMap keptMap = kept.toMap();
      for (auto k = keptMap.cbegin(); k != keptMap.cend(); ++k)
        if (!map.contains(k.key())) map.insert(k.key(), k.value());
      page.insert(kind, map);
    } else if (!hasOwn || isEmptyCollection(*ownIt)) {
      page.insert(kind, kept);
    }
  }
  return page;
}

qint64 nextNumber(const QStringList& numbers) {
  qint64 highest = 0;
  for (const QString& n : numbers) highest = std::max(highest, num::leadingInteger(n));
  return highest == std::numeric_limits<qint64>::max() ? highest : highest + 1;
}

namespace {

// What a file looked like right after a write: a later read that finds the
// same inode, size and times knows the file was not changed since.
struct Identity {
  quint64 dev = 0, ino = 0;
  qint64 size = 0, mtimeNs = 0, ctimeNs = 0;
  bool operator==(const Identity&) const = default;
};

std::optional<Identity> identityOf(const QString& path) {
  struct stat st;
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
  auto ns = [](const timespec& t) { return qint64(t.tv_sec) * 1000000000 + t.tv_nsec; };
  return Identity{quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size), ns(st.st_mtim), ns(st.st_ctim)};
}

qint64 coarseNowNs() {
  timespec t;
  clock_gettime(CLOCK_REALTIME_COARSE, &t);
  return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Whether the file holds exactly `bytes`. Read block by block: a second
// whole copy of a large drawing file would cost fresh memory on every save.
bool fileHolds(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly) || f.size() != bytes.size()) return false;
  QByteArray block(1 << 16, Qt::Uninitialized);
  qsizetype at = 0;
  for (;;) {
    const qint64 n = f.read(block.data(), block.size());
    if (n < 0 || at + n > bytes.size()) return false;
    if (n == 0) return at == bytes.size();
    if (std::memcmp(block.constData(), bytes.constData() + at, size_t(n)) != 0) return false;
    at += n;
  }
}

// The file's identity right after this process wrote `xml` there. A change
// made within the same clock tick as the write can keep every time stamp, so
// the tick is let pass and the file is read back once: from then on any
// change shows in the times. Nothing when the file is no longer ours.
std::optional<Identity> settledIdentity(const QString& path, const QByteArray& xml) {
  const auto written = identityOf(path);
  if (!written) return std::nullopt;
  const qint64 stamp = std::max(written->mtimeNs, written->ctimeNs);
  for (int i = 0; i < 50 && coarseNowNs() <= stamp; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (!fileHolds(path, xml) || identityOf(path) != written) return std::nullopt;
  return written;
}

struct Job {
  quint64 seq = 0;
  QString path;
  QVariantMap root;
};

struct Outcome {
  quint64 seq = 0;
  QString path;
  bool ok = false;
  std::optional<Identity> identity;
};

void applyOutcomes();

// The one thread that serializes and writes data files. Jobs run in the
// order queued; a job still waiting when another for its file comes is
// replaced by it (the newer tree holds everything the older one did).
class Writer {
 public:
  Writer() : thread_([this] { run(); }) {
    // Nothing queued may be lost when the application ends.
    if (QCoreApplication::instance()) qAddPostRoutine([] { flush(); });
  }
  ~Writer() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();  // the thread finishes the queue first
  }

  // Queues a job; false when it replaced a job that was still waiting.
  bool enqueue(Job job) {
    {
      std::lock_guard lock(mutex_);
      for (Job& waiting : jobs_)
        if (waiting.path == job.path) {
          waiting = std::move(job);
          return false;
        }
      jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
    return true;
  }

  void waitUntilIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
  }

  std::vector<Outcome> takeOutcomes() {
    std::lock_guard lock(mutex_);
    return std::exchange(outcomes_, {});
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) return;  // stopping, and nothing left to write
      Job job = std::move(jobs_.front());
      jobs_.pop_front();
      busy_ = true;
      lock.unlock();
      Outcome outcome{job.seq, job.path, false, std::nullopt};
      auto xml = plist::toXml(job.root, &fragments(job.path));
      job.root = QVariantMap();  // the main thread's copies only from here on
      if (xml && files::writeAtomic(job.path, *xml)) {
        outcome.ok = true;
        outcome.identity = settledIdentity(job.path, *xml);
      }
      lock.lock();
      outcomes_.push_back(std::move(outcome));
      busy_ = false;
      if (jobs_.empty()) idle_.notify_all();
      // The outcome reaches the main thread at its next turn, or at a flush.
      if (auto* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [] { applyOutcomes(); }, Qt::QueuedConnection);
    }
  }

  // The XML of each page record ("3.1" > "Pages" > page) as last written:
  // the pages a save does not touch are the same shared trees from one save
  // to the next and are not serialized again. Used by the writer thread only.
  plist::XmlFragments& fragments(const QString& path) {
    auto& f = fragments_[path];
    if (!f) f = std::make_shared<plist::XmlFragments>(3);
    return *f;
  }

  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<Job> jobs_;
  std::vector<Outcome> outcomes_;
  bool busy_ = false, stopping_ = false;
  QHash<QString, std::shared_ptr<plist::XmlFragments>> fragments_;
  std::thread thread_;
};

std::unique_ptr<Writer>& writerSlot() {
  static std::unique_ptr<Writer> w;
  return w;
}
Writer& writer() {
  auto& w = writerSlot();
  if (!w) w = std::make_unique<Writer>();
  return *w;
}

// What the main thread knows of one data file.
struct Known {
  // The tree the file holds, or will hold once the queued writes are done.
  std::optional<QVariantMap> root;
  int pending = 0;       // writes queued and not reported back
  quint64 lastSeq = 0;   // the newest write queued
  std::optional<Identity> written;  // the file as the newest write left it
  QByteArray readBytes;  // the bytes `root` was parsed from, when it was read
  std::function<void()> onFailed;
};

QHash<QString, Known>& known() {
  static QHash<QString, Known> k;
  return k;
}
quint64 nextSeq = 0;
bool failedSinceFlush = false;

void applyOutcomes() {
  if (!writerSlot()) return;
  std::vector<std::function<void()>> failed;
  for (Outcome& o : writer().takeOutcomes()) {
    auto it = known().find(o.path);
    if (it == known().end()) continue;
    --it->pending;
    if (o.ok) {
      if (o.seq == it->lastSeq) it->written = o.identity;
      continue;
    }
    // What was queued is not on disk: the next read goes to the file.
    failedSinceFlush = true;
    it->root.reset();
    it->written.reset();
    it->readBytes.clear();
    if (it->onFailed) failed.push_back(it->onFailed);
  }
  for (const auto& f : failed) f();
}

// Waits for the writer and applies what it reported.
void waitForWrites() {
  if (writerSlot()) writer().waitUntilIdle();
  applyOutcomes();
}

// Queues the root and takes it as what the file holds from now on.
void queueWrite(const QString& path, const QVariantMap& root, std::function<void()> onFailed) {
  Known& k = known()[path];
  k.root = root;
  k.written.reset();
  k.readBytes.clear();
  k.onFailed = std::move(onFailed);
  k.lastSeq = ++nextSeq;
  if (writer().enqueue(Job{k.lastSeq, path, root})) ++k.pending;
}

}  // namespace

namespace {

// Values a file can hold that the writer cannot store again: a non-finite
// real, or a date beyond what the writer stores. Everything read from a data
// file is written back by the next save, so such a value reads as missing
// (dropped from its dictionary; 0 in place of an array element), logged
// once a kind.
const char* unwritableKind(const QVariant& v) {
  switch (plist::kindOf(v)) {
    case plist::Kind::Real:
      return std::isfinite(v.toDouble()) ? nullptr : "non-finite real";
    case plist::Kind::Date:
      return plist::toXml(v) ? nullptr : "date the writer cannot store";
    default:
      return nullptr;
  }
}

// Walked on every file read, so it looks at the values in place.
bool hasUnwritable(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::QVariantMap:
      for (const QVariant& item : *static_cast<const QVariantMap*>(v.constData()))
        if (hasUnwritable(item)) return true;
      return false;
    case QMetaType::QVariantList:
      for (const QVariant& item : *static_cast<const QVariantList*>(v.constData()))
        if (hasUnwritable(item)) return true;
      return false;
    case QMetaType::Double:
      return !std::isfinite(*static_cast<const double*>(v.constData()));
    case QMetaType::Float:
    case QMetaType::QDateTime:
      return unwritableKind(v) != nullptr;
    default:
      return false;
  }
}

void noteUnwritable(const char* kind) {
  records::logOnce(QString::fromLatin1(kind) + QStringLiteral(" read as missing"));
}

// Rebuilds only the branches that hold such a value; the rest stay shared.
QVariant withoutUnwritable(const QVariant& v) {
  switch (plist::kindOf(v)) {
    case plist::Kind::Dict: {
      QVariantMap m = v.toMap();
      for (auto it = m.begin(); it != m.end();) {
        if (const char* kind = unwritableKind(it.value())) {
          noteUnwritable(kind);
          it = m.erase(it);
          continue;
        }
        if (hasUnwritable(it.value())) it.value() = withoutUnwritable(it.value());
        ++it;
      }
      return m;
    }
    case plist::Kind::Array: {
      QVariantList l = v.toList();
      for (QVariant& item : l) {
        if (const char* kind = unwritableKind(item)) {
          noteUnwritable(kind);
          item = qint64(0);
        } else if (hasUnwritable(item)) {
          item = withoutUnwritable(item);
        }
      }
      return l;
    }
    default:
      return v;
  }
}

}  // namespace

std::optional<QVariantMap> readRoot(const QString& path) {
  applyOutcomes();
  auto it = known().find(path);
  if (it != known().end()) {
    if (it->root && (it->pending > 0 || (it->written && identityOf(path) == it->written))) return it->root;
    // A failed write left writes queued behind it: the file is read once
    // they are done.
    if (it->pending > 0) waitForWrites();
  }
  auto bytes = files::readAll(path);
  it = known().find(path);
  if (!bytes) {
    if (it != known().end()) known().erase(it);
    return std::nullopt;
  }
  if (it != known().end() && it->root && !it->readBytes.isEmpty() && it->readBytes == *bytes) return it->root;
  bool plain = false;
  auto root = plist::dictFromData(*bytes, plain);
  if (!root) {
    if (it != known().end()) known().erase(it);
    return std::nullopt;
  }
  if (!plain && hasUnwritable(*root)) root = withoutUnwritable(*root).toMap();
  Known& k = known()[path];
  k.root = root;
  k.written.reset();
  k.readBytes = *bytes;
  return root;
}

bool exists(const QString& path) {
  applyOutcomes();
  auto it = known().constFind(path);
  return (it != known().cend() && it->pending > 0) || files::exists(path);
}

QString setAside(const QString& path) {
  const QString stamp = clk::nowUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmsszzz'Z'"));
  const QString base = path + QStringLiteral(".unreadable-") + stamp;
  QString target = base;
  for (int i = 1; files::exists(target); ++i) target = base + QLatin1Char('-') + QString::number(i);
  return files::rename(path, target) ? target : QString();
}

namespace {
// The file as it is now, or nothing when it cannot be written into: an
// unreadable file is set aside first (there are no queued writes of it then,
// or the read would have given their tree).
std::optional<QVariantMap> baseForWrite(const QString& path, bool& ok) {
  auto existing = readRoot(path);
  ok = existing || !files::exists(path) || !setAside(path).isEmpty();
  return existing;
}
}  // namespace

bool writeRoot(const QString& path, const QVariantMap& root) {
  if (path.isEmpty()) return false;
  bool ok = false;
  baseForWrite(path, ok);
  if (!ok) return false;
  waitForWrites();  // this write's outcome alone decides the answer
  const bool failedBefore = failedSinceFlush;
  bool failed = false;
  queueWrite(path, root, [&failed] { failed = true; });
  waitForWrites();
  failedSinceFlush = failedBefore;  // this failure is the answer, not a flush's
  auto it = known().find(path);
  if (it != known().end()) it->onFailed = nullptr;
  return !failed;
}

bool writePage(const QString& path, const QString& baseName, int pageNo, const QVariantMap& page,
               std::function<void()> onFailed, const QString& startFrom, int pageCount) {
  if (path.isEmpty()) return false;
  bool ok = false;
  auto existing = baseForWrite(path, ok);
  if (!ok) return false;
  // A first write keeps what the server copy holds for the other pages.
  if (!existing && !startFrom.isEmpty() && startFrom != path) existing = readRoot(startFrom);
  QVariantMap base = spreadOlderLayout(std::move(existing).value_or(QVariantMap()), baseName, pageCount);
  queueWrite(path, mergePage(std::move(base), baseName, pageNo, page), std::move(onFailed));
  return true;
}

quint64 writeCount() { return nextSeq; }

bool flush() {
  waitForWrites();
  return !std::exchange(failedSinceFlush, false);
}

void forgetCachedFiles() {
  flush();
  known().clear();
}

}  // namespace pdfdata
