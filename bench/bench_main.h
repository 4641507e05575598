#pragma once
// The benchmarks' shared ending: run what is registered, then let the program report
// its ratios against the peer; the exit status says whether every target was met.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <functional>

namespace ksx {

// The best time of our side and of its peer, in seconds.
struct BestTimes {
  double ours = 1e9, peer = 1e9;
};

inline double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One line "name ours X ms, peer Y ms: R x (target <= T)", the name padded to `width`;
// a target of 0 reports for information. True when the target was met.
inline bool ReportRatio(const std::string& name, int width, double ours, const char* peerName, double peer,
                        double target) {
  const double ratio = ours / peer;
  std::printf("%-*s ours %7.3f ms, %-6s %7.3f ms: %5.2f x", width, name.c_str(), ours * 1e3, peerName, peer * 1e3,
              ratio);
  if (target <= 0) {
    std::printf(" (for information)\n");
    return true;
  }
  std::printf(" (target <= %.1f)%s\n", target, ratio <= target ? "" : " MISSED");
  return ratio <= target;
}

inline int RunThenReport(int argc, char** argv, const std::function<bool()>& reportTargetsMet) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return reportTargetsMet() ? 0 : 1;
}

}  // namespace ksx
