// Repainting pages, each against a peer doing the least the same frame needs, in the
// same run: a full 800 × 600 repaint against memcpy of the frame, and picture blends
// against pixman compositing the same pictures with the same mix.
//
// Targets: a page that is one full-size picture (an Image, or the page's background
// picture) at most 2 × the memcpy; blends at opacity 0.5 and through a coverage mask at
// most 1.5 × pixman's. The mixed page of 100 objects and blends at other opacities are
// reported for information.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench_main.h"
#include "document/document.h"
#include "render/fonts/font_cache.h"
#include "render/image_draw.h"
#include "render/object_pictures.h"
#include "render/page_painter.h"

namespace ksx {
namespace {

constexpr int32_t kWidth = 800, kHeight = 600;
constexpr int kSamples = 100;

// The thread's processor time: other work on the machine does not count, for either.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// A photo-like picture: smooth gradients with a little noise, different per seed.
PixelBuffer Picture(int32_t w, int32_t h, uint32_t seed) {
  PixelBuffer p = *PixelBuffer::Make(w, h);
  uint32_t state = seed * 2654435761u + 1;
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* row = p.row(y);
    for (int32_t x = 0; x < w; ++x) {
      state = state * 1664525u + 1013904223u;
      row[x * 3 + 0] = uint8_t(x * 255 / std::max(w, 1) + (state >> 29) + seed * 40);
      row[x * 3 + 1] = uint8_t(y * 255 / std::max(h, 1) + seed * 70);
      row[x * 3 + 2] = uint8_t((x + y) / 3 + (state >> 30) + seed * 10);
    }
  }
  return p;
}

// A coverage mask (red bytes): a soft-edged disc, fully covered inside, clear outside.
PixelBuffer Disc(int32_t w, int32_t h) {
  PixelBuffer p = *PixelBuffer::Make(w, h);
  const double cx = w / 2.0, cy = h / 2.0, r = std::min(w, h) * 0.45;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const double d = std::hypot((x + 0.5 - cx) / r, (y + 0.5 - cy) / r);
      const double c = std::clamp((1.1 - d) / 0.4, 0.0, 1.0);
      uint8_t* q = p.row(y) + x * 3;
      q[0] = q[1] = q[2] = uint8_t(c * 255);
    }
  return p;
}

struct Page800 {
  Document doc;
  Page* page;
  Page800() {
    doc.settings.pageWidth = kWidth;
    doc.settings.pageHeight = kHeight;
    doc.pages.pages.clear();
    doc.pages.pages.push_back(std::make_unique<Page>());
    page = doc.pages.pages.back().get();
    page->name = "Bench";
    doc.pages.currentPage = page;
    doc.pages.pageCount = 1;
  }
  PageObject& add(ObjectKind kind, Rect r) {
    auto o = std::make_unique<PageObject>();
    o->kind = kind;
    o->rect = r;
    o->name = "O" + std::to_string(page->objects.size());
    page->objects.push_back(std::move(o));
    return *page->objects.back();
  }
};

