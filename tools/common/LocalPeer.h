#pragma once
// What the local stand-in servers share: the fault knobs and the call
// counts behind /_control/, the stalls and the cut bodies they answer
// with, and listening on a loopback port.
#include <httplib.h>

#include <QString>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace localpeer {

inline QString q(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
inline std::string s(const QString& v) { return v.toStdString(); }

struct Fault {
  std::string match;
  std::string mode;
  int status = 500;
  int ms = 600000;
  int times = -1;  // -1: every time
};

// The faults set through /_control/fault and how often each call came.
class Faults {
 public:
  // The first fault whose match stands in `hay`, used up after its times;
  // counts the call `name` either way.
  std::optional<Fault> take(const std::string& name, const std::string& hay) {
    std::lock_guard lock(mutex_);
    counts_[name]++;
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
      if (hay.find(it->match) == std::string::npos) continue;
      Fault f = *it;
      if (it->times > 0 && --it->times == 0) faults_.erase(it);
      return f;
    }
    return std::nullopt;
  }
  void count(const std::string& name) {
    std::lock_guard lock(mutex_);
    counts_[name]++;
  }
  std::map<std::string, int> counts() const {
    std::lock_guard lock(mutex_);
    return counts_;
  }
  void clearFaults() {
    std::lock_guard lock(mutex_);
    faults_.clear();
  }
  void clearCounts() {
    std::lock_guard lock(mutex_);
    counts_.clear();
  }
  // GET /_control/fault?match=&mode=&status=&ms=&times=
  void serveControl(httplib::Server& srv) {
    srv.Get("/_control/fault", [this](const httplib::Request& req, httplib::Response& res) {
      Fault f;
      f.match = req.get_param_value("match");
      f.mode = req.get_param_value("mode");
      if (req.has_param("status")) f.status = std::atoi(req.get_param_value("status").c_str());
      if (req.has_param("ms")) f.ms = std::atoi(req.get_param_value("ms").c_str());
      if (req.has_param("times")) f.times = std::atoi(req.get_param_value("times").c_str());
      {
        std::lock_guard lock(mutex_);
        faults_.push_back(f);
      }
      res.set_content("ok", "text/plain");
    });
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Fault> faults_;
  std::map<std::string, int> counts_;
};

// Waits `ms`, or less when the server is stopping.
inline void sleepMs(int ms, const std::atomic<bool>& stopping) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!stopping && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// Sends the first half of the body, then closes the connection: with the
// whole length announced ("drop"), in chunks without the closing one
// ("chunkedcut"), or with no length at all ("cutnolength": the end of the
// connection then ends the body).
inline void cutMidBody(httplib::Response& res, const std::string& mode = "drop") {
  auto body = std::make_shared<std::string>(res.body);
  if (body->size() < 2) *body = std::string(4096, 'x');
  std::string type = res.get_header_value("Content-Type");
  if (type.empty()) type = "application/octet-stream";
  res.body.clear();
  res.headers.erase("Content-Type");  // the provider sets it again
  const size_t half = body->size() / 2;
  if (mode == "drop") {
    res.set_content_provider(body->size(), type,
                             [body, half](size_t offset, size_t length, httplib::DataSink& sink) {
                               if (offset >= half) return false;
                               sink.write(body->data() + offset, std::min(length, half - offset));
                               return true;
                             });
    return;
  }
  auto sent = std::make_shared<size_t>(0);
  auto provider = [body, half, sent](size_t, httplib::DataSink& sink) {
    if (*sent >= half) return false;  // aborts: no closing chunk is written
    const size_t n = std::min<size_t>(1024, half - *sent);
    sink.write(body->data() + *sent, n);
    *sent += n;
    return true;
  };
  if (mode == "chunkedcut") {
    res.set_chunked_content_provider(type, provider);
  } else {
    res.set_header("Connection", "close");
    res.set_content_provider(type, provider);
  }
}

// Binds 127.0.0.1:`port` (any free port for 0); the port bound, or -1 after
// saying why on stderr.
inline int bindLoopback(httplib::Server& srv, int port, const char* program) {
  const int bound = port > 0 ? (srv.bind_to_port("127.0.0.1", port) ? port : -1)
                             : srv.bind_to_any_port("127.0.0.1");
  if (bound > 0) return bound;
  std::fprintf(stderr, "%s: cannot listen on 127.0.0.1:%d\n", program, port);
  return -1;
}

// Announces the address as the first line (the tests read it), then serves
// until stopped; `stopping` lets stalled answers end.
inline int serve(httplib::Server& srv, const std::string& address, std::atomic<bool>& stopping) {
  std::printf("listening on %s\n", address.c_str());
  std::fflush(stdout);
  const bool ok = srv.listen_after_bind();
  stopping = true;
  return ok ? 0 : 1;
}

}  // namespace localpeer
