// Presenting a 640×480 page fitted into a 1920×1080 window (letterboxed to 1440×1080),
// nearest and smooth, against a memcpy of the whole 1920×1080 frame, in the same run;
// and a small change presented by its rectangle alone against the whole page.
//
// Targets: each filter ≤ 3 × the memcpy.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench_main.h"
#include "platform/present_scale.h"

namespace ksx {
namespace {

constexpr int32_t kPageW = 640, kPageH = 480, kWindowW = 1920, kWindowH = 1080;

Surface32 Page() {
  Surface32 page{kPageW, kPageH, std::vector<uint32_t>(size_t(kPageW) * kPageH)};
  uint32_t state = 7;
  for (uint32_t& v : page.pixels) v = (state = state * 1664525u + 1013904223u) >> 8;
  return page;
}

std::map<std::string, BestTimes> gBest;

template <class F>
double Timed(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return SecondsSince(start);
}

void BM_Present(benchmark::State& state, ScaleFilter filter, const char* name, bool partial) {
  const Surface32 page = Page();
  const Presentation p = Presentation::Fit(kPageW, kPageH, kWindowW, kWindowH);
  Surface32 window{kWindowW, kWindowH, std::vector<uint32_t>(size_t(kWindowW) * kWindowH)};
  std::vector<uint32_t> copy(window.pixels.size());
  const Rect dirty = partial ? Rect{300, 200, 340, 220} : Rect{0, 0, kPageW, kPageH};
  BestTimes& best = gBest[name];
  for (auto _ : state) {
    // The peer first, then ours, in every iteration: load falls on both alike.
    const double peer = Timed([&] {
      std::memcpy(copy.data(), window.pixels.data(), copy.size() * sizeof(uint32_t));
      benchmark::DoNotOptimize(copy.data());
    });
    const double ours = Timed([&] {
      PresentScaled(page, dirty, p, filter, window);
      benchmark::DoNotOptimize(window.pixels.data());
    });
    state.SetIterationTime(ours);
    best.ours = std::min(best.ours, ours);
    best.peer = std::min(best.peer, peer);
  }
}

BENCHMARK_CAPTURE(BM_Present, nearest, ScaleFilter::Nearest, "nearest", false)->UseManualTime()->Iterations(60);
BENCHMARK_CAPTURE(BM_Present, smooth, ScaleFilter::Smooth, "smooth", false)->UseManualTime()->Iterations(60);
BENCHMARK_CAPTURE(BM_Present, smooth_dirty, ScaleFilter::Smooth, "smooth 40x20 change", true)
    ->UseManualTime()
    ->Iterations(60);

}  // namespace
}  // namespace ksx

int main(int argc, char** argv) {
  return ksx::RunThenReport(argc, argv, [] {
    bool met = true;
    for (const auto& [name, best] : ksx::gBest) {
      // A change redraws its own rectangle only: reported beside the whole frame.
      const double target = name.find("change") != std::string::npos ? 0 : 3.0;
      met = ksx::ReportRatio(name, 20, best.ours, "memcpy", best.peer, target) && met;
    }
    return met;
  });
}
