#include "platform/Plist.h"

#include <QFile>
#include <QHash>
#include <QLocale>
#include <QSaveFile>
#include <QRunnable>
#include <QSemaphore>
#include <QStringDecoder>
#include <QThreadPool>
#include <atomic>
#include <charconv>
#include <cstring>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>
#include <plist/plist.h>

#include "platform/PlistInternal.h"

namespace plist {
namespace {

using detail::kEpochOffset;
using detail::kMaxDepth;

struct NodeDeleter {
  void operator()(plist_t p) const { plist_free(p); }
};
using Node = std::unique_ptr<void, NodeDeleter>;

// XML cannot carry U+0000 in any form the readers accept: it is written as
// U+FFFD, which keeps the text's length and shows where it was.
QString writable(const QString& s) {
  if (!s.contains(QChar(0))) return s;
  QString out = s;
  out.replace(QChar(0), QChar(0xFFFD));
  return out;
}

// A date as the XML form writes it, for the years it can write.
std::optional<QByteArray> dateText(const QDateTime& when) {
  if (!when.isValid()) return std::nullopt;
  const QDateTime utc = when.toUTC();
  const int year = utc.date().year();
  if (year < 1 || year > 9999) return std::nullopt;
  return utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")).toLatin1();
}

Node fromValue(const QVariant& v, int depth) {
  if (depth > kMaxDepth) return nullptr;
  switch (kindOf(v)) {
    case Kind::Dict: {
      Node dict(plist_new_dict());
      const QVariantMap map = v.toMap();
      for (auto it = map.cbegin(); it != map.cend(); ++it) {
        Node child = fromValue(it.value(), depth + 1);
        if (!child) return nullptr;
        plist_dict_set_item(dict.get(), writable(it.key()).toUtf8().constData(), child.release());
      }
      return dict;
    }
    case Kind::Array: {
      Node arr(plist_new_array());
      for (const QVariant& item : v.toList()) {
        Node child = fromValue(item, depth + 1);
        if (!child) return nullptr;
        plist_array_append_item(arr.get(), child.release());
      }
      return arr;
    }
    case Kind::String:
      return Node(plist_new_string(writable(v.toString()).toUtf8().constData()));
    case Kind::Integer:
      return Node(plist_new_uint(static_cast<uint64_t>(v.toLongLong())));
    case Kind::Real: {
      const double d = v.toDouble();
      if (!std::isfinite(d)) return nullptr;
      return Node(plist_new_real(d));
    }
    case Kind::Boolean:
      return Node(plist_new_bool(v.toBool() ? 1 : 0));
    case Kind::Date: {
      const QDateTime when = v.toDateTime();
      const auto text = dateText(when);
      if (!text) return nullptr;
      const qint64 ms = when.toMSecsSinceEpoch() - kEpochOffset * 1000;
      const qint64 sec = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000), rem = ms - sec * 1000;
      if (sec >= std::numeric_limits<int32_t>::min() && sec <= std::numeric_limits<int32_t>::max())
        return Node(plist_new_date(static_cast<int32_t>(sec), static_cast<int32_t>(rem * 1000)));
      // The library makes dates from 32-bit seconds only; beyond them it
      // takes the date from its text (whole seconds).
      const QByteArray doc = "<plist><date>" + *text + "</date></plist>";
      plist_t node = nullptr;
      plist_from_xml(doc.constData(), uint32_t(doc.size()), &node);
      return Node(node);
    }
    case Kind::Data: {
      const QByteArray b = v.toByteArray();
      return Node(plist_new_data(b.constData(), static_cast<uint64_t>(b.size())));
    }
    case Kind::Invalid:
      break;
  }
  return nullptr;
}


// The XML form read straight into the value tree: libplist's reader builds
// its node tree from a DOM first and is several times slower on a drawing's
// data file. Only the plain form (what the writers here and elsewhere put
// out) is read here; a comment, CDATA, a character reference, a date or
// anything else unexpected sends the whole document to the library's path
// instead (gateXml, then libplist, then the binary reader), so both read
// every document the same.
//
// Where both deliberately read otherwise than libplist alone would:
// - integers are decimal: "010" is 10 (libplist: octal 8, and "08" is 0);
// - a document holding a NUL byte is no XML and reads as absent (libplist
//   cuts texts there, or asserts on such a key);
// - dictionaries and arrays nested deeper than kMaxDepth read as absent;
// - dates keep their range beyond the 32-bit seconds libplist hands out.
// The prolog is read by the library's rules: processing instructions end at
// the first "?>" and a DOCTYPE at the first '>' (or "]>" after '['), both
// outside double quotes; a damaged one swallows what follows up to there,
// as in libplist. The element is "plist" exactly (<plistXYZ> is refused);
// anything after the complete value is ignored.
class XmlReader {
 public:
  enum class Result { Ok, Unsupported };