// 100 objects of every drawn look on a 10 × 10 grid of 80 × 60 cells, some overlapping.
void AddMixedObjects(Page800& p) {
  int cell = 0;
  auto next = [&cell](int32_t inset = 4) {
    const int32_t x = (cell % 10) * 80, y = (cell / 10) * 60;
    ++cell;
    return Rect{x + inset, y + inset, x + 80 - inset, y + 60 - inset};
  };
  for (int i = 0; i < 15; ++i) {  // rectangles, each border type
    PageObject& o = p.add(ObjectKind::Rectangle, next());
    o.param1 = i % 4;
    o.colourA = Rgb(uint8_t(40 * i), 120, 200);
    o.colourB = Rgb(0, 0, 0);
  }
  for (int i = 0; i < 12; ++i) {  // circles; raised and sunken ones are rings
    PageObject& o = p.add(ObjectKind::Circle, next());
    o.param1 = i % 4;
    o.colourA = Rgb(200, uint8_t(20 * i), 60);
    o.colourB = Rgb(0, 0, 128);
  }
  for (int i = 0; i < 10; ++i) {  // lines both ways
    PageObject& o = p.add(ObjectKind::Line, next(2));
    o.param2 = i % 2;
    o.colourA = Rgb(0, 0, uint8_t(25 * i));
  }
  for (int i = 0; i < 8; ++i) {  // polygons
    PageObject& o = p.add(ObjectKind::Polygon, next());
    o.param1 = i % 4;
    o.colourA = Rgb(60, 180, uint8_t(30 * i));
    o.colourB = Rgb(90, 0, 0);
    o.points = {{0, 0}, {70, 10}, {40, 25}, {72, 50}, {5, 45}, {30, 20}};
  }
  for (int i = 0; i < 16; ++i) {  // texts, the last six smoothed
    PageObject& o = p.add(ObjectKind::Text, next());
    o.caption = i % 3 == 0 ? "Two\r\nlines" : "Caption " + std::to_string(i);
    o.colourA = Rgb(0, 0, 0);
    o.option1 = i >= 10 ? 1 : 0;
    o.font.height = i >= 10 ? -16 : 14;
  }
  for (int i = 0; i < 8; ++i) {  // buttons, flat and 3D
    PageObject& o = p.add(ObjectKind::TextBTN, next(8));
    o.caption = "Button " + std::to_string(i);
    o.param2 = i % 2;
    o.colourA = Rgb(192, 192, 192);
    o.colourB = Rgb(0, 0, 0);
    o.colourC = Rgb(0, 0, 128);
    o.colourD = Rgb(255, 255, 255);
  }
  {  // a paragraph long enough to wrap and scroll
    PageObject& o = p.add(ObjectKind::Paragraph, next(2));
    o.rect.right += 160;
    o.rect.bottom += 60;
    std::string text;
    for (int w = 0; w < 60; ++w) text += "word" + std::to_string(w) + " ";
    o.caption = text;
    o.colourA = Rgb(0, 0, 0);
    o.colourB = Rgb(255, 255, 230);
    o.font.height = 14;
  }
  for (int i = 0; i < 26; ++i) {  // images: plain, keyed, blended (some through masks)
    const Rect r = next(5);
    PageObject& o = p.add(ObjectKind::Image, r);
    PixelBuffer picture = Picture(r.width(), r.height(), uint32_t(i));
    const int look = i % 3;
    if (look == 1) {
      o.style1 = 1;
      const uint8_t* key = picture.row(0);
      o.colourA = Rgb(key[0], key[1], key[2]);
    } else if (look == 2) {
      o.option7 = 1;
      o.opacity = 0.5;
      if (i % 2) {
        o.opacity = 1.0;
        o.picture3 = BlockOf(Disc(r.width(), r.height()));
      }
    }
    o.picture1 = BlockOf(std::move(picture));
  }
  for (int i = 0; i < 4; ++i) {  // bitmap buttons: framed, picture and shaped
    const Rect r = next(6);
    PageObject& o = p.add(ObjectKind::BitmapButton, r);
    o.option1 = i == 0;
    o.option2 = i == 3;
    o.picture1 = BlockOf(Picture(r.width() - (i == 0 ? 4 : 0), r.height() - (i == 0 ? 4 : 0), 7));
  }
}

// A repaint as the player window does it: the whole client area is the clip.
struct Painter {
  Surface32 frame{kWidth, kHeight, std::vector<uint32_t>(size_t(kWidth) * kHeight)};
  Canvas canvas{frame};
  FontCache fonts;
  DrawContext context{canvas, fonts};
  Painter() { canvas.setClip(Region(Rect{0, 0, kWidth, kHeight})); }
  void paint(Document& doc) { PaintPage(doc, context, {0, 0, kWidth, kHeight}); }
};

// ---- Peers ----

struct MemcpyPeer {
  std::vector<uint32_t> from = std::vector<uint32_t>(size_t(kWidth) * kHeight, 0xFF808080u);
  std::vector<uint32_t> to = std::vector<uint32_t>(size_t(kWidth) * kHeight);
  void run() {
    std::memcpy(to.data(), from.data(), to.size() * sizeof(uint32_t));
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
};

// pixman over a frame: the picture as its 32-bit form, the mix as a mask.
struct PixmanBlend {
  std::vector<uint32_t> source, frame;
  std::vector<uint8_t> coverage;
  pixman_image_t* src = nullptr;
  pixman_image_t* dst = nullptr;
  pixman_image_t* mask = nullptr;

