// Effect frames at 640 × 480, every kind, and the panorama's warped paint of a 640 × 480
// view, each against a gather of every pixel through a shuffled index table in the same
// run (one unpredictable read a pixel).
//
// Targets: every frame at most 2 × the gather.
#include "bench_main.h"
#include "frame_peers.h"
#include "render/canvas.h"
#include "render/effects/effect_renderer.h"
#include "render/panorama/panorama_view.h"

namespace ksx {
namespace {

using bench::GatherPeer;
using bench::Measure;

// Times one frame step of every effect kind and mode, and one warped panorama paint, all at 640 ×
// 480. Each is measured against the shared gather peer through Measure, which alternates peer and
// ours kSamples times on thread processor time and keeps the best of each under the case's name.
// main's report then requires every ratio to be at most 2.
constexpr int32_t kWidth = 640, kHeight = 480;
constexpr int kSamples = 50;

// A gradient with small noise added: state >> 29 adds 0 to 7, state >> 30 adds 0 to 3.
PixelBuffer Photo(int32_t w, int32_t h) {
  PixelBuffer p = *PixelBuffer::Make(w, h);
  uint32_t state = 3;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      state = state * 1664525u + 1013904223u;
      uint8_t* q = p.row(y) + x * 3;
      q[0] = uint8_t(x * 255 / w + (state >> 29));
      q[1] = uint8_t(y * 255 / h);
      q[2] = uint8_t((x + y) / 5 + (state >> 30));
    }
  return p;
}

// Each call starts a new generator from seed 1, so every renderer gets the same draws; each value
// is masked to 0 to 32767.
RandomDraw Draws() {
  return [s = uint32_t(1)]() mutable { return int32_t((s = s * 214013u + 2531011u) >> 16 & 0x7FFF); };
}

// Static, so the shuffled index table is built once and shared by every case.
GatherPeer& Gather() {
  static GatherPeer peer(size_t(kWidth) * kHeight);
  return peer;
}

// One advance, or for the projecting relief one draw, of a kind in a mode.
void BM_Effect(benchmark::State& state, const char* name, int32_t kind, int32_t mode) {
  // Built once and shared across cases; the renderer holds its address through f.picture.
  static const PixelBuffer photo = Photo(kWidth, kHeight);
  EffectSettings f;
  f.kind = kind;
  f.mode = mode;
  f.width = kWidth;
  f.height = kHeight;
  f.colourA = 0x204080;
  f.colourB = 0xF0E020;
  f.steps = {3, 5, 7, 2, 4, 6, 8, 1, 9};
  // Kind 4 takes its own five steps in place of the nine others use.
  if (kind == 4) f.steps = {3, 5, 2, 120, 12};
  f.picture = &photo;
  auto renderer = EffectRenderer::Create(f, Draws());
  Surface32 page{kWidth, kHeight, std::vector<uint32_t>(size_t(kWidth) * kHeight, 0xFF606060u)};
  Canvas canvas(page);
  // A renderer with no frame of its own is measured by drawing onto the canvas, and any other by
  // advancing.
  const bool projects = !renderer->frame();
  Measure(state, name, "gather", 2.0, kSamples, [] { Gather().run(); },
          [&] {
            if (projects)
              renderer->draw(canvas, {0, 0, kWidth, kHeight});
            else
              renderer->advance();
            // Keeps the frame's writes from being dropped as unused.
            benchmark::ClobberMemory();
          });
}

void BM_PanoramaPaint(benchmark::State& state) {
  PanoramaSettings f;
  f.width = kWidth;
  f.height = kHeight;
  f.fieldOfView = 70;
  auto view = PanoramaView::Make(Photo(2048, 520), f);
  // The view is pressed, moved and ticked, then painted once outside the timing, so every timed
  // paint starts from a view already in motion.
  view->press({0, 0});
  view->move({37, 2});
  view->tick();
  Surface32 out;
  view->paint(out);
  Measure(state, "panorama paint", "gather", 2.0, kSamples, [] { Gather().run(); },
          [&] {
            view->paint(out);
            benchmark::ClobberMemory();
          });
}

// One iteration suffices because Measure itself takes kSamples samples.
BENCHMARK_CAPTURE(BM_Effect, plasma, "plasma", 0, 0)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_Effect, clouds, "clouds", 1, 0)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_Effect, clouds_mixed, "clouds, mode 3", 1, 3)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_Effect, fire, "fire", 2, 0)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_Effect, warp, "warp", 3, 0)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_Effect, relief_burnt, "relief, mode 3", 4, 3)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_Effect, relief_drawn, "relief, mode 1 (drawn)", 4, 1)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_Effect, bump_light, "light", 5, 0)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_Effect, roto_zoom, "rotating zoom", 6, 0)->UseManualTime()->Iterations(1);
BENCHMARK(BM_PanoramaPaint)->UseManualTime()->Iterations(1);

}  // namespace
}  // namespace ksx

// Report also fails when no case recorded a result.
int main(int argc, char** argv) { return ksx::RunThenReport(argc, argv, ksx::bench::Report); }
