// The binary property-list form read into Qt values. libplist's own reader
// is not used for reading: it asserts on a dictionary key holding U+0000,
// cuts ASCII strings at U+0000, gives dates only to the 32-bit edge
// (1901 to 2038 around its epoch, so 2100 reads as 1932), builds shared
// objects out into a tree that can grow exponentially, and frees that tree
// recursively. Here nothing recurses: objects are visited with an explicit
// stack no deeper than kMaxDepth, each object is converted once and shared
// (Qt containers are implicitly shared), cycles are refused, and keys and
// strings keep every character. Values read as libplist gives them
// otherwise: integers of 16 bytes give their low 64 bits, ASCII strings are
// decoded as UTF-8, a UID reads as its integer.

#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/PlistInternal.h"

namespace plist::detail {

QDateTime dateFromSeconds(double seconds) {
  // The XML form writes four-digit years.
  static const qint64 lowest =
      QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch() - kEpochOffset;
  static const qint64 highest =
      QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC).toSecsSinceEpoch() - kEpochOffset;
  if (std::isnan(seconds)) seconds = 0;
  if (seconds < double(lowest)) seconds = double(lowest);
  if (seconds > double(highest) + 0.999) seconds = double(highest) + 0.999;
  // Whole seconds towards zero and the microseconds left over, as libplist
  // splits a date, so the dates it can give read the same here.
  const double whole = std::trunc(seconds);
  const qint64 usec = qint64((seconds - whole) * 1000000.0);
  const qint64 ms = (qint64(whole) + kEpochOffset) * 1000 + usec / 1000;
  return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

namespace {

class BinaryReader {
 public:
  BinaryReader(const uchar* data, quint64 size) : d_(data), size_(size) {}

  std::optional<QVariant> read() {
    if (!trailer()) return std::nullopt;
    maxNodes_ = std::max(kMaxNodes, qint64(count_) * kMaxNodesPerObject);
    values_.resize(size_t(count_));
    state_.assign(size_t(count_), 0);
    nodes_.assign(size_t(count_), 0);
    QVariant root;
    if (!enter(top_, root)) return std::nullopt;
    while (!frames_.empty()) {
      Frame& f = frames_.back();
      if (f.next == f.count) {
        if (!finish()) return std::nullopt;
        continue;
      }
      const quint64 i = f.next++;
      QVariant child;
      if (f.isDict) {
        if (!key(ref(f.refs, i), f.key)) return std::nullopt;
        if (!enter(ref(f.refs, f.count + i), child)) return std::nullopt;
      } else if (!enter(ref(f.refs, i), child)) {
        return std::nullopt;
      }
      // A container was entered: its frame adds it to this one when done.
      if (entered_) continue;
      if (!add(frames_.back(), child, nodes_[size_t(lastObject_)])) return std::nullopt;
    }
    return finished_ ? finishedValue_ : root;
  }

 private:
  struct Frame {
    quint64 object = 0;
    bool isDict = false;
    quint64 count = 0;
    quint64 refs = 0;  // where the references start
    quint64 next = 0;
    qint64 nodes = 1;
    QString key;
    QVariantList list;
    QVariantMap map;
  };

  // Header, trailer and offset table, checked against the file's size.
  bool trailer() {
    if (size_ < 8 + 32 + 1 || std::memcmp(d_, "bplist00", 8) != 0) return false;
    const uchar* t = d_ + size_ - 32;
    offsetSize_ = t[6];
    refSize_ = t[7];
    count_ = be(t + 8, 8);
    top_ = be(t + 16, 8);
    table_ = be(t + 24, 8);
    if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8) return false;
    if (count_ == 0 || top_ >= count_ || table_ < 9 || table_ > size_ - 32) return false;
    // Every object takes at least one byte before the table.
    if (count_ > table_ - 8 || count_ > (size_ - 32 - table_) / offsetSize_) return false;
    return true;
  }

  quint64 be(const uchar* p, unsigned n) const {
    quint64 v = 0;
    for (unsigned i = 0; i < n; ++i) v = (v << 8) | p[i];
    return v;
  }

  // The i-th reference of a container whose references start at `refs`
  // (checked when the container was entered).
  quint64 ref(quint64 refs, quint64 i) const { return be(d_ + refs + i * refSize_, refSize_); }

  // The object's offset, or 0 where it is out of place.
  quint64 offset(quint64 object) const {
    if (object >= count_) return 0;
    const quint64 at = be(d_ + table_ + object * offsetSize_, offsetSize_);
    return at >= 8 && at < table_ ? at : 0;
  }

  bool within(quint64 at, quint64 n) const { return at <= table_ && n <= table_ - at; }

  // The length in the marker's low nibble, or in the integer that follows.
  bool length(quint64& at, unsigned info, quint64& n) const {
    if (info != 0xF) {
      n = info;
      return true;
    }
    if (!within(at, 1)) return false;
    const uchar m = d_[at];
    if ((m >> 4) != 0x1 || (m & 0xF) > 3) return false;
    const unsigned bytes = 1u << (m & 0xF);
    if (!within(at + 1, bytes)) return false;
    n = be(d_ + at + 1, bytes);
    at += 1 + bytes;
    return true;
  }

  bool key(quint64 object, QString& out) {
    const quint64 at = offset(object);
    if (!at) return false;
    const unsigned type = d_[at] >> 4;
    if (type != 0x5 && type != 0x6) return false;
    QVariant v;
    if (!enter(object, v) || entered_) return false;
    out = v.toString();
    return true;
  }

