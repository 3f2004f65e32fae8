#pragma once
// Google Benchmark's console table, and each benchmark's time per iteration
// kept by name for the figures printed after it. With repetitions the fastest
// one is kept: the machine may be shared, and other work only ever adds time.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace bench {

class Collector : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ms;  // real time per iteration, by name without iterations/repeats
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.iterations <= 0) continue;
      std::string name = r.benchmark_name();
      for (const char* part : {"/iterations:", "/repeats:"})
        if (auto at = name.find(part); at != std::string::npos) name.erase(at, name.find('/', at + 1) - at);
      const double t = r.real_accumulated_time * 1000.0 / double(r.iterations);
      auto it = ms.find(name);
      if (it == ms.end() || t < it->second) ms[name] = t;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace bench