  PixmanBlend(const PixelBuffer& picture, const PixelBuffer* coverageMask, double opacity) {
    source.resize(size_t(kWidth) * kHeight);
    for (size_t i = 0; i < source.size(); ++i) {
      const uint8_t* p = picture.rgb.data() + i * 3;
      source[i] = 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    frame.resize(source.size());
    src = pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, source.data(), kWidth * 4);
    dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, frame.data(), kWidth * 4);
    if (coverageMask) {
      // Rows of an a8 image are padded to four bytes; 800 needs none.
      coverage.resize(size_t(kWidth) * kHeight);
      for (size_t i = 0; i < coverage.size(); ++i)
        coverage[i] = uint8_t(coverageMask->rgb[i * 3] * opacity + 0.5);
      mask = pixman_image_create_bits(PIXMAN_a8, kWidth, kHeight,
                                      reinterpret_cast<uint32_t*>(coverage.data()), kWidth);
    } else {
      const pixman_color_t alpha{0, 0, 0, uint16_t(opacity * 0xFFFF + 0.5)};
      mask = pixman_image_create_solid_fill(&alpha);
    }
  }
  ~PixmanBlend() {
    pixman_image_unref(src);
    pixman_image_unref(dst);
    pixman_image_unref(mask);
  }
  void run() {
    pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
  }
};

// ---- Cases ----

struct Best {
  double ours = 1e9;
  double peer = 1e9;
  const char* peerName = "";
  double target = 0;  // 0: reported only
  std::string failure;
};
std::map<std::string, Best> gBest;

