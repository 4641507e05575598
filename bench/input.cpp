// The pointer search of a mouse move over a page of 200 mixed objects (rectangles,
// polygons, masked pictures, shaped buttons, text), against a plain point-in-rectangle
// loop over the same objects and the same points, and the heap the search uses; then
// the whole mouse move of the router (hover looks and their repaints included) against
// the same loop.
//
// Targets: search and move ≤ 2 × the plain loop; no allocation while searching or moving.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "bench_main.h"
#include "input/hit_test.h"
#include "input/mouse_router.h"
#include "platform/headless/headless_clipboard.h"
#include "render/object_pictures.h"

namespace {
std::atomic<int64_t> gAllocations{0};
}

void* operator new(size_t n) {
  ++gAllocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t n) { return operator new(n); }
// The replaced operator new allocates with malloc, so free is the match.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace ksx {
namespace {

constexpr int kObjects = 200;
constexpr int kPoints = 20000;
constexpr int kWidth = 800, kHeight = 600;

struct Random {
  uint32_t state = 12345;
  int32_t below(int32_t n) {
    state = state * 1664525u + 1013904223u;
    return int32_t((state >> 8) % uint32_t(n));
  }
};

PixelBuffer Picture(int32_t w, int32_t h, Random& random) {
  PixelBuffer p = *PixelBuffer::Make(w, h);
  for (uint8_t& b : p.rgb) b = uint8_t(random.below(256));
  return p;
}

std::unique_ptr<PageObject> MakeObject(int i, Random& random) {
  auto o = std::make_unique<PageObject>();
  const int32_t w = 20 + random.below(100), h = 20 + random.below(100);
  const int32_t x = random.below(kWidth - w), y = random.below(kHeight - h);
  o->rect = {x, y, x + w, y + h};
  o->clickable = 1;
  switch (i % 5) {
    case 0: o->kind = ObjectKind::Rectangle; break;
    case 1:
      o->kind = ObjectKind::Polygon;
      for (int k = 0; k < 10; ++k) o->points.push_back({random.below(w), random.below(h)});
      break;
    case 2:
      o->kind = ObjectKind::Image;
      o->picture1 = BlockOf(Picture(w, h, random));
      o->picture3 = BlockOf(Picture(w, h, random));
      o->option7 = 1;
      o->opacity = 1.0;
      break;
    case 3:
      o->kind = ObjectKind::BitmapButton;
      o->option2 = 1;
      o->picture1 = BlockOf(Picture(w * 2, h * 2, random));
      break;
    default: o->kind = ObjectKind::Text; break;
  }
  return o;
}

struct Scene {
  CPageManager pages;
  std::vector<Point> points;
  Scene() {
    Random random;
    pages.pages.push_back(std::make_unique<Page>());
    pages.currentPage = pages.pages[0].get();
    for (int i = 0; i < kObjects; ++i) pages.currentPage->objects.push_back(MakeObject(i, random));
    for (int i = 0; i < kPoints; ++i) points.push_back({random.below(kWidth), random.below(kHeight)});
  }
};

// What a naive hover does: the topmost rectangle holding the point.
const PageObject* PlainHit(const Page& page, Point p) {
  for (auto it = page.objects.rbegin(); it != page.objects.rend(); ++it)
    if ((*it)->rect.contains(p)) return it->get();
  return nullptr;
}

using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct Best {
  double ours = 1e9, plain = 1e9;
  int64_t allocations = 0;
  bool ran = false;
} gBest, gMoveBest;

// One iteration: the plain rectangle loop, then `ours` over the same points, counting
// what `ours` allocates; the best times of each are kept.
template <typename Ours>
void TimeBoth(benchmark::State& state, const Scene& scene, Best& best, size_t& found, Ours ours) {
  const auto t0 = Clock::now();
  for (Point p : scene.points) found += PlainHit(*scene.pages.currentPage, p) != nullptr;
  const auto t1 = Clock::now();
  const int64_t before = gAllocations.load();
  for (Point p : scene.points) ours(p);
  const int64_t allocated = gAllocations.load() - before;
  const auto t2 = Clock::now();
  state.SetIterationTime(Seconds(t2 - t1));
  best.plain = std::min(best.plain, Seconds(t1 - t0));
  best.ours = std::min(best.ours, Seconds(t2 - t1));
  best.allocations = std::max(best.allocations, allocated);
  best.ran = true;
}

void BM_PointerSearch(benchmark::State& state) {
  Scene scene;
  size_t found = 0;
  for (auto _ : state) {
    // Both runs in every iteration, so clock changes of the machine fall on both alike.
    TimeBoth(state, scene, gBest, found, [&](Point p) { found += ObjectUnderPointer(scene.pages, p).object != nullptr; });
  }
  benchmark::DoNotOptimize(found);
  state.counters["ours_us"] = gBest.ours * 1e6;
  state.counters["plain_us"] = gBest.plain * 1e6;
  state.counters["ratio"] = gBest.ours / gBest.plain;
}

BENCHMARK(BM_PointerSearch)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(50);

// A window that does nothing with what the router asks of it.
class QuietHost final : public InteractionHost {
 public:
  explicit QuietHost(CPageManager& pages) : pages_(pages) {}
  CPageManager& pages() override { return pages_; }
  void runScript(Page&, PageObject&, int) override {}
  void invalidate(const Rect& rect, bool) override { repainted_ += rect.left; }
  void invalidateWindow() override {}
  void setHidden(Page&, PageObject&, bool) override {}
  void startFadeTimer(int32_t) override {}
  void startParagraphRepeat() override {}
  void videoPress(PageObject&, VideoPress) override {}
  void changePage(PageStep, Point, uint32_t) override {}
  void changePageNamed(std::string_view, Point, uint32_t) override {}
  void exitPlayer() override {}
  void minimiseWindow() override {}
  void openDocument(std::string_view, std::string_view) override {}
  uint32_t launch(int32_t, std::string_view, std::string_view) override { return 0; }
  void setNumber(std::string_view, double) override {}
  void showInObjectNamed(std::string_view, std::string_view) override {}
  void cancelIdleTimer() override {}
  void captureMouse(bool) override {}
  WindowDragFacts windowDragFacts() override { return {}; }
  Point cursorOnScreen() override { return {}; }
  Point windowPosition() override { return {}; }
  void moveWindow(Point) override {}
  const CursorTable& cursors() override { return cursors_; }
  void setCursor(const CursorImage&) override {}
  void focusKeyboardWindow() override {}
  void editBoxContextMenu(PageObject&, Point) override {}
  void showBubble(std::string_view, Point) override {}
  void trackBubble(Point) override {}
  void hideBubble() override {}
  int32_t plugInMouseLevel(PageObject&) override { return 0; }
  void plugInMouse(PageObject&, PlugInMouse, Point) override {}
  void setText(std::string_view, std::string_view) override {}
  void updateNow() override {}
  Clipboard& clipboard() override { return clipboard_; }
  int64_t repainted() const { return repainted_; }

