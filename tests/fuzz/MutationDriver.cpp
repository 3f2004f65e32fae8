// A plain mutation loop for the fuzz targets where libFuzzer is missing (a
// compiler other than clang). It takes the flags of libFuzzer that the run
// script passes (-max_total_time=SECONDS, -timeout=SECONDS, -seed=N) and
// seed folders; each input is a seed changed a few times at random (bytes
// flipped, set to markup characters, inserted, removed, repeated, spliced
// from another seed, cut short). It stops at the first crash (the sanitizers
// report it) and aborts an input that runs longer than the time-out.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" __attribute__((weak)) void __sanitizer_set_death_callback(void (*callback)());

namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

// The input being run, written to "crash-input" when a sanitizer ends the
// run, so the crash can be replayed (pass the file as the only seed).
const Bytes* current = nullptr;
void saveCurrent() {
  if (!current) return;
  if (FILE* f = std::fopen("crash-input", "wb")) {
    std::fwrite(current->data(), 1, current->size(), f);
    std::fclose(f);
    std::fprintf(stderr, "input written to crash-input\n");
  }
}

std::vector<Bytes> readSeeds(const std::vector<std::string>& dirs) {
  std::vector<Bytes> seeds;
  for (const auto& dir : dirs) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir, ec)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  if (seeds.empty()) seeds.push_back(Bytes());
  return seeds;
}

void mutate(Bytes& b, const std::vector<Bytes>& seeds, std::mt19937_64& rng) {
  static const uint8_t special[] = {'<', '>', '/', '"', '&', ';', '!', '?', '[', ']', '-', '0', '9', 0, 0xff, 0x0f, 0xd0, 0xa0};
  auto pick = [&](size_t n) { return n ? size_t(rng() % n) : 0; };
  const int steps = 1 + int(rng() % 8);
  for (int s = 0; s < steps; ++s) {
    switch (rng() % 8) {
      case 0:
        if (!b.empty()) b[pick(b.size())] ^= uint8_t(1u << (rng() % 8));
        break;
      case 1:
        if (!b.empty()) b[pick(b.size())] = special[pick(sizeof special)];
        break;
      case 2:
        b.insert(b.begin() + std::ptrdiff_t(pick(b.size() + 1)), uint8_t(rng()));
        break;
      case 3:
        if (!b.empty()) {
          const size_t at = pick(b.size()), n = std::min(b.size() - at, 1 + pick(16));
          b.erase(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at + n));
        }
        break;
      case 4:
        if (!b.empty() && b.size() < (1u << 20)) {
          const size_t at = pick(b.size()), n = std::min(b.size() - at, 1 + pick(64));
          const Bytes chunk(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at + n));
          const int times = 1 + int(rng() % 64);
          for (int t = 0; t < times; ++t) b.insert(b.begin() + std::ptrdiff_t(at), chunk.begin(), chunk.end());
        }
        break;
      case 5: {
        const Bytes& other = seeds[pick(seeds.size())];
        if (!other.empty()) {
          const size_t from = pick(other.size()), n = std::min(other.size() - from, 1 + pick(256));
          b.insert(b.begin() + std::ptrdiff_t(pick(b.size() + 1)), other.begin() + std::ptrdiff_t(from),
                   other.begin() + std::ptrdiff_t(from + n));
        }
        break;
      }
      case 6:
        if (!b.empty()) b.resize(pick(b.size()));
        break;
      default: {
        // A number somewhere, as text: lengths, counts and dates live there.
        const std::string n = std::to_string(int64_t(rng()) >> (rng() % 64));
        b.insert(b.begin() + std::ptrdiff_t(pick(b.size() + 1)), n.begin(), n.end());
        break;
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 60, timeout = 25;
  uint64_t seed = uint64_t(Clock::now().time_since_epoch().count());
  std::vector<std::string> dirs;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("-max_total_time=", 0) == 0) seconds = std::atof(a.c_str() + 16);
    else if (a.rfind("-timeout=", 0) == 0) timeout = std::atof(a.c_str() + 9);
    else if (a.rfind("-seed=", 0) == 0) seed = std::strtoull(a.c_str() + 6, nullptr, 10);
    else if (!a.empty() && a[0] != '-') dirs.push_back(a);
  }
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(saveCurrent);
  const std::vector<Bytes> seeds = readSeeds(dirs);
  std::mt19937_64 rng(seed);

  std::atomic<int64_t> started{0};  // steady-clock ticks when the input began, 0 between inputs
  std::atomic<bool> done{false};
  std::thread watchdog([&] {
    while (!done) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      const int64_t t = started.load();
      if (t && std::chrono::duration<double>(Clock::now().time_since_epoch() - Clock::duration(t)).count() > timeout) {
        std::fprintf(stderr, "timeout: one input ran over %.0f s\n", timeout);
        saveCurrent();
        std::abort();
      }
    }
  });

  const auto begin = Clock::now();
  uint64_t runs = 0;
  for (const Bytes& s : seeds) {
    current = &s;
    LLVMFuzzerTestOneInput(s.data(), s.size());
    ++runs;
  }
  while (std::chrono::duration<double>(Clock::now() - begin).count() < seconds) {
    Bytes input = seeds[size_t(rng() % seeds.size())];
    mutate(input, seeds, rng);
    current = &input;
    started = Clock::now().time_since_epoch().count();
    LLVMFuzzerTestOneInput(input.data(), input.size());
    started = 0;
    ++runs;
  }
  done = true;
  watchdog.join();
  std::printf("Done %llu runs in %.0f second(s), seed %llu\n", (unsigned long long)runs,
              std::chrono::duration<double>(Clock::now() - begin).count(), (unsigned long long)seed);
  return 0;
}
