// The effect renderer: fields, palettes, every kind's frames against references checked
// by eye, the kinds' own rules, and parameters at their limits.
#include <gtest/gtest.h>

#include <set>

#include "reference_frames.h"
#include "render/canvas.h"
#include "render/effects/effect_renderer.h"
#include "render/object_pictures.h"
#include "test_pictures.h"

namespace ksx {
namespace {

EffectSettings Fields(int32_t kind, int32_t mode, int32_t w, int32_t h, std::array<int32_t, 9> steps = {3, 5, 7, 2, 4, 6, 8, 1, 9}) {
  EffectSettings f;
  f.kind = kind;
  f.mode = mode;
  f.width = w;
  f.height = h;
  f.colourA = Rgb(20, 60, 200);
  f.colourB = Rgb(250, 220, 40);
  f.steps = steps;
  return f;
}

uint32_t Rgb24(uint32_t pixel) { return pixel & 0xFFFFFF; }

TEST(EffectSettings, ComeFromTheObjectsSlots) {
  PageObject o;
  o.kind = ObjectKind::Effect;
  o.rect = {10, 20, 110, 100};  // 100 × 80
  o.option3 = 60;
  o.option4 = 200;
  o.param1 = 4;
  o.param2 = 40;
  o.param3 = 1;
  o.param4 = 5;
  o.colourA = Rgb(1, 2, 3);
  o.colourB = Rgb(4, 5, 6);
  o.colourC = 0x030201;
  o.hoverAction = 0x7F060504;
  o.pressAction = int32_t(0xFF0908FFu);
  o.picture1 = BlockOf(test::Photo(4, 3));
  const EffectSettings f = EffectSettingsOf(o);
  EXPECT_EQ(f.width, 60);
  EXPECT_EQ(f.height, 80);
  EXPECT_EQ(f.kind, 4);
  EXPECT_EQ(f.mode, 5);
  EXPECT_EQ(f.intervalMs, 40);
  EXPECT_TRUE(f.frozen);
  EXPECT_EQ(f.colourA, Rgb(1, 2, 3));
  EXPECT_EQ(f.colourB, Rgb(4, 5, 6));
  EXPECT_EQ(f.steps, (std::array<int32_t, 9>{1, 2, 3, 4, 5, 6, 255, 8, 9}));
  EXPECT_EQ(f.picture, &o.picture1->pixels);
  o.picture1->pixels = {};
  EXPECT_EQ(EffectSettingsOf(o).picture, nullptr);
}

TEST(EffectPalettes, KnownEntries) {
  struct Case {
    const char* name;
    EffectPalette palette;
    int entry;
    uint32_t rgb;
  } cases[] = {
      {"rainbow", RainbowPalette(), 0, 0xFF00FF},
      {"rainbow", RainbowPalette(), 51, 0xFF0000},
      {"rainbow", RainbowPalette(), 255, 0x0000FF},
      {"spectrum", SpectrumPalette(), 0, 0x00000A},
      {"spectrum", SpectrumPalette(), 128, 0xFE605B},
      {"spectrum", SpectrumPalette(), 255, 0xFFFFFF},
      {"blue shades", BlueShadesPalette(), 0, 0x000000},
      {"blue shades", BlueShadesPalette(), 64, 0x15156A},
      {"green shades", GreenShadesPalette(), 64, 0x156A15},
      {"fire", FirePalette(), 84, 0xFC0000},
      {"fire", FirePalette(), 85, 0xFF0000},
      {"fire", FirePalette(), 169, 0xFFFC00},
      {"fire", FirePalette(), 200, 0xFFFF5A},
      {"embers", EmbersPalette(), 32, 0x000000},
      {"embers", EmbersPalette(), 47, 0x1E1E3C},
      {"embers", EmbersPalette(), 65, 0x835453},
      {"embers", EmbersPalette(), 127, 0xFFFDFC},
      {"embers", EmbersPalette(), 128, 0xFFFFFF},
      {"gradient", GradientPalette(Rgb(10, 20, 30), Rgb(250, 20, 0)), 0, 0x0A141E},
      {"A-black-B", ThroughBlackPalette(Rgb(200, 100, 50), Rgb(0, 128, 255)), 0, 0xC86432},
      {"A-black-B", ThroughBlackPalette(Rgb(200, 100, 50), Rgb(0, 128, 255)), 128, 0x000000},
      {"A-black-B", ThroughBlackPalette(Rgb(200, 100, 50), Rgb(0, 128, 255)), 192, 0x00407F},
      {"black-A, B-black", FromBlackPalette(Rgb(200, 100, 50), Rgb(0, 128, 255)), 64, 0x643219},
      {"black-A, B-black", FromBlackPalette(Rgb(200, 100, 50), Rgb(0, 128, 255)), 128, 0x0080FF},
      {"black-A, B-black", FromBlackPalette(Rgb(200, 100, 50), Rgb(0, 128, 255)), 0, 0x000000},
  };
  for (const Case& c : cases) EXPECT_EQ(Rgb24(c.palette[size_t(c.entry)]), c.rgb) << c.name << " " << c.entry;
  // Accumulated in floating point: the last entry is B or just short of it.
  const uint32_t last = Rgb24(GradientPalette(Rgb(10, 20, 30), Rgb(250, 20, 0))[255]);
  EXPECT_GE(last >> 16, 249u);
  EXPECT_EQ(last & 0xFFFF, 0x1400u);
}

TEST(EffectRenderer, ExistsOnlyForSizesOfAtLeastOnePixel) {
  for (auto [w, h] : {std::pair{0, 10}, {10, 0}, {-5, 10}, {10, -1}, {100000, 100000}})
    EXPECT_FALSE(EffectRenderer::Create(Fields(0, 0, w, h), test::Draws())) << w << "x" << h;
  EXPECT_TRUE(EffectRenderer::Create(Fields(0, 0, 1, 1), test::Draws()));
}

// Kinds that treat a picture, without one, and kinds or modes that do not exist.
TEST(EffectRenderer, WithoutWhatItNeedsItDrawsNothing) {
  struct Case {
    int32_t kind, mode;
  } cases[] = {{3, 0}, {4, 0}, {4, 3}, {5, 0}, {6, 0}, {7, 0}, {-1, 0}, {4, 6}, {4, -1}};
  const PixelBuffer photo = test::Photo(16, 12);
  for (const Case& c : cases) {
    EffectSettings f = Fields(c.kind, c.mode, 16, 12);
    if (c.kind == 4 && (c.mode == 6 || c.mode == -1)) f.picture = &photo;
    auto r = EffectRenderer::Create(f, test::Draws());
    ASSERT_TRUE(r) << c.kind;
    r->advance();
    EXPECT_EQ(r->frame(), nullptr) << c.kind;
    Surface32 page{20, 20, std::vector<uint32_t>(400, 0xFF123456u)};
    Canvas canvas(page);
    r->draw(canvas, {2, 2, 18, 14});
    EXPECT_EQ(page.pixels, std::vector<uint32_t>(400, 0xFF123456u)) << c.kind << " mode " << c.mode;
  }
}

// Warp and the light take the picture's size for their frame; a rectangle of another
// size gets the frame stretched into it.
TEST(EffectRenderer, PictureSizedFramesAreStretchedIntoTheRectangle) {
  const PixelBuffer photo = test::Photo(320, 200);
  for (const int32_t kind : {3, 5}) {
    EffectSettings f = Fields(kind, 0, 100, 100);
    f.picture = &photo;
    auto r = EffectRenderer::Create(f, test::Draws());
    ASSERT_TRUE(r && r->frame());
    ASSERT_EQ(r->frame()->width, 320);
    ASSERT_EQ(r->frame()->height, 200);
    Surface32 page{120, 120, std::vector<uint32_t>(120 * 120)};
    Canvas canvas(page);
    r->draw(canvas, {10, 10, 110, 110});
    const Surface32 frame = SurfaceFromDib(*r->frame());
    for (auto [x, y] : {std::pair{0, 0}, {37, 58}, {99, 99}})
      EXPECT_EQ(page.pixels[size_t(y + 10) * 120 + size_t(x + 10)], frame.pixels[size_t(y * 200 / 100) * 320 + size_t(x * 320 / 100)])
          << kind << " at " << x << ", " << y;
  }
}

TEST(Plasma, AllStepsZeroHoldsStill) {
  auto still = EffectRenderer::Create(Fields(0, 0, 40, 30, {}), test::Draws());
  const DibFrame first = *still->frame();
  still->advance();
  EXPECT_EQ(*still->frame(), first);
  auto moving = EffectRenderer::Create(Fields(0, 0, 40, 30), test::Draws());
  const DibFrame before = *moving->frame();
  moving->advance();
  EXPECT_NE(*moving->frame(), before);
}

// rand01 reaches 1.0 when the draw is 32767: a phase of 256 wraps to 0 instead of
// reading past the wave table.
TEST(Plasma, ARandomPhaseOfFullScaleWraps) {
  auto top = EffectRenderer::Create(Fields(0, 1, 40, 30), [] { return 32767; });
  auto zero = EffectRenderer::Create(Fields(0, 1, 40, 30), [] { return 0; });
  EXPECT_EQ(*top->frame(), *zero->frame());
}

// With step 1 and 2 at 16 every seed cell burns, so the heat rises evenly; at 0 about
// one cell in sixteen is seeded and the rows are uneven and cooler.
TEST(Fire, SeedRowsBurnByStepOneAndTwo) {
  auto sum = [](const uint32_t* row, int32_t w) {
    int64_t total = 0;
    for (int32_t x = 1; x < w - 1; ++x) total += row[x] >> 16 & 0xFF;
    return total;
  };
  std::array<int32_t, 9> all{16, 16}, few{0, 0};
  auto full = EffectRenderer::Create(Fields(2, 1, 64, 8, all), test::Draws());
  auto sparse = EffectRenderer::Create(Fields(2, 1, 64, 8, few), test::Draws());
  for (int i = 0; i < 6; ++i) full->advance(), sparse->advance();
  const uint32_t* fullRow = full->frame()->row(0);
  // Away from the edges, whose cells are never heated.
  std::set<uint32_t> fullColours(fullRow + 10, fullRow + 54), sparseColours(sparse->frame()->row(0) + 10, sparse->frame()->row(0) + 54);
  EXPECT_EQ(fullColours.size(), 1u);
  EXPECT_GT(sparseColours.size(), 1u);
  EXPECT_GT(sum(fullRow, 64), 2 * sum(sparse->frame()->row(0), 64));
}

// A flat picture (equal blue bytes) is lit by the light map alone: 255 at its centre,
// 127 at half its radius, 74 at (192, 192). The first frame reads the map at 255 + half
// the picture − 1 − the pixel's position, each way.
TEST(BumpLight, FlatPictureShowsTheLightMap) {
  PixelBuffer flat = *PixelBuffer::Make(256, 384);
  for (size_t i = 0; i < flat.rgb.size(); i += 3) flat.rgb[i] = 200, flat.rgb[i + 1] = 100, flat.rgb[i + 2] = 40;
  EffectSettings f = Fields(5, 0, 256, 384);
  f.picture = &flat;
  auto r = EffectRenderer::Create(f, test::Draws());
  struct Case {
    int32_t row, column;  // storage order
    uint32_t light;
  } cases[] = {{318, 254, 255}, {382, 254, 127}, {254, 190, 74}, {0, 0, 0}};
  for (const Case& c : cases) {
    const uint32_t px = r->frame()->row(c.row)[c.column];
    EXPECT_EQ(Rgb24(px), (200 * c.light / 256) << 16 | (100 * c.light / 256) << 8 | (40 * c.light / 256))
        << c.row << ", " << c.column;
  }
}

// Half the picture white, half black, its points drawn over a grey page (flat enough
// for every point to lie before the eye).
TEST(Relief, ModesOneAndTwoLeaveOutDarkOrWhitePoints) {
  PixelBuffer halves = *PixelBuffer::Make(40, 40);
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 20; x < 40; ++x) std::fill_n(halves.row(y) + x * 3, 3, uint8_t(255));
  for (const int32_t mode : {1, 2}) {
    EffectSettings f = Fields(4, mode, 40, 40, {0, 0, 0, 4});
    f.picture = &halves;
    auto r = EffectRenderer::Create(f, test::Draws());
    Surface32 page{60, 60, std::vector<uint32_t>(3600, 0xFF808080u)};
    Canvas canvas(page);
    r->draw(canvas, {10, 10, 50, 50});
    const std::set<uint32_t> colours(page.pixels.begin(), page.pixels.end());
    EXPECT_EQ(colours.count(0xFFFFFFFFu), mode == 1 ? 1u : 0u) << mode;
    EXPECT_EQ(colours.count(0xFF000000u), mode == 2 ? 1u : 0u) << mode;
  }
}

// Drawn points show only inside the clip, there as they do without it; a clip of one
// rectangle and one of several parts, and a window origin moving the rectangle.
TEST(Relief, ProjectedPointsKeepToTheClip) {
  const PixelBuffer photo = test::Photo(40, 30);
  const Rect drawn{-5, 3, 45, 38};
  auto page = [] {
    Surface32 p{48, 36, std::vector<uint32_t>(48 * 36)};
    for (size_t k = 0; k < p.pixels.size(); ++k) p.pixels[k] = 0xFF000000u | uint32_t(k * 40503u);
    return p;
  };
  const Rect clips[][2] = {{{4, 2, 30, 25}, {}}, {{0, 0, 20, 12}, {26, 14, 48, 36}}};
  for (const int32_t mode : {0, 1, 2}) {
    EffectSettings f = Fields(4, mode, 40, 30, {30, 50, 0, 120, 12});
    f.picture = &photo;
    auto r = EffectRenderer::Create(f, test::Draws());
    for (const Point origin : {Point{0, 0}, Point{2, -3}}) {
      Surface32 whole = page();
      Canvas unclipped(whole);
      unclipped.setWindowOrigin(origin);
      r->draw(unclipped, drawn);
      for (const auto& parts : clips) {
        const Region clip = Region::FromRects(parts);
        const Surface32 before = page();
        Surface32 clipped = page();
        Canvas canvas(clipped);
        canvas.setWindowOrigin(origin);
        canvas.setClip(clip.offset(origin.x, origin.y));
        r->draw(canvas, drawn);
        size_t drawnInside = 0;
        for (int32_t y = 0; y < clipped.height; ++y)
          for (int32_t x = 0; x < clipped.width; ++x) {
            const size_t k = size_t(y) * size_t(clipped.width) + size_t(x);
            const bool inside = clip.contains({x, y});
            ASSERT_EQ(clipped.pixels[k], inside ? whole.pixels[k] : before.pixels[k])
                << "mode " << mode << " at " << x << ", " << y << " with " << clip.rects().size() << " parts";
            drawnInside += inside && whole.pixels[k] != before.pixels[k];
          }
        EXPECT_GT(drawnInside, 0u) << "mode " << mode;
      }
    }
  }
}

// Through a clip of one column or one row, at every column and row of the page, a
// drawn relief shows what it shows without the clip: points landing at a clip's very
// edge are not lost with the stretches of points that land wholly outside it.
TEST(Relief, EveryThinClipShowsWhatTheWholeDrawingShows) {
  const PixelBuffer photo = test::Photo(96, 64);
  const Rect drawn{-5, 3, 91, 67};
  constexpr int32_t kW = 100, kH = 70;
  const Surface32 page{kW, kH, std::vector<uint32_t>(kW * kH, 0xFF808080u)};
  EffectSettings f = Fields(4, 1, 96, 64, {30, 50, 0, 120, 12});
  f.picture = &photo;
  auto r = EffectRenderer::Create(f, test::Draws());
  r->advance();
  Surface32 whole = page;
  Canvas unclipped(whole);
  r->draw(unclipped, drawn);
  std::vector<Rect> strips;
  for (int32_t x = 0; x < kW; ++x) strips.push_back({x, 0, x + 1, kH});
  for (int32_t y = 0; y < kH; ++y) strips.push_back({0, y, kW, y + 1});
  for (const Rect& strip : strips) {
    Surface32 clipped = page;
    Canvas canvas(clipped);
    canvas.setClip(Region::FromRects(std::span(&strip, 1)));
    r->draw(canvas, drawn);
    for (int32_t y = strip.top; y < strip.bottom; ++y)
      for (int32_t x = strip.left; x < strip.right; ++x) {
        const size_t k = size_t(y) * kW + size_t(x);
        ASSERT_EQ(clipped.pixels[k], whole.pixels[k]) << "at " << x << ", " << y;
      }
  }
}

// A white picture lifted high enough to lie wholly behind the eye, but for two grey
// points far below it, one among 31 white points of a row, one in the row's short last
// stretch: the grey points still show, flat and slightly turned, and no white one does.
TEST(Relief, PointsBeforeTheEyeShowAmongPointsBehindIt) {
  PixelBuffer white = *PixelBuffer::Make(40, 40);
  std::fill(white.rgb.begin(), white.rgb.end(), uint8_t(255));
  std::fill_n(white.row(17) + 29 * 3, 3, uint8_t(40));
  std::fill_n(white.row(23) + 4 * 3, 3, uint8_t(60));
  EffectSettings f = Fields(4, 1, 40, 40, {0, 10, 0, 255});
  f.picture = &white;
  auto r = EffectRenderer::Create(f, test::Draws());
  for (int turn = 0; turn < 2; ++turn, r->advance()) {
    Surface32 page{40, 40, std::vector<uint32_t>(1600, 0xFF808080u)};
    Canvas canvas(page);
    r->draw(canvas, {0, 0, 40, 40});
    const std::set<uint32_t> colours(page.pixels.begin(), page.pixels.end());
    EXPECT_EQ(colours, (std::set<uint32_t>{0xFF808080u, 0xFF282828u, 0xFF3C3C3Cu})) << turn;
  }
}

// Every kind and mode with every step at 0 and at 255, for a few frames: nothing reads
// or writes outside its tables (the sanitizer build checks), and frames stay their size.
TEST(EffectRenderer, StepsAndModesAtTheirLimits) {
  const PixelBuffer photo = test::Photo(7, 5);
  std::array<int32_t, 9> none{}, full;
  full.fill(255);
  for (int32_t kind = 0; kind < kEffectKinds; ++kind)
    for (const int32_t mode : {-1, 0, 1, 2, 3, 4, 5, 6, 7, 255})
      for (const auto& steps : {none, full})
        for (auto [w, h] : {std::pair{1, 1}, {9, 3}}) {
          EffectSettings f = Fields(kind, mode, w, h, steps);
          f.picture = &photo;
          auto r = EffectRenderer::Create(f, test::Draws());
          ASSERT_TRUE(r);
          for (int i = 0; i < 4; ++i) r->advance();
          Surface32 page{12, 12, std::vector<uint32_t>(144)};
          Canvas canvas(page);
          r->draw(canvas, {1, 1, 11, 11});
          if (const DibFrame* frame = r->frame()) {
            EXPECT_EQ(frame->pixels.size(), size_t(frame->width) * size_t(frame->height));
          }
        }
}

// Each kind after a few advances, its modes side by side.
struct KindReference {
  const char* name;
  int32_t kind;
  std::vector<int32_t> modes;
  int advances = 3;
  std::array<int32_t, 9> steps = {3, 5, 7, 2, 4, 6, 8, 1, 9};
  // Sizes that are no multiple of any vector width, a picture of another size, and a
  // rectangle of another size reaching off the page.
  int32_t width = 72, height = 54;
  int32_t pictureWidth = 72, pictureHeight = 54;
  Rect drawn{0, 0, 72, 54};
};

void PrintTo(const KindReference& c, std::ostream* out) { *out << c.name; }

class EffectReference : public ::testing::TestWithParam<KindReference> {};

TEST_P(EffectReference, FramesMatchTheirReference) {
  const KindReference& c = GetParam();
  const PixelBuffer photo = test::Photo(c.pictureWidth, c.pictureHeight);
  std::vector<Surface32> frames;
  for (const int32_t mode : c.modes) {
    EffectSettings f = Fields(c.kind, mode, c.width, c.height, c.steps);
    f.picture = &photo;
    auto r = EffectRenderer::Create(f, test::Draws());
    for (int i = 0; i < c.advances; ++i) r->advance();
    // Drawn as the page would: over a grey page of the renderer's size.
    Surface32 page{c.width, c.height, std::vector<uint32_t>(size_t(c.width) * size_t(c.height), 0xFF606060u)};
    Canvas canvas(page);
    r->draw(canvas, c.drawn);
    frames.push_back(page);
  }
  test::ExpectReference(test::SideBySide(frames), std::string("effects/") + c.name + ".png");
}

const KindReference kKindReferences[] = {
    {"0_plasma", 0, {0, 1, 2, 3, 4, 5, 6}},
    {"1_clouds", 1, {0, 1, 2, 3}},
    // Flames need a while to rise from the seed rows.
    {"2_fire", 2, {0, 1, 2}, 40, {8, 6}},
    {"3_warp", 3, {0}},
    {"4_relief", 4, {0, 1, 2, 3, 4, 5}, 3, {30, 50, 0, 120, 12}},
    // The light passes the picture's middle when the phases near a quarter turn.
    {"5_bump_light", 5, {0}, 2, {21, 21}},
    {"6_roto_zoom", 6, {0}, 40},
    {"4_relief_odd_sizes", 4, {1, 3, 5}, 4, {30, 50, 0, 120, 12}, 45, 37, 45, 37, {-6, 4, 50, 44}},
    {"5_bump_light_odd_sizes", 5, {0}, 2, {21, 21}, 45, 37, 45, 37, {0, 0, 45, 37}},
    // The picture repeats many times over the frame.
    {"6_roto_zoom_odd_sizes", 6, {0}, 70, {}, 45, 37, 13, 7, {0, 0, 45, 37}},
};

INSTANTIATE_TEST_SUITE_P(Kinds, EffectReference, ::testing::ValuesIn(kKindReferences),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ksx
