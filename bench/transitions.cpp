// Transition frames at 1920 × 1080, each against a peer in the same run: the effects
// that copy rows or columns against a memcpy of the frame, the ones that move, choose
// or mix single pixels against a gather of every pixel through a shuffled index table.
//
// Targets: every effect's frame at most 2 × its peer.
#include "bench_main.h"
#include "frame_peers.h"
#include "render/transitions/continuous_effects.h"
#include "render/transitions/step_effects.h"

namespace ksx {
namespace {

using bench::GatherPeer;
using bench::Measure;
using bench::MemcpyPeer;

constexpr int32_t kWidth = 1920, kHeight = 1080;
constexpr size_t kPixels = size_t(kWidth) * kHeight;
constexpr int kSamples = 20;

// Fills every pixel from a linear congruential sequence that starts at seed. Each pixel's alpha is
// forced opaque and its low 24 bits come from the state shifted right by 8, so the same seed
// always gives the same picture.
DibFrame Page(uint32_t seed) {
  DibFrame f = *DibFrame::Make(kWidth, kHeight);
  uint32_t state = seed;
  for (uint32_t& px : f.pixels) px = 0xFF000000u | ((state = state * 1664525u + 1013904223u) >> 8);
  return f;
}

struct Pictures {
  // frame starts as Page(1), the same pixels as oldPage. The effects then write into it on every
  // sample.
  DibFrame oldPage = Page(1), newPage = Page(2), frame = Page(1);
  std::vector<uint8_t> maskBytes = std::vector<uint8_t>(64 * 48);
  // maskBytes is declared before mask, so it already exists when mask is built from it. Its values
  // are only filled in later, in the constructor body.
  TransitionMask mask{maskBytes, 64, 48, false, false};
  Pictures() {
    // Mask bytes fall in 0..250; for example i = 1 gives 7919 % 251 = 138.
    for (size_t i = 0; i < maskBytes.size(); ++i) maskBytes[i] = uint8_t(i * 7919 % 251);
  }
};

// Built on first call and shared by every benchmark in the process, so a setting one benchmark
// writes stays in place for the next.
Pictures& Shared() {
  static Pictures p;
  return p;
}

// A step effect's frame late in its run (s = 17 of 20), when it copies the most.
void BM_Step(benchmark::State& state, int32_t effect, bool stretched, bool pixelwise) {
  Pictures& p = Shared();
  // Set on every call because the shared mask keeps whatever the previous benchmark left.
  p.mask.stretched = stretched;
  // Peers are static, so each is built once per process, sized to the full 1920 × 1080 frame, and
  // reused by every step benchmark.
  static MemcpyPeer memcpyPeer(kPixels);
  static GatherPeer gatherPeer(kPixels);
  const StepPictures pictures{p.frame, p.oldPage, p.newPage, &p.mask};
  // Only effect 1 gets a suffix: effect 1 stretched gives "effect 1 stretched", while effect 2
  // gives just "effect 2".
  std::string name = "effect " + std::to_string(effect) + (effect == 1 ? (stretched ? " stretched" : " tiled") : "");
  // The first lambda times the peer and the second the effect, over kSamples samples with a 2.0
  // ratio limit. pixelwise picks the gather peer instead of memcpy.
  Measure(state, name, pixelwise ? "gather" : "memcpy", 2.0, kSamples,
          [&] { pixelwise ? gatherPeer.run() : memcpyPeer.run(); },
          [&] {
            ComposeStep(effect, pictures, 20, 3);
            // Makes the frame writes count as observed, so the composing cannot be dropped as dead
            // stores.
            benchmark::ClobberMemory();
          });
}

void BM_Continuous(benchmark::State& state, int32_t effect) {
  Pictures& p = Shared();
  static GatherPeer gatherPeer(kPixels);
  // Its state starts at 1 in every run and each call yields 15 bits (0..32767), so the effect's
  // random choices repeat run to run.
  const RandomDraw draw = [s = uint32_t(1)]() mutable { return int32_t((s = s * 214013u + 2531011u) >> 16 & 0x7FFF); };
  // The effect is built outside the timed lambda, so only compose is measured.
  auto made = MakeContinuousEffect(effect, p.oldPage, p.newPage, draw);
  Measure(state, "effect " + std::to_string(effect), "gather", 2.0, kSamples, [&] { gatherPeer.run(); },
          [&] {
            made->compose({0.5, 0.45}, p.frame);
            benchmark::ClobberMemory();
          });
}

// Manual time with a single iteration: the reported time comes from Measure, not from the
// library's own loop.
BENCHMARK_CAPTURE(BM_Step, mask_tiled, 1, false, true)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_Step, mask_stretched, 1, true, true)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_Step, wipe_down, 2, false, false)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_Step, wipe_up, 3, false, false)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_Step, wipe_right, 4, false, false)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_Step, wipe_left, 5, false, false)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_Step, slide_down, 6, false, false)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_Step, slide_up, 7, false, false)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_Step, slide_right, 8, false, false)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_Step, slide_left, 9, false, false)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_Step, blinds_up, 10, false, false)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_Step, blinds_down, 11, false, false)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_Step, cross_fade, 12, false, true)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_Continuous, burning_edge, 13)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_Continuous, scatter_up, 14)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_Continuous, scatter_down, 15)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_Continuous, peel, 16)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_Continuous, curl_in, 17)->UseManualTime()->Iterations(1);

}  // namespace
}  // namespace ksx

int main(int argc, char** argv) { return ksx::RunThenReport(argc, argv, ksx::bench::Report); }