  // `parallel`: a large document is read on the thread pool as well.
  XmlReader(const char* p, const char* end, bool parallel = false)
      : p_(p), end_(end), parallel_(parallel), begin_(p) {}

  Result document(QVariant& out) {
    skipSpace();
    if (startsWith("<?xml")) {
      if (!skipPast("?>")) return Result::Unsupported;
      skipSpace();
    }
    if (startsWith("<!DOCTYPE")) {
      if (!skipPast(">")) return Result::Unsupported;
      skipSpace();
    }
    // The element is named "plist" exactly: <plistXYZ> is no property list.
    if (!startsWith("<plist") || end_ - p_ < 7 || (p_[6] != '>' && !isSpace(p_[6]))) return Result::Unsupported;
    if (!skipPast(">")) return Result::Unsupported;
    if (p_[-2] == '/') return Result::Unsupported;
    skipSpace();
    const bool split = parallel_ && end_ - p_ > kLargeSize && (startsWith("<dict>") || startsWith("<array>"));
    const char* const start = p_;
    // The split reading guesses where values end from their indentation and
    // fails wherever a guess was wrong: read again in one go then.
    if (split && splitDocument(out) != Result::Ok) {
      p_ = start;
      out = QVariant();
      if (value(out, 0) != Result::Ok) return Result::Unsupported;
    } else if (!split && value(out, 0) != Result::Ok) {
      return Result::Unsupported;
    }
    skipSpace();
    if (!take("</plist>")) return Result::Unsupported;
    skipSpace();
    return p_ == end_ ? Result::Ok : Result::Unsupported;
  }

 private:
  Result value(QVariant& out, int depth) {
    skipSpace();
    // A dictionary or array with content one level too deep: the library's
    // path refuses the whole document.
    if (depth >= kMaxDepth && (startsWith("<dict>") || startsWith("<array>"))) return Result::Unsupported;
    if (take("<dict>")) {
      QVariantMap map;
      for (;;) {
        skipSpace();
        if (take("</dict>")) break;
        if (!take("<key>")) return Result::Unsupported;
        QString key;
        if (!text("</key>", key, true)) return Result::Unsupported;
        QVariant v;
        if (value(v, depth + 1) != Result::Ok) return Result::Unsupported;
        // Written in order, so each key usually belongs at the end.
        if (map.isEmpty() || (std::prev(map.cend()).key() < key))
          map.insert(map.cend(), key, std::move(v));
        else
          map.insert(key, std::move(v));
      }
      out = map;
      return Result::Ok;
    }
    if (take("<dict/>")) return out = QVariantMap(), Result::Ok;
    if (take("<array>")) {
      QVariantList list;
      for (;;) {
        skipSpace();
        if (take("</array>")) break;
        QVariant v;
        if (value(v, depth + 1) != Result::Ok) return Result::Unsupported;
        list.append(std::move(v));
      }
      out = list;
      return Result::Ok;
    }
    if (take("<array/>")) return out = QVariantList(), Result::Ok;
    if (take("<string>")) {
      QString str;
      if (!text("</string>", str)) return Result::Unsupported;
      return out = str, Result::Ok;
    }
    if (take("<string/>")) return out = QString(), Result::Ok;
    if (take("<integer>")) {
      const char* b = p_;
      if (!until('<')) return Result::Unsupported;
      qint64 n = 0;
      const char* s = b;
      if (s < p_ && *s == '+') return Result::Unsupported;
      auto [ptr, ec] = std::from_chars(s, p_, n);
      if (ec != std::errc() || ptr != p_ || !take("</integer>")) return Result::Unsupported;
      return out = n, Result::Ok;
    }
    if (take("<real>")) {
      const char* b = p_;
      if (!until('<')) return Result::Unsupported;
      double d = 0;
      auto [ptr, ec] = std::from_chars(b, p_, d);
      if (ec != std::errc() || ptr != p_ || !std::isfinite(d) || !take("</real>")) return Result::Unsupported;
      return out = d, Result::Ok;
    }
    if (take("<true/>")) return out = true, Result::Ok;
    if (take("<false/>")) return out = false, Result::Ok;
    if (take("<data>")) {
      const char* b = p_;
      if (!until('<')) return Result::Unsupported;
      for (const char* c = b; c < p_; ++c) {
        const char ch = *c;
        const bool ok = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
                        ch == '+' || ch == '/' || ch == '=' || ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r';
        if (!ok) return Result::Unsupported;
      }
      // Most data is one unbroken run, taken in place.
      bool blanks = false;
      for (const char* c = b; c < p_ && !blanks; ++c)
        blanks = *c == ' ' || *c == '\t' || *c == '\n' || *c == '\r';
      QByteArray raw;
      if (!blanks) {
        raw = QByteArray::fromRawData(b, p_ - b);
      } else {
        raw.reserve(p_ - b);
        for (const char* c = b; c < p_; ++c)
          if (*c != ' ' && *c != '\t' && *c != '\n' && *c != '\r') raw += *c;
      }
      if (!take("</data>")) return Result::Unsupported;
      // Only well-formed base64 is decoded here; anything else is the
      // library's to judge.
      const qsizetype n = raw.size();
      const qsizetype pad = raw.endsWith("==") ? 2 : raw.endsWith('=') ? 1 : 0;
      if (n % 4 != 0 || std::memchr(raw.constData(), '=', size_t(n - pad))) return Result::Unsupported;
      auto decoded = QByteArray::fromBase64Encoding(raw, QByteArray::AbortOnBase64DecodingErrors);
      if (!decoded) return Result::Unsupported;
      return out = *decoded, Result::Ok;
    }
    if (take("<data/>")) return out = QByteArray(), Result::Ok;
    return Result::Unsupported;
  }

