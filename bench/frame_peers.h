#pragma once
// What the frame benchmarks share: the two peers every computed frame is measured
// against in the same run — a memcpy of the frame, and a gather loop that writes every
// pixel from a precomputed, shuffled index table (one unpredictable read a pixel, the
// floor for frames that move pixels about) — and the best-of-N timing and the report.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "bench_main.h"

namespace ksx::bench {

// The thread's processor time: other work on the machine does not count, for either.
inline double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct MemcpyPeer {
  std::vector<uint32_t> from, to;
  explicit MemcpyPeer(size_t pixels) : from(pixels, 0xFF808080u), to(pixels) {}
  void run() {
    std::memcpy(to.data(), from.data(), to.size() * sizeof(uint32_t));
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
};

struct GatherPeer {
  std::vector<uint32_t> from, to;
  std::vector<uint32_t> index;
  explicit GatherPeer(size_t pixels) : from(pixels), to(pixels), index(pixels) {
    std::iota(from.begin(), from.end(), 0u);
    std::iota(index.begin(), index.end(), 0u);
    std::shuffle(index.begin(), index.end(), std::mt19937(7));
  }
  void run() {
    const uint32_t* in = from.data();
    const uint32_t* at = index.data();
    uint32_t* out = to.data();
    for (size_t i = 0; i < to.size(); ++i) out[i] = in[at[i]];
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
};

struct Best {
  double ours = 1e9;
  double peer = 1e9;
  const char* peerName = "";
  double target = 0;  // 0: reported only
};

inline std::map<std::string, Best>& Results() {
  static std::map<std::string, Best> results;
  return results;
}

// The peer, then ours, `samples` times; the best of each counts.
inline void Measure(benchmark::State& state, const std::string& name, const char* peerName, double target,
                    int samples, const std::function<void()>& peer, const std::function<void()>& ours) {
  Best& best = Results()[name];
  best.peerName = peerName;
  best.target = target;
  for (auto _ : state) {
    for (int i = 0; i < samples; ++i) {
      double start = ThreadSeconds();
      peer();
      best.peer = std::min(best.peer, ThreadSeconds() - start);
      start = ThreadSeconds();
      ours();
      const double seconds = ThreadSeconds() - start;
      best.ours = std::min(best.ours, seconds);
      state.SetIterationTime(seconds);
    }
  }
  state.counters["ours_ms"] = best.ours * 1e3;
  state.counters["peer_ms"] = best.peer * 1e3;
  state.counters["ratio"] = best.ours / best.peer;
}

// One line a case, "R x (target <= T)"; true when every target was met.
inline bool Report() {
  bool met = !Results().empty();
  for (const auto& [name, best] : Results())
    met = ReportRatio(name, 28, best.ours, best.peerName, best.peer, best.target) && met;
  return met;
}

}  // namespace ksx::bench