  // Reads a leaf into `out`, or pushes a frame for a container with content
  // (then `entered_` is set). Shared objects are converted once.
  bool enter(quint64 object, QVariant& out) {
    entered_ = false;
    lastObject_ = object;
    if (object >= count_) return false;
    const size_t o = size_t(object);
    if (state_[o] == 2) {
      out = values_[o];
      return true;
    }
    if (state_[o] == 1) return false;  // a cycle
    quint64 at = offset(object);
    if (!at) return false;
    const uchar m = d_[at++];
    const unsigned type = m >> 4, info = m & 0xF;
    switch (type) {
      case 0x0:
        if (info != 0x8 && info != 0x9) return false;  // null and fill: not in a property list
        out = info == 0x9;
        break;
      case 0x1: {
        if (info > 4) return false;
        const unsigned bytes = 1u << info;
        if (!within(at, bytes)) return false;
        // 16 bytes hold values beyond 63 bits: the low 64 bits, as libplist.
        const uchar* p = d_ + at + (bytes == 16 ? 8 : 0);
        out = qint64(be(p, bytes == 16 ? 8 : bytes));
        break;
      }
      case 0x2: {
        if (info == 2 && within(at, 4)) {
          const quint32 bits = quint32(be(d_ + at, 4));
          float f;
          std::memcpy(&f, &bits, 4);
          out = double(f);
        } else if (info == 3 && within(at, 8)) {
          const quint64 bits = be(d_ + at, 8);
          double r;
          std::memcpy(&r, &bits, 8);
          out = r;
        } else {
          return false;
        }
        break;
      }
      case 0x3: {
        if (info != 3 || !within(at, 8)) return false;
        const quint64 bits = be(d_ + at, 8);
        double s;
        std::memcpy(&s, &bits, 8);
        out = dateFromSeconds(s);
        break;
      }
      case 0x4:
      case 0x5:
      case 0x6: {
        quint64 n = 0;
        if (!length(at, info, n)) return false;
        if (type == 0x6) {
          if (n > table_ / 2 || !within(at, n * 2)) return false;
          QString s(qsizetype(n), Qt::Uninitialized);
          char16_t* c = reinterpret_cast<char16_t*>(s.data());
          for (quint64 i = 0; i < n; ++i) c[i] = char16_t((d_[at + 2 * i] << 8) | d_[at + 2 * i + 1]);
          out = s;
        } else {
          if (!within(at, n)) return false;
          const char* p = reinterpret_cast<const char*>(d_ + at);
          if (type == 0x4)
            out = QByteArray(p, qsizetype(n));
          else
            out = QString::fromUtf8(p, qsizetype(n));
        }
        break;
      }
      case 0x8: {
        const unsigned bytes = info + 1;
        if (bytes > 8 || !within(at, bytes)) return false;
        out = qint64(be(d_ + at, bytes));
        break;
      }
      case 0xA:
      case 0xD: {
        quint64 n = 0;
        if (!length(at, info, n)) return false;
        const quint64 refs = type == 0xD ? 2 : 1;
        if (n > table_ / refs / refSize_ || !within(at, n * refs * refSize_)) return false;
        if (n == 0) {
          out = type == 0xD ? QVariant(QVariantMap()) : QVariant(QVariantList());
          break;
        }
        if (int(frames_.size()) >= kMaxDepth) return false;
        Frame f;
        f.object = object;
        f.isDict = type == 0xD;
        f.count = n;
        f.refs = at;
        if (!f.isDict) f.list.reserve(qsizetype(std::min<quint64>(n, 1 << 16)));
        frames_.push_back(std::move(f));
        state_[o] = 1;
        entered_ = true;
        return true;
      }
      default:
        return false;
    }
    state_[o] = 2;
    nodes_[o] = 1;
    values_[o] = out;
    return true;
  }

  bool add(Frame& f, const QVariant& v, qint64 nodes) {
    f.nodes += nodes;
    if (f.nodes > maxNodes_) return false;
    if (f.isDict)
      f.map.insert(f.key, v);  // a repeated key: the later one holds
    else
      f.list.append(v);
    return true;
  }

  // The frame on top is complete: its value is kept for other references
  // and added to the frame below.
  bool finish() {
    Frame f = std::move(frames_.back());
    frames_.pop_back();
    const size_t o = size_t(f.object);
    QVariant v = f.isDict ? QVariant(std::move(f.map)) : QVariant(std::move(f.list));
    state_[o] = 2;
    nodes_[o] = f.nodes;
    values_[o] = v;
    if (frames_.empty()) {
      finished_ = true;
      finishedValue_ = v;
      return true;
    }
    return add(frames_.back(), v, f.nodes);
  }

  const uchar* d_;
  quint64 size_;
  unsigned offsetSize_ = 0, refSize_ = 0;
  quint64 count_ = 0, top_ = 0, table_ = 0;
  qint64 maxNodes_ = kMaxNodes;
  std::vector<QVariant> values_;
  std::vector<uchar> state_;  // 0 not seen, 1 being read, 2 done
  std::vector<qint64> nodes_;
  std::vector<Frame> frames_;
  bool entered_ = false;
  quint64 lastObject_ = 0;
  bool finished_ = false;
  QVariant finishedValue_;
};

}  // namespace

std::optional<QVariant> fromBinary(const char* data, qsizetype size) {
  if (!data || size <= 0) return std::nullopt;
  return BinaryReader(reinterpret_cast<const uchar*>(data), quint64(size)).read();
}

}  // namespace plist::detail