  // Text up to `close`, with the five named entities; false for anything
  // else that needs decoding.
  bool text(const char* close, QString& out, bool isKey = false) {
    const char* b = p_;
    if (!until('<')) return false;
    bool plain = true;
    for (const char* c = b; c < p_; ++c) {
      const unsigned char ch = static_cast<unsigned char>(*c);
      if (ch == '&' || ch >= 0x80) plain = false;
      // Raw '>' and carriage returns (which XML folds) go to the library.
      if (ch == '>' || ch == '\r') return false;
    }
    if (plain && isKey) {
      // The same few keys come back thousands of times: one shared copy.
      // Kept per thread from one reading to the next: a large document is
      // read in many pieces, each of which would build the table again.
      thread_local QHash<QByteArray, QString> keys;
      const QByteArray view = QByteArray::fromRawData(b, p_ - b);
      auto it = keys.constFind(view);
      if (it == keys.cend()) {
        if (keys.size() >= kMaxKeptKeys) keys.clear();  // a file of ever new keys
        it = keys.insert(QByteArray(b, p_ - b), QString::fromLatin1(b, p_ - b));
      }
      out = it.value();
    } else if (plain) {
      out = QString::fromLatin1(b, p_ - b);
    } else {
      QByteArray decoded;
      decoded.reserve(p_ - b);
      for (const char* c = b; c < p_;) {
        if (*c != '&') {
          decoded += *c++;
          continue;
        }
        static const struct { const char* name; char ch; } entities[] = {
            {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
        bool known = false;
        for (const auto& e : entities) {
          const size_t n = std::strlen(e.name);
          if (size_t(p_ - c) >= n && std::memcmp(c, e.name, n) == 0) {
            decoded += e.ch;
            c += n;
            known = true;
            break;
          }
        }
        if (!known) return false;
      }
      // Text that is not valid UTF-8 goes to the library.
      QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
      out = utf8.decode(decoded);
      if (utf8.hasError()) return false;
    }
    return take(close);
  }

  void skipSpace() {
    while (p_ < end_ && isSpace(*p_)) ++p_;
  }
  bool startsWith(const char* s) const {
    const size_t n = std::strlen(s);
    return size_t(end_ - p_) >= n && std::memcmp(p_, s, n) == 0;
  }
  bool take(const char* s) {
    if (!startsWith(s)) return false;
    p_ += std::strlen(s);
    return true;
  }
  bool until(char c) {
    const void* at = std::memchr(p_, c, size_t(end_ - p_));
    if (!at) return false;
    p_ = static_cast<const char*>(at);
    return true;
  }
  static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
  // Past the first `s` outside double quotes (the library passes over quoted
  // text in the prolog the same way); false where an internal subset or
  // other markup comes first.
  bool skipPast(const char* s) {
    const size_t n = std::strlen(s);
    for (const char* c = p_; size_t(end_ - c) >= n; ++c) {
      if (std::memcmp(c, s, n) == 0) {
        p_ = c + n;
        return true;
      }
      if (*c == '"') {
        c = static_cast<const char*>(std::memchr(c + 1, '"', size_t(end_ - c - 1)));
        if (!c) return false;
      } else if ((*c == '[' || *c == '<') && c != p_) {
        return false;
      }
    }
    return false;
  }

  // A large document (over kLargeSize) is read side by side: its large
  // dictionaries and arrays are walked here, and runs of their smaller
  // values, about kPieceSize bytes each, are read on the thread pool
  // meanwhile. A dictionary or array is walked into rather than handed over
  // once it is over kWalkSize; finding that out scans that much of it twice,
  // once per level of the tree, so the bound stays small.
  static constexpr qsizetype kLargeSize = 256 * 1024;
  static constexpr qsizetype kWalkSize = 16 * 1024;
  static constexpr qsizetype kPieceSize = 32 * 1024;

  // A run of values read on the pool: each range must hold exactly one value,
  // else the whole reading fails.
  class Piece : public QRunnable {
   public:
    explicit Piece(int depth) : depth_(depth) { setAutoDelete(false); }
    void add(const char* begin, const char* end) {
      ranges_.push_back({begin, end});
      bytes_ += end - begin;
    }
    qsizetype bytes() const { return bytes_; }
    qsizetype count() const { return qsizetype(ranges_.size()); }
    void run() override {
      values.resize(ranges_.size());
      ok = true;
      XmlReader r(nullptr, nullptr);
      for (size_t i = 0; i < ranges_.size() && ok; ++i) {
        r.p_ = ranges_[i].first;
        r.end_ = ranges_[i].second;
        ok = r.value(values[i], depth_) == Result::Ok && r.p_ == r.end_;
      }
      done_.release();
    }
    void wait() { done_.acquire(); }
    bool started = false;
    bool ok = false;
    std::vector<QVariant> values;

   private:
    std::vector<std::pair<const char*, const char*>> ranges_;
    qsizetype bytes_ = 0;
    int depth_;
    QSemaphore done_;
  };

  // A dictionary or array walked here; each of its values is one read by a
  // piece or another walked node.
  struct Node {
    bool isDict = false;
    struct Child {
      QString key;
      Piece* piece = nullptr;  // with `index`, or else `node`
      qsizetype index = 0;
      std::unique_ptr<Node> node;
    };
    std::vector<Child> children;
  };

  Result splitDocument(QVariant& out) {
    Node root;
    Result r = walk(root, 0);
    // Every piece handed over is finished before the bytes can go away: one
    // still queued is taken back and read here.
    bool ok = r == Result::Ok;
    QThreadPool* pool = QThreadPool::globalInstance();
    for (const auto& piece : pieces_) {
      if (!piece->started) {  // left behind by a failed walk
        ok = false;
        continue;
      }
      if (pool->tryTake(piece.get())) piece->run();
      piece->wait();
      ok = ok && piece->ok;
    }
    if (!ok) return Result::Unsupported;
    out = assemble(root);
    return Result::Ok;
  }

  // Reads the dictionary or array at p_ into `node` (or, when it is small
  // after all, the value into one piece).
  Result walk(Node& node, int depth) {
    if (depth >= kMaxDepth) return Result::Unsupported;
    skipSpace();
    node.isDict = take("<dict>");
    if (!node.isDict && !take("<array>")) return Result::Unsupported;
    const char* close = node.isDict ? "</dict>" : "</array>";
    Piece* run = nullptr;
    for (;;) {
      skipSpace();
      if (take(close)) break;
      Node::Child child;
      if (node.isDict) {
        if (!take("<key>") || !text("</key>", child.key, true)) return Result::Unsupported;
        skipSpace();
      }
      const char* begin = p_;
      bool large = false;
      const char* end = valueEnd(&large);
      if (large) {
        start(run);
        child.node = std::make_unique<Node>();
        if (walk(*child.node, depth + 1) != Result::Ok) return Result::Unsupported;
      } else {
        if (!end) return Result::Unsupported;
        if (!run) {
          pieces_.push_back(std::make_unique<Piece>(depth + 1));
          run = pieces_.back().get();
        }
        child.piece = run;
        child.index = run->count();
        run->add(begin, end);
        if (run->bytes() >= kPieceSize) start(run);
        p_ = end;
      }
      node.children.push_back(std::move(child));
    }
    start(run);
    return Result::Ok;
  }

  static void start(Piece*& run) {
    if (!run) return;
    run->started = true;
    QThreadPool::globalInstance()->start(run);
    run = nullptr;
  }

  static QVariant assemble(Node& node) {
    auto valueOf = [](Node::Child& c) {
      return c.node ? assemble(*c.node) : std::move(c.piece->values[size_t(c.index)]);
    };
    if (!node.isDict) {
      QVariantList list;
      list.reserve(qsizetype(node.children.size()));
      for (Node::Child& c : node.children) list.append(valueOf(c));
      return list;
    }
    QVariantMap map;
    for (Node::Child& c : node.children) {
      if (map.isEmpty() || (std::prev(map.cend()).key() < c.key))
        map.insert(map.cend(), c.key, valueOf(c));
      else
        map.insert(c.key, valueOf(c));
    }
    return map;
  }

  // Where the element starting at `p` ends, by its tags alone (one past the
  // closing '>'); null where the markup is not the plain kind read here.
  // A dictionary or array found to be over kWalkSize is only marked
  // `large`.
  // Scans from p_, which it leaves where it is.
  const char* valueEnd(bool* large) const {
    const char* const begin = p_;
    const char* p = p_;
    const bool isDict = startsWith("<dict>");
    const bool container = isDict || startsWith("<array>");
    if (container)
      if (const char* end = indentedEnd(isDict, large); end || *large) return end;
    int open = 0;
    // Tags and the texts between them are mostly a few bytes long: looked
    // at byte by byte first, which costs less than a search call per tag.
    auto find = [this](const char* from, char c) -> const char* {
      const char* stop = std::min(end_, from + 32);
      for (; from < stop; ++from)
        if (*from == c) return from;
      return from == end_ ? nullptr : static_cast<const char*>(std::memchr(from, c, size_t(end_ - from)));
    };
    for (;;) {
      p = find(p, '<');
      if (!p) return nullptr;
      const char* close = find(p, '>');
      if (!close || close - p < 2) return nullptr;
      if (p[1] == '/')
        --open;
      else if (p[1] == '?' || p[1] == '!')
        return nullptr;
      else if (close[-1] != '/')
        ++open;
      p = close + 1;
      if (open <= 0) return open == 0 ? p : nullptr;
      if (container && p - begin > kWalkSize) {
        *large = true;
        return nullptr;
      }
    }
  }

  // The end of the dictionary or array at p_ taken from the writer's
  // indentation: its closing tag on a line of its own, indented as its
  // opening one. Only a guess (the piece that reads the value checks that
  // the value ends exactly there), and null where the layout is not that.
  // Searched for over kWalkSize bytes at most: beyond, the value is `large`.
  const char* indentedEnd(bool isDict, bool* large) const {
    const char* line = p_;
    while (line > begin_ && (line[-1] == '\t' || line[-1] == ' ')) --line;
    const qsizetype indent = p_ - line;
    if (line == begin_ || line[-1] != '\n' || indent > 64) return nullptr;
    char needle[64 + 16];
    needle[0] = '\n';
    std::memcpy(needle + 1, line, size_t(indent));
    const char* close = isDict ? "</dict>" : "</array>";
    const size_t closeSize = std::strlen(close);
    std::memcpy(needle + 1 + indent, close, closeSize);
    const size_t n = size_t(1 + indent) + closeSize;
    const qsizetype span = std::min<qsizetype>(end_ - p_, kWalkSize + qsizetype(n));
    const void* at = memmem(p_, size_t(span), needle, n);
    if (!at) {
      if (span < end_ - p_) *large = true;
      return nullptr;
    }
    const char* end = static_cast<const char*>(at) + n;
    if (end - p_ > kWalkSize) {
      *large = true;
      return nullptr;
    }
    return end;
  }

  std::vector<std::unique_ptr<Piece>> pieces_;
  const char* p_;
  const char* end_;
  bool parallel_ = false;
  const char* begin_;
  static constexpr qsizetype kMaxKeptKeys = 4096;
};
}  // namespace

Kind kindOf(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::QVariantMap:
      return Kind::Dict;
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
      return Kind::Array;
    case QMetaType::QString:
      return Kind::String;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
      return Kind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
      return Kind::Real;
    case QMetaType::Bool:
      return Kind::Boolean;
    case QMetaType::QDateTime:
      return Kind::Date;
    case QMetaType::QByteArray:
      return Kind::Data;
    default:
      return Kind::Invalid;
  }
}

namespace {

bool tooLarge(const QByteArray& data) { return data.size() > std::numeric_limits<int32_t>::max(); }

bool isBinary(const QByteArray& data) { return data.startsWith("bplist"); }

// The library's path for XML: the gate, libplist's reader, and its tree
// turned into the binary form and read from there (the binary reader keeps
// dates whole and walks no tree recursively). The gate has bounded the
// nesting, so freeing the library's tree stays shallow.
std::optional<QVariant> fromXmlThroughLibplist(const QByteArray& data) {
  const auto gated = detail::gateXml(data);
  if (!gated) return std::nullopt;
  plist_t root = nullptr;
  plist_from_xml(gated->constData(), uint32_t(gated->size()), &root);
  if (!root) return std::nullopt;
  Node owner(root);
  char* bin = nullptr;
  uint32_t len = 0;
  plist_to_bin(root, &bin, &len);
  if (!bin) return std::nullopt;
  auto value = detail::fromBinary(bin, qsizetype(len));
  plist_to_bin_free(bin);
  return value;
}

std::optional<QVariant> readValue(const QByteArray& data, bool& plain) {
  plain = false;
  if (data.isEmpty() || tooLarge(data)) return std::nullopt;
  if (isBinary(data)) return detail::fromBinary(data.constData(), data.size());
  if (data.contains('\0')) return std::nullopt;
  QVariant direct;
  if (XmlReader(data.constData(), data.constData() + data.size(), true).document(direct) == XmlReader::Result::Ok) {
    plain = true;
    return direct;
  }
  return fromXmlThroughLibplist(data);
}

}  // namespace

std::optional<QVariant> fromData(const QByteArray& data) {
  bool plain = false;
  return readValue(data, plain);
}

std::optional<QVariant> fromDataWithLibplist(const QByteArray& data) {
  if (data.isEmpty() || tooLarge(data)) return std::nullopt;
  if (isBinary(data)) return detail::fromBinary(data.constData(), data.size());
  if (data.contains('\0')) return std::nullopt;
  return fromXmlThroughLibplist(data);
}

std::optional<QVariant> readFile(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  return fromData(f.readAll());
}

std::optional<QVariantMap> dictFromData(const QByteArray& data) {
  auto v = fromData(data);
  if (!v || kindOf(*v) != Kind::Dict) return std::nullopt;
  return v->toMap();
}

std::optional<QVariantMap> dictFromData(const QByteArray& data, bool& plain) {
  auto v = readValue(data, plain);
  if (!v || kindOf(*v) != Kind::Dict) return std::nullopt;
  return v->toMap();
}

std::optional<QVariantMap> readDictFile(const QString& path) {
  auto v = readFile(path);
  if (!v || kindOf(*v) != Kind::Dict) return std::nullopt;
  return v->toMap();
}

std::optional<QByteArray> toXmlWithLibplist(const QVariant& value) {
  Node root = fromValue(value, 0);
  if (!root) return std::nullopt;
  char* xml = nullptr;
  uint32_t len = 0;
  plist_to_xml(root.get(), &xml, &len);
  if (!xml) return std::nullopt;
  QByteArray out(xml, static_cast<qsizetype>(len));
  plist_to_xml_free(xml);
  return out;
}

// The XML form written straight from the value tree, without building the
// library's node tree first (the periodic save writes whole drawing files).
// Only what the library would write the same way is handled here, and
// dates (whole seconds, as the library writes them, but over years 1 to
// 9999); a tree with a text holding control characters goes through the
// library. -0.0 stays -0 (the library writes 0.0).
class XmlWriter {
 public:
  enum class Result { Ok, Unsupported, Invalid };