 private:
  CPageManager& pages_;
  CursorTable cursors_;
  HeadlessClipboard clipboard_;
  int64_t repainted_ = 0;
};

void BM_RouterMove(benchmark::State& state) {
  Scene scene;
  QuietHost host(scene.pages);
  MouseRouter router(host);
  router.move({0, 0}, 0);  // the pages' state is made on the first move
  size_t found = 0;
  for (auto _ : state) {
    TimeBoth(state, scene, gMoveBest, found, [&](Point p) { router.move(p, 0); });
  }
  benchmark::DoNotOptimize(found);
  benchmark::DoNotOptimize(host.repainted());
  state.counters["ours_us"] = gMoveBest.ours * 1e6;
  state.counters["plain_us"] = gMoveBest.plain * 1e6;
  state.counters["ratio"] = gMoveBest.ours / gMoveBest.plain;
}

BENCHMARK(BM_RouterMove)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(50);

}  // namespace
}  // namespace ksx

int main(int argc, char** argv) {
  return ksx::RunThenReport(argc, argv, [] {
    bool met = true;
    for (const auto& [what, best] : {std::pair{"pointer search", ksx::gBest}, std::pair{"mouse move", ksx::gMoveBest}}) {
      if (!best.ran) return false;
      const double ratio = best.ours / best.plain;
      std::printf("%s %.1f us, plain rectangles %.1f us for %d points: %.2f x (target <= 2); "
                  "%lld allocations (target 0)\n",
                  what, best.ours * 1e6, best.plain * 1e6, ksx::kPoints, ratio,
                  static_cast<long long>(best.allocations));
      met = met && ratio <= 2.0 && best.allocations == 0;
    }
    return met;
  });
}
