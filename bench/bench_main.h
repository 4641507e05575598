#pragma once
// The benchmarks' shared ending: run what is registered, then let the program report
// its ratios against the peer; the exit status says whether every target was met.
#include <benchmark/benchmark.h>

#include <functional>

namespace ksx {

inline int RunThenReport(int argc, char** argv, const std::function<bool()>& reportTargetsMet) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return reportTargetsMet() ? 0 : 1;
}

}  // namespace ksx