  explicit XmlWriter(XmlFragments* fragments = nullptr) : fragments_(fragments) {}

  Result write(const QVariant& v, int depth, const QString* key = nullptr) {
    if (depth > 512) return Result::Invalid;
    switch (kindOf(v)) {
      case Kind::Dict: {
        const QVariantMap map = v.toMap();
        const bool kept = fragments_ && key && depth == fragments_->depth_ && !map.isEmpty();
        if (kept) {
          auto it = fragments_->byKey_.constFind(*key);
          if (it != fragments_->byKey_.cend() && it->map.isSharedWith(map)) {
            out_ += it->xml;
            seen_.insert(*key, *it);
            return Result::Ok;
          }
        }
        const qsizetype start = out_.size();
        if (map.isEmpty()) return line(depth, "<dict/>"), Result::Ok;
        line(depth, "<dict>");
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
          indent(depth + 1);
          out_ += "<key>";
          if (!text(it.key())) return Result::Unsupported;
          out_ += "</key>\n";
          if (Result r = write(it.value(), depth + 1, &it.key()); r != Result::Ok) return r;
        }
        line(depth, "</dict>");
        if (kept) fresh_.insert(*key, XmlFragments::Fragment{map, out_.mid(start)});
        return Result::Ok;
      }
      case Kind::Array: {
        const QVariantList list = v.toList();
        if (list.isEmpty()) return line(depth, "<array/>"), Result::Ok;
        line(depth, "<array>");
        for (const QVariant& item : list)
          if (Result r = write(item, depth + 1); r != Result::Ok) return r;
        line(depth, "</array>");
        return Result::Ok;
      }
      case Kind::String:
        indent(depth);
        out_ += "<string>";
        if (!text(v.toString())) return Result::Unsupported;
        out_ += "</string>\n";
        return Result::Ok;
      case Kind::Integer:
        indent(depth);
        out_ += "<integer>";
        out_ += QByteArray::number(v.toLongLong());
        out_ += "</integer>\n";
        return Result::Ok;
      case Kind::Real: {
        const double d = v.toDouble();
        if (!std::isfinite(d)) return Result::Invalid;
        indent(depth);
        out_ += "<real>";
        // Shortest text that reads back as the same double, C locale.
        // Qt drops the sign of -0.0.
        out_ += d == 0 && std::signbit(d) ? QByteArray("-0")
                                          : QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
        out_ += "</real>\n";
        return Result::Ok;
      }
      case Kind::Boolean:
        line(depth, v.toBool() ? "<true/>" : "<false/>");
        return Result::Ok;
      case Kind::Data:
        indent(depth);
        out_ += "<data>";
        out_ += v.toByteArray().toBase64();
        out_ += "</data>\n";
        return Result::Ok;
      case Kind::Date: {
        const auto when = dateText(v.toDateTime());
        if (!when) return Result::Invalid;
        indent(depth);
        out_ += "<date>";
        out_ += *when;
        out_ += "</date>\n";
        return Result::Ok;
      }
      case Kind::Invalid:
        break;
    }
    return Result::Invalid;
  }

