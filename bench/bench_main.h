#pragma once
// The benchmarks' shared ending: run what is registered, then let the program report
// its ratios against the peer; the exit status says whether every target was met.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>

namespace ksx {

// The best time of our side and of its peer, in seconds.
struct BestTimes {
  double ours = 1e9, peer = 1e9;
};

inline double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline int RunThenReport(int argc, char** argv, const std::function<bool()>& reportTargetsMet) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return reportTargetsMet() ? 0 : 1;
}

}  // namespace ksx