// Runs `prepare` (untimed), then the peer, then ours, best of kSamples each.
void Measure(benchmark::State& state, Best& best,
             const std::function<void()>& prepare, const std::function<void()>& peer,
             const std::function<void()>& ours) {
  for (auto _ : state) {
    for (int i = 0; i < kSamples; ++i) {
      prepare();
      double start = ThreadSeconds();
      peer();
      best.peer = std::min(best.peer, ThreadSeconds() - start);
      prepare();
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

void BM_MixedPage(benchmark::State& state) {
  Page800 p;
  p.page->backgroundColour = Rgb(230, 230, 240);
  AddMixedObjects(p);
  if (p.page->objects.size() != 100) {
    state.SkipWithError("the mixed page must hold 100 objects");
    return;
  }
  Painter painter;
  MemcpyPeer memcpyPeer;
  painter.paint(p.doc);  // first paint builds layouts and font caches
  Best& best = gBest["mixed page"];
  best.peerName = "memcpy";
  Measure(state, best, [] {}, [&] { memcpyPeer.run(); }, [&] { painter.paint(p.doc); });
}

// The page is one full-size picture, as an Image or as the page's background.
void BM_FullPicture(benchmark::State& state, bool asBackground) {
  Page800 p;
  PixelBuffer picture = Picture(kWidth, kHeight, 3);
  const PixelBuffer expected = picture;
  if (asBackground) {
    p.page->backgroundImageOn = 1;
    p.page->backgroundImage = BlockOf(std::move(picture));
  } else {
    p.add(ObjectKind::Image, {0, 0, kWidth, kHeight}).picture1 = BlockOf(std::move(picture));
  }
  Painter painter;
  MemcpyPeer memcpyPeer;
  const std::string name = asBackground ? "background picture" : "picture";
  Best& best = gBest[name];
  best.peerName = "memcpy";
  best.target = 2.0;
  Measure(state, best, [] {}, [&] { memcpyPeer.run(); }, [&] { painter.paint(p.doc); });
  // The frame must be the picture, pixel for pixel.
  painter.frame.pixels.assign(painter.frame.pixels.size(), 0);
  painter.paint(p.doc);
  for (size_t i = 0; i < painter.frame.pixels.size(); ++i) {
    const uint8_t* q = expected.rgb.data() + i * 3;
    if ((painter.frame.pixels[i] & 0xFFFFFF) != (uint32_t(q[0]) << 16 | uint32_t(q[1]) << 8 | q[2])) {
      best.failure = "the frame is not the picture";
      state.SkipWithError(best.failure.c_str());
      return;
    }
  }
}

// A full-size blended Image drawn over a full-size picture, and pixman doing the same.
// Opacity 0.5 and a mask at full opacity are the common blends and carry the target;
// other opacities take slower exact paths and are reported.
struct BlendCase {
  const char* name;
  double opacity;
  bool masked;
  double target;
};
constexpr BlendCase kHalf{"blend, opacity 0.5", 0.5, false, 1.5};
constexpr BlendCase kMask{"blend, coverage mask", 1.0, true, 1.5};
constexpr BlendCase kOther{"blend, opacity 0.3", 0.3, false, 0};
constexpr BlendCase kOtherMask{"blend, mask at 0.6", 0.6, true, 0};

void BM_Blend(benchmark::State& state, const BlendCase& blendCase) {
  const bool masked = blendCase.masked;
  PageObject o;
  o.kind = ObjectKind::Image;
  o.rect = {0, 0, kWidth, kHeight};
  o.option7 = 1;
  o.opacity = blendCase.opacity;
  o.picture1 = BlockOf(Picture(kWidth, kHeight, 5));
  if (masked) o.picture3 = BlockOf(Disc(kWidth, kHeight));
  const Surface32 under{kWidth, kHeight, [] {
                          std::vector<uint32_t> px(size_t(kWidth) * kHeight);
                          const PixelBuffer b = Picture(kWidth, kHeight, 9);
                          for (size_t i = 0; i < px.size(); ++i)
                            px[i] = 0xFF000000u | uint32_t(b.rgb[i * 3]) << 16 |
                                    uint32_t(b.rgb[i * 3 + 1]) << 8 | b.rgb[i * 3 + 2];
                          return px;
                        }()};
  Painter painter;
  PixmanBlend pixman(o.picture1->pixels, masked ? &o.picture3->pixels : nullptr, o.opacity);
  Best& best = gBest[blendCase.name];
  best.peerName = "pixman";
  best.target = blendCase.target;
  auto prepare = [&] {
    std::memcpy(painter.frame.pixels.data(), under.pixels.data(), under.pixels.size() * 4);
    std::memcpy(pixman.frame.data(), under.pixels.data(), under.pixels.size() * 4);
  };
  Measure(state, best, prepare, [&] { pixman.run(); }, [&] { DrawImage(painter.context, o); });
  // Both mixed the same: pixman rounds where we cut off and holds the opacity in eight
  // bits, so two steps apart at most.
  prepare();
  pixman.run();
  DrawImage(painter.context, o);
  for (size_t i = 0; i < pixman.frame.size(); ++i) {
    for (int shift = 0; shift <= 16; shift += 8) {
      const int a = int(pixman.frame[i] >> shift & 0xFF), b = int(painter.frame.pixels[i] >> shift & 0xFF);
      if (std::abs(a - b) > 2) {
        best.failure = "pixman and we mixed differently at pixel " + std::to_string(i);
        state.SkipWithError(best.failure.c_str());
        return;
      }
    }
  }
}

BENCHMARK(BM_MixedPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_FullPicture, image, false)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_FullPicture, background, true)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Blend, opacity, kHalf)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Blend, mask, kMask)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Blend, other_opacity, kOther)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Blend, mask_other_opacity, kOtherMask)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace ksx

int main(int argc, char** argv) {
  return ksx::RunThenReport(argc, argv, [] {
    bool met = !ksx::gBest.empty();
    for (const auto& [name, best] : ksx::gBest) {
      if (!best.failure.empty()) {
        std::printf("%-22s %s\n", name.c_str(), best.failure.c_str());
        met = false;
        continue;
      }
      met = ksx::ReportRatio(name, 22, best.ours, best.peerName, best.peer, best.target) && met;
    }
    return met;
  });
}