  // After a whole document was written: what it used and made is kept,
  // what it no longer has is let go.
  void keepFragments() {
    if (!fragments_) return;
    fragments_->reused_ = int(seen_.size());
    for (auto it = fresh_.cbegin(); it != fresh_.cend(); ++it) seen_.insert(it.key(), it.value());
    fragments_->byKey_ = std::move(seen_);
  }

  QByteArray out_;

 private:
  XmlFragments* fragments_;
  QHash<QString, XmlFragments::Fragment> seen_, fresh_;
  void indent(int depth) { out_.append(depth, '\t'); }
  void line(int depth, const char* s) {
    indent(depth);
    out_ += s;
    out_ += '\n';
  }
  // Escaped UTF-8; false for characters XML 1.0 cannot hold.
  bool text(const QString& s) {
    // Most texts are plain ASCII without anything to escape: copied in one go.
    const QChar* p = s.constData();
    const qsizetype n = s.size();
    bool plain = true;
    for (qsizetype i = 0; i < n && plain; ++i) {
      const char16_t c = p[i].unicode();
      plain = c < 0x80 && c >= 0x20 && c != '&' && c != '<' && c != '>';
    }
    if (plain) {
      const qsizetype at = out_.size();
      out_.resize(at + n);
      char* d = out_.data() + at;
      for (qsizetype i = 0; i < n; ++i) d[i] = char(p[i].unicode());
      return true;
    }
    for (char c : writable(s).toUtf8())
      if (!ascii(c)) return false;
    return true;
  }
  bool ascii(char c) {
    switch (c) {
      case '&': out_ += "&amp;"; return true;
      case '<': out_ += "&lt;"; return true;
      case '>': out_ += "&gt;"; return true;
      default:
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
        out_ += c;
        return true;
    }
  }
};

std::optional<QByteArray> toXml(const QVariant& value) { return toXml(value, nullptr); }

std::optional<QByteArray> toXml(const QVariant& value, XmlFragments* fragments) {
  // The last document's size is a good guess for the next (the same file is
  // written again and again). Documents are written on more than one thread.
  static std::atomic<qsizetype> lastSize = 1 << 16;
  const qsizetype guess = lastSize.load(std::memory_order_relaxed);
  XmlWriter w(fragments);
  w.out_.reserve(guess + guess / 8);
  w.out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
            "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
            "<plist version=\"1.0\">\n";
  switch (w.write(value, 0)) {
    case XmlWriter::Result::Ok:
      w.out_ += "</plist>\n";
      lastSize.store(w.out_.size(), std::memory_order_relaxed);
      w.keepFragments();
      return w.out_;
    case XmlWriter::Result::Unsupported:
      return toXmlWithLibplist(value);
    case XmlWriter::Result::Invalid:
      break;
  }
  return std::nullopt;
}

std::optional<QByteArray> toBinary(const QVariant& value) {
  Node root = fromValue(value, 0);
  if (!root) return std::nullopt;
  char* bin = nullptr;
  uint32_t len = 0;
  plist_to_bin(root.get(), &bin, &len);
  if (!bin) return std::nullopt;
  QByteArray out(bin, static_cast<qsizetype>(len));
  plist_to_bin_free(bin);
  return out;
}

bool writeXmlFile(const QString& path, const QVariant& value) {
  if (path.isEmpty()) return false;
  auto xml = toXml(value);
  if (!xml) return false;
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  if (f.write(*xml) != xml->size()) {
    f.cancelWriting();
    return false;
  }
  return f.commit();
}

const QVariant* find(const QVariantMap& d, const QString& key) {
  auto it = d.constFind(key);
  return it == d.cend() ? nullptr : &*it;
}

QString stringValue(const QVariant* v, const QString& fallback) {
  if (!v || v->typeId() != QMetaType::QString) return fallback;
  return *static_cast<const QString*>(v->constData());
}

bool booleanValue(const QVariant* v, bool fallback) {
  if (!v || v->typeId() != QMetaType::Bool) return fallback;
  return *static_cast<const bool*>(v->constData());
}

std::optional<qint64> integerValue(const QVariant* v) {
  if (!v) return std::nullopt;
  // The reader's own types first, without a conversion.
  if (v->typeId() == QMetaType::LongLong) return *static_cast<const qint64*>(v->constData());
  const Kind k = kindOf(*v);
  if (k == Kind::Integer) return v->toLongLong();
  if (k == Kind::Real) {
    const double r = v->toDouble();
    if (!std::isfinite(r) || r < -9.2e18 || r > 9.2e18) return std::nullopt;
    return static_cast<qint64>(r);
  }
  return std::nullopt;
}

std::optional<double> realValue(const QVariant* v) {
  if (!v) return std::nullopt;
  double r = 0;
  if (v->typeId() == QMetaType::Double) {
    r = *static_cast<const double*>(v->constData());
  } else {
    const Kind k = kindOf(*v);
    if (k != Kind::Integer && k != Kind::Real) return std::nullopt;
    r = v->toDouble();
  }
  if (!std::isfinite(r)) return std::nullopt;
  return r;
}

const QVariantMap* dictValue(const QVariant* v) {
  return v && v->typeId() == QMetaType::QVariantMap ? static_cast<const QVariantMap*>(v->constData())
                                                    : nullptr;
}

const QVariantList* arrayValue(const QVariant* v) {
  return v && v->typeId() == QMetaType::QVariantList ? static_cast<const QVariantList*>(v->constData())
                                                     : nullptr;
}

const QByteArray* dataValue(const QVariant* v) {
  return v && v->typeId() == QMetaType::QByteArray ? static_cast<const QByteArray*>(v->constData()) : nullptr;
}

QString string(const QVariantMap& d, const QString& key, const QString& fallback) {
  return stringValue(find(d, key), fallback);
}

bool boolean(const QVariantMap& d, const QString& key, bool fallback) {
  return booleanValue(find(d, key), fallback);
}

std::optional<qint64> integer(const QVariantMap& d, const QString& key) { return integerValue(find(d, key)); }

std::optional<double> real(const QVariantMap& d, const QString& key) { return realValue(find(d, key)); }

qint64 integer(const QVariantMap& d, const QString& key, qint64 fallback) {
  return integer(d, key).value_or(fallback);
}

double real(const QVariantMap& d, const QString& key, double fallback) {
  return real(d, key).value_or(fallback);
}

std::optional<QVariantMap> dict(const QVariantMap& d, const QString& key) {
  auto it = d.constFind(key);
  if (it == d.cend() || kindOf(*it) != Kind::Dict) return std::nullopt;
  return it->toMap();
}

std::optional<QVariantList> array(const QVariantMap& d, const QString& key) {
  auto it = d.constFind(key);
  if (it == d.cend() || kindOf(*it) != Kind::Array) return std::nullopt;
  return it->toList();
}

std::optional<QDateTime> date(const QVariantMap& d, const QString& key) {
  auto it = d.constFind(key);
  if (it == d.cend() || it->typeId() != QMetaType::QDateTime) return std::nullopt;
  return it->toDateTime();
}

std::optional<QByteArray> data(const QVariantMap& d, const QString& key) {
  if (const QByteArray* b = dataValue(find(d, key))) return *b;
  return std::nullopt;
}

}  // namespace plist
