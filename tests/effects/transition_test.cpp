// Page transitions: timing, every effect's frames against references checked by eye,
// the rows and columns each step effect takes, masks, the end, skipping and the hook.
#include <gtest/gtest.h>

#include <climits>
#include <numeric>

#include "reference_frames.h"
#include "render/transitions/transition.h"
#include "test_pictures.h"

namespace ksx {
namespace {

// The default page size for PageChangeRun. The rectangles, row lists and sample points below are
// worked out for 80 × 60; for example, a first wipe tick of 20 steps gives 60 × 2 / 20 = 6 rows.
constexpr int32_t kW = 80, kH = 60;

// One page change under test. The constructor sets the effect and duration. Tests may then change
// maskBytes or settings, call start() once, and compare frame pixels through at(), oldAt() and
// newAt(), which all index rows top to bottom.
struct PageChangeRun {
  // Both pages come from the fixtures, whose colours differ at every pixel, so a frame pixel shows
  // which page and position it came from.
  Surface32 oldPage = test::OldPage(kW, kH);
  Surface32 newPage = test::NewPage(kW, kH);
  std::vector<uint8_t> maskBytes;
  TransitionSettings settings;
  // Null until start().
  std::unique_ptr<Transition> t;

  PageChangeRun(int32_t effect, int32_t duration) {
    settings.effect = effect;
    settings.duration = duration;
  }
  // Without a loader, effect 18 cannot start: StartTransition reports it as unsupported, as
  // PluginTransition checks below.
  Transition& start(const TransitionPluginLoader* loader = nullptr) {
    // This assignment replaces whatever bytes a test put into settings.mask. Tests that set
    // settings.mask directly therefore leave its bytes empty and fill maskBytes before calling
    // start().
    settings.mask.bytes = maskBytes;
    // Draws() is seeded with 1, so effects that draw random numbers produce the same frames on
    // every run.
    t = StartTransition(settings, oldPage, newPage, test::Draws(), loader).transition;
    EXPECT_TRUE(t);
    return *t;
  }
  // The frame as the screen shows it, rows top to bottom.
  uint32_t at(int32_t x, int32_t y) const { return SurfaceFromDib(t->frame()).pixels[size_t(y) * kW + size_t(x)]; }
  // oldAt and newAt read the source surfaces directly, while at() first converts the transition's
  // DIB frame to a surface.
  uint32_t oldAt(int32_t x, int32_t y) const { return oldPage.pixels[size_t(y) * kW + size_t(x)]; }
  uint32_t newAt(int32_t x, int32_t y) const { return newPage.pixels[size_t(y) * kW + size_t(x)]; }
};

// Each row gives effect and duration, then the expected steps, interval and increment. For effect
// 2, 1000 ms gives 20 steps of 50 ms, while 999 ms gives 18 steps of 55 ms (990 ms). A duration of
// −5 gives 5 steps of 1 ms. INT32_MIN gives 2^31 steps, which is why steps is int64_t.
TEST(TransitionTiming, StepsIntervalAndIncrementFollowTheDuration) {
  struct Case {
    int32_t effect, duration;
    int64_t steps;
    int32_t interval;
    double increment;
  } cases[] = {
      {2, 1000, 20, 50, 0},   {2, 999, 18, 55, 0},   {2, 1400, 30, 46, 0},       {2, 1399, 26, 53, 0},
      {2, 1200, 26, 46, 0},   {2, 600, 18, 33, 0},   {2, 500, 16, 31, 0},        {2, 300, 12, 25, 0},
      {2, 200, 8, 25, 0},     {2, 199, 4, 49, 0},    {2, 0, 4, 1, 0},            {2, -5, 5, 1, 0},
      {1, INT32_MIN, 2147483648LL, 1, 0},
      // Continuous effects raise the duration to 100 first.
      {13, -5, 4, 25, 0.1},   {16, 1000, 20, 50, 0.01}, {14, 50, 4, 25, 0.1},
  };
  for (const Case& c : cases) {
    // TimingOf depends only on the effect and duration, so no pages are needed.
    const TransitionTiming t = TimingOf(c.effect, c.duration);
    EXPECT_EQ(t.steps, c.steps) << c.effect << " " << c.duration;
    EXPECT_EQ(t.intervalMs, c.interval) << c.effect << " " << c.duration;
    EXPECT_DOUBLE_EQ(t.increment, c.increment) << c.effect << " " << c.duration;
  }
}

// TransitionSettingsOf reads the page being left. Param1 and param2 become the mask size. In this
// case, param3 = 0 gives an unstretched mask and param4 = 5 gives an inverted one.
TEST(TransitionTiming, SettingsComeFromThePageBeingLeft) {
  Page page;
  page.transitionEffect = 1;
  page.transitionDuration = 700;
  page.transitionParam1 = 3;
  page.transitionParam2 = 2;
  page.transitionParam3 = 0;
  page.transitionParam4 = 5;
  // Six bytes, exactly the 3 × 2 mask, so usable() holds.
  page.transitionData.data = {1, 2, 3, 4, 5, 6};
  const TransitionSettings s = TransitionSettingsOf(page);
  EXPECT_EQ(s.effect, 1);
  EXPECT_EQ(s.duration, 700);
  EXPECT_EQ(s.mask.width, 3);
  EXPECT_EQ(s.mask.height, 2);
  EXPECT_FALSE(s.mask.stretched);
  EXPECT_TRUE(s.mask.inverted);
  EXPECT_TRUE(s.mask.usable());
  // Pointer equality: the settings refer to the page's own byte storage, so the page has to
  // outlive them.
  EXPECT_EQ(s.mask.bytes.data(), page.transitionData.data.data());
}

// The first tick (s = 0) of 20 steps on 80 × 60: 6 rows (2 × 60 / 20) or 4 columns
// (1 × 80 / 20) of the new page, taken from where the effect takes them.
TEST(StepEffects, FirstStepTakesTheRowsOrColumnsOfItsEffect) {
  struct Case {
    int32_t effect;
    // Rects are left, top, right, bottom with the right and bottom edges exclusive, so {0, 0, 80,
    // 6} is rows 0 to 5.
    Rect changed;
    int32_t dx, dy;  // the frame at (x, y) inside `changed` shows the new page at (x + dx, y + dy)
  } cases[] = {
      {2, {0, 0, 80, 6}, 0, 0},  {3, {0, 54, 80, 60}, 0, 0},   {4, {0, 0, 4, 60}, 0, 0},   {5, {76, 0, 80, 60}, 0, 0},
      {6, {0, 0, 80, 6}, 0, 54}, {7, {0, 54, 80, 60}, 0, -54}, {8, {0, 0, 4, 60}, 76, 0}, {9, {76, 0, 80, 60}, -76, 0},
  };
  for (const Case& c : cases) {
    PageChangeRun run(c.effect, 1000);
    Transition& t = run.start();
    // 49 ms comes before the first 50 ms tick, so nothing is redrawn and the returned Rect is
    // empty.
    EXPECT_EQ(t.advanceTo(49), Rect{}) << c.effect;
    EXPECT_EQ(t.advanceTo(50), c.changed) << c.effect;
    for (int32_t y = 0; y < kH; ++y)
      for (int32_t x = 0; x < kW; ++x) {
        // Outside `changed` the old page still shows. Wipes (2–5) copy new pixels in place. Slides
        // (6–9) shift them; for effect 6, screen row 0 shows new row 54, so the bottom of the new
        // page enters from the top.
        const uint32_t want = c.changed.contains({x, y}) ? run.newAt(x + c.dx, y + c.dy) : run.oldAt(x, y);
        ASSERT_EQ(run.at(x, y), want) << "effect " << c.effect << " at " << x << ", " << y;
      }
  }
}

// Three ticks of 20 steps (s = 2) in bands of 20 rows counted from the bottom.
TEST(StepEffects, BlindsFillEachBandFromItsBottomOrTop) {
  struct Case {
    int32_t effect;
    std::vector<int32_t> newRows;  // screen rows
  } cases[] = {{10, {18, 19, 38, 39, 58, 59}}, {11, {0, 1, 20, 21, 40, 41}}};
  for (const Case& c : cases) {
    PageChangeRun run(c.effect, 1000);
    // Ticks at 50, 100 and 150 ms. Effect 10 then shows the last two rows of each 20-row band;
    // effect 11 shows the first two.
    run.start().advanceTo(150);
    for (int32_t y = 0; y < kH; ++y) {
      const bool isNew = std::find(c.newRows.begin(), c.newRows.end(), y) != c.newRows.end();
      for (int32_t x = 0; x < kW; ++x)
        ASSERT_EQ(run.at(x, y), isNew ? run.newAt(x, y) : run.oldAt(x, y)) << c.effect << " row " << y;
    }
  }
}

TEST(StepEffects, CrossFadeMixesByWholeStepsOfTheWeight) {
  PageChangeRun run(12, 1000);  // 20 steps: the weight grows by 255 / 20 = 12 a step
  run.start().advanceTo(200);  // s = 3: weight 36
  for (auto [x, y] : {std::pair{0, 0}, {30, 17}, {79, 59}}) {
    const uint32_t o = run.oldAt(x, y), n = run.newAt(x, y), f = run.at(x, y);
    // Shifts 0, 8 and 16 check blue, green and red; alpha is not compared. The divisor is 256, not
    // 255, so even equal channels darken slightly: 255 × 255 / 256 = 254.
    for (int shift = 0; shift <= 16; shift += 8)
      EXPECT_EQ(f >> shift & 0xFF, ((o >> shift & 0xFF) * 219 + (n >> shift & 0xFF) * 36) / 256) << x << ", " << y;
  }
}

// Mask bytes 3 × 2, tiled from the bottom-left pixel. Four steps: thresholds 252, 189, ...
TEST(MaskDissolve, TiledMaskShowsTheNewPageWhereItsBytePassesTheThreshold) {
  const std::vector<uint8_t> mask = {0, 100, 200, 50, 150, 250};
  for (const bool inverted : {false, true}) {
    PageChangeRun run(1, 100);
    run.maskBytes = mask;
    // Fields are bytes, width, height, stretched, inverted. Bytes is left empty because start()
    // copies maskBytes over it.
    run.settings.mask = {{}, 3, 2, false, inverted};
    Transition& t = run.start();
    // A mask step redraws the whole frame, not a band.
    EXPECT_EQ(t.advanceTo(50), (Rect{0, 0, kW, kH}));  // k = 3: threshold 189
    for (int32_t y = 0; y < kH; ++y)
      for (int32_t x = 0; x < kW; ++x) {
        // The tiling starts at the bottom-left, so screen row y uses mask row (59 − y) % 2. For
        // example, y = 59, x = 4 reads mask row 0, column 1: byte 100.
        const uint8_t b = mask[size_t((kH - 1 - y) % 2 * 3 + x % 3)];
        // Against threshold 189, only bytes 200 and 250 pass normally. Inverted, bytes below 66
        // pass: 0 and 50.
        const bool isNew = inverted ? b < 255 - 189 : b > 189;
        ASSERT_EQ(run.at(x, y), isNew ? run.newAt(x, y) : run.oldAt(x, y)) << inverted << " " << x << ", " << y;
      }
  }
}

// A 4 × 1 mask stretched over 6 × 3: runs of 10 bytes every 6 bytes, so pixels 1 and 4
// of each row mix the bytes of both pages; the top row's last run would pass the end of
// the frame and is left out.
TEST(MaskDissolve, StretchedMaskCopiesOverlappingByteRuns) {
  // At 4 bytes a pixel, each DIB row is 24 bytes.
  const int32_t w = 6, h = 3;
  TransitionSettings s;
  s.effect = 1;
  s.duration = 100;
  const std::vector<uint8_t> mask = {0, 255, 0, 255};
  s.mask = {mask, 4, 1, true, false};
  const Surface32 oldPage = test::OldPage(w, h), newPage = test::NewPage(w, h);
  auto t = StartTransition(s, oldPage, newPage, test::Draws()).transition;
  ASSERT_TRUE(t);
  t->advanceTo(50);
  // The stretched mask copies byte runs that cross pixel boundaries, so the check compares raw DIB
  // bytes instead of pixels.
  const DibFrame o = DibFromSurface(oldPage), n = DibFromSurface(newPage);
  // One character per byte of a 24-byte row, naming the page it must come from. Row h − 1 of the
  // DIB is the top screen row, so it gets topSources.
  const std::string rowSources = "oooooonnnnnnoooooonnnnnn";
  const std::string topSources = "oooooonnnnnnoooooooooooo";
  for (int32_t r = 0; r < h; ++r) {
    const std::string& sources = r == h - 1 ? topSources : rowSources;
    for (size_t b = 0; b < sources.size(); ++b) {
      const size_t at = size_t(r) * w * 4 + b;
      ASSERT_EQ(t->frame().bytes()[at], (sources[b] == 'n' ? n : o).bytes()[at]) << "row " << r << " byte " << b;
    }
  }
}

// Cases: zero or negative sides, one byte fewer than width × height, and sizes whose area does not
// fit in 32 bits (65536² = 2^32).
TEST(MaskDissolve, UnusableMasksLeaveTheOldPageUntilTheEnd) {
  struct Case {
    int32_t width, height;
    size_t bytes;
  } cases[] = {{0, 4, 16}, {4, 0, 16}, {-3, 4, 16}, {4, 4, 15}, {65536, 65536, 16}, {INT32_MAX, 2, 16}};
  for (const Case& c : cases)
    for (const bool stretched : {false, true}) {
      PageChangeRun run(1, 100);
      run.maskBytes.assign(c.bytes, 255);
      run.settings.mask = {{}, c.width, c.height, stretched, false};
      Transition& t = run.start();
      // Through 100 ms nothing is redrawn. Only the tick at 125 ms ends the transition, with a
      // full-page redraw.
      for (int64_t ms = 25; ms <= 100; ms += 25) EXPECT_EQ(t.advanceTo(ms), Rect{}) << c.width << "x" << c.height;
      EXPECT_EQ(SurfaceFromDib(t.frame()).pixels, run.oldPage.pixels) << c.width << "x" << c.height;
      EXPECT_FALSE(t.done());
      EXPECT_EQ(t.advanceTo(125), (Rect{0, 0, kW, kH}));
      EXPECT_TRUE(t.done());
    }
}

// lastShownMs is the last tick that still animates; endMs is the tick that finishes. After it,
// canSkip turns false and later calls redraw nothing.
TEST(TransitionRun, EndsAfterTheTickPastTheLastStep) {
  struct Case {
    int32_t effect, duration;
    int64_t lastShownMs, endMs;
  } cases[] = {
      {2, 1000, 1000, 1050},  // 20 steps of 50 ms: k runs from 20 to 0
      {12, -5, 5, 6},         // 5 steps of 1 ms
      {13, 100, 250, 275},    // progress 0.1 a tick of 25 ms, past 1 at the 11th
      {17, 100, 250, 275},
  };
  for (const Case& c : cases) {
    PageChangeRun run(c.effect, c.duration);
    Transition& t = run.start();
    t.advanceTo(c.lastShownMs);
    EXPECT_FALSE(t.done()) << c.effect;
    EXPECT_TRUE(t.canSkip());
    EXPECT_EQ(t.advanceTo(c.endMs), (Rect{0, 0, kW, kH})) << c.effect;
    EXPECT_TRUE(t.done()) << c.effect;
    EXPECT_FALSE(t.canSkip());
    EXPECT_EQ(t.advanceTo(c.endMs + 1000), Rect{});
  }
}

// Skipping at 100 of 2000 ms ends the transition at once, and later ticks return an empty Rect.
TEST(TransitionRun, AClickEndsItAtOnce) {
  PageChangeRun run(4, 2000);
  Transition& t = run.start();
  t.advanceTo(100);
  ASSERT_TRUE(t.canSkip());
  t.skip();
  EXPECT_TRUE(t.done());
  EXPECT_EQ(t.advanceTo(1000), Rect{});
}

TEST(TransitionRun, HugeNegativeDurationsStepInSixtyFourBits) {
  for (const int32_t effect : {2, 5, 10, 11, 12}) {
    PageChangeRun run(effect, INT32_MIN);
    Transition& t = run.start();
    t.advanceTo(1000);
    EXPECT_FALSE(t.done());
    // 2^31 steps: a wipe's share of a side is 0 rows, the blinds are one band whose
    // bottom 1000 rows cover the page and whose top lies far above it, and the
    // cross-fade weight stays 0.
    const Surface32 frame = SurfaceFromDib(t.frame());
    const uint32_t o = run.oldAt(40, 30);
    // With weight 0 the cross-fade still divides by 256, so each old channel c becomes c × 255 /
    // 256.
    const uint32_t want = effect == 12 ? 0xFF000000u | (o >> 16 & 0xFF) * 255 / 256 << 16 |
                                             (o >> 8 & 0xFF) * 255 / 256 << 8 | (o & 0xFF) * 255 / 256
                          : effect == 10 ? run.newAt(40, 30)
                                         : o;
    EXPECT_EQ(frame.pixels[30 * kW + 40], want) << effect;
  }
}

// Effects outside 1 to 18 give neither a transition nor the unsupported flag, and neither do pages
// of unequal or zero size.
TEST(TransitionStart, OnlyEffectsOneToEighteenAnimate) {
  const Surface32 a = test::OldPage(8, 8), b = test::NewPage(8, 8), wide = test::NewPage(9, 8);
  for (const int32_t effect : {0, -1, 19, 1000}) {
    TransitionSettings s{effect, 500, {}, 0, {}};
    const TransitionStart start = StartTransition(s, a, b, test::Draws());
    EXPECT_FALSE(start.transition) << effect;
    EXPECT_FALSE(start.unsupported) << effect;
  }
  EXPECT_FALSE(StartTransition({2, 500, {}, 0, {}}, a, wide, test::Draws()).transition);
  EXPECT_FALSE(StartTransition({2, 500, {}, 0, {}}, Surface32{}, Surface32{}, test::Draws()).transition);
}

// What a plug-in library does with its entries, for the hook's sake: it fills the frame
// with a grey as bright as the progress.
class GreyPlugin : public TransitionPlugin {
 public:
  GreyPlugin(const TransitionPluginPictures& p, std::vector<float>& heard) : p_(p), heard_(heard) {}
  // Records each progress value it receives and fills p_.frame. The check at 692 shows the fill
  // appears in the transition's frame.
  void next(float progress) override {
    heard_.push_back(progress);
    // Progress 0.3 × 255 truncates to 76, which is 0x4C.
    const uint32_t v = uint32_t(progress * 255);
    std::fill(p_.frame.pixels.begin(), p_.frame.pixels.end(), 0xFF000000u | v << 16 | v << 8 | v);
  }

 private:
  TransitionPluginPictures p_;
  std::vector<float>& heard_;
};

TEST(PluginTransition, WithoutAHookItIsUnsupportedAndThePageChangesAtOnce) {
  const Surface32 a = test::OldPage(8, 8), b = test::NewPage(8, 8);
  // Effect 18 without a loader: no transition, and the unsupported flag is set, unlike the unknown
  // effects above.
  const TransitionStart start = StartTransition({18, 500, {}, 2, {}}, a, b, test::Draws());
  EXPECT_FALSE(start.transition);
  EXPECT_TRUE(start.unsupported);
}

TEST(PluginTransition, TheHookGetsThePicturesAndEveryTick) {
  PageChangeRun run(18, 100);
  run.settings.pluginType = 7;
  std::vector<float> heard;
  int32_t type = 0;
  bool samePictures = false;
  // Called once from start(). It records the plug-in type and checks that both pages and the frame
  // width reach the plug-in.
  const TransitionPluginLoader loader = [&](const TransitionPluginPictures& p) -> std::unique_ptr<TransitionPlugin> {
    type = p.type;
    samePictures = SurfaceFromDib(p.oldPicture).pixels == run.oldPage.pixels &&
                   SurfaceFromDib(p.newPicture).pixels == run.newPage.pixels && p.frame.width == kW;
    return std::make_unique<GreyPlugin>(p, heard);
  };
  Transition& t = run.start(&loader);
  EXPECT_EQ(type, 7);
  EXPECT_TRUE(samePictures);
  // Ticks at 25, 50 and 75 ms report progress 0.1, 0.2 and 0.3.
  t.advanceTo(75);  // three ticks at once: each one heard
  ASSERT_EQ(heard.size(), 3u);
  EXPECT_FLOAT_EQ(heard[2], 0.3f);
  EXPECT_EQ(run.at(5, 5), 0xFF4C4C4Cu);
}

TEST(PluginTransition, ALibraryThatDoesNotLoadShowsTheOldPageToTheEnd) {
  PageChangeRun run(18, 100);
  // A loader returning null leaves no plug-in. The old page stays and the run ends at 275 ms, the
  // same as the continuous effects in the run test.
  const TransitionPluginLoader loader = [](const TransitionPluginPictures&) { return nullptr; };
  Transition& t = run.start(&loader);
  t.advanceTo(250);
  EXPECT_FALSE(t.done());
  EXPECT_EQ(SurfaceFromDib(t.frame()).pixels, run.oldPage.pixels);
  t.advanceTo(275);
  EXPECT_TRUE(t.done());
}

// Every effect on 128 × 96 at three moments, side by side, and the same frames reached
// tick by tick (a frame must not depend on how the caller's timer catches up).
struct ReferenceCase {
  const char* name;
  int32_t effect;
  int32_t duration;
  bool stretchedMask;
  int64_t times[3];
};

// The gtest printer overload, so a failing case is reported by its name.
void PrintTo(const ReferenceCase& c, std::ostream* out) { *out << c.name; }

class TransitionReference : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(TransitionReference, FramesMatchTheirReference) {
  const ReferenceCase& c = GetParam();
  const int32_t w = 128, h = 96;
  // 15 bytes for a 5 × 3 mask. Multiplying by 37 spreads the indices 0 to 14 across 0 to 255 (0,
  // 37, 74, …).
  std::vector<uint8_t> mask(5 * 3);
  std::iota(mask.begin(), mask.end(), 0);
  for (uint8_t& b : mask) b = uint8_t(b * 37 % 256);
  TransitionSettings s{c.effect, c.duration, {mask, 5, 3, c.stretchedMask, false}, 0, {}};
  const Surface32 oldPage = test::OldPage(w, h), newPage = test::NewPage(w, h);
  // Two identical transitions: one jumps straight to each time, the other is driven through every
  // tick time in between, and their frames must match.
  auto jumping = StartTransition(s, oldPage, newPage, test::Draws()).transition;
  auto stepping = StartTransition(s, oldPage, newPage, test::Draws()).transition;
  ASSERT_TRUE(jumping && stepping);
  std::vector<Surface32> frames;
  int64_t stepped = 0;
  for (const int64_t ms : c.times) {
    jumping->advanceTo(ms);
    // Stepping advances one interval at a time up to ms, continuing from where the previous time
    // stopped.
    for (; stepped <= ms; stepped += jumping->intervalMs()) stepping->advanceTo(stepped);
    // All three times fall before the end, so every frame is mid-transition.
    ASSERT_FALSE(jumping->done()) << ms;
    EXPECT_EQ(jumping->frame(), stepping->frame()) << ms;
    frames.push_back(SurfaceFromDib(jumping->frame()));
  }
  test::ExpectReference(test::SideBySide(frames), std::string("transitions/") + c.name + ".png");
}

// Step effects: 500 ms are 16 steps of 31 ms; continuous: progress 0.1 every 25 ms.
constexpr int64_t kSteps[3] = {31, 248, 465};
// At 0.1 a 25 ms tick, these times give progress 0.2, 0.5 and 0.8.
constexpr int64_t kFlow[3] = {50, 125, 200};
const ReferenceCase kReferenceCases[] = {
    {"01_mask_tiled", 1, 500, false, {62, 248, 465}},
    {"01_mask_stretched", 1, 500, true, {62, 248, 465}},
    {"02_wipe_down", 2, 500, false, {kSteps[0], kSteps[1], kSteps[2]}},
    {"03_wipe_up", 3, 500, false, {kSteps[0], kSteps[1], kSteps[2]}},
    {"04_wipe_right", 4, 500, false, {kSteps[0], kSteps[1], kSteps[2]}},
    {"05_wipe_left", 5, 500, false, {kSteps[0], kSteps[1], kSteps[2]}},
    {"06_slide_down", 6, 500, false, {kSteps[0], kSteps[1], kSteps[2]}},
    {"07_slide_up", 7, 500, false, {kSteps[0], kSteps[1], kSteps[2]}},
    {"08_slide_right", 8, 500, false, {kSteps[0], kSteps[1], kSteps[2]}},
    {"09_slide_left", 9, 500, false, {kSteps[0], kSteps[1], kSteps[2]}},
    {"10_blinds_up", 10, 500, false, {kSteps[0], kSteps[1], kSteps[2]}},
    {"11_blinds_down", 11, 500, false, {kSteps[0], kSteps[1], kSteps[2]}},
    {"12_cross_fade", 12, 500, false, {kSteps[0], kSteps[1], kSteps[2]}},
    {"13_burning_edge", 13, 100, false, {kFlow[0], kFlow[1], kFlow[2]}},
    {"14_scatter_up", 14, 100, false, {kFlow[0], kFlow[1], kFlow[2]}},
    {"15_scatter_down", 15, 100, false, {kFlow[0], kFlow[1], kFlow[2]}},
    {"16_peel", 16, 100, false, {kFlow[0], kFlow[1], kFlow[2]}},
    {"17_curl_in", 17, 100, false, {kFlow[0], kFlow[1], kFlow[2]}},
};

// Test names come from each case's name, the same name used for the reference file.
INSTANTIATE_TEST_SUITE_P(Effects, TransitionReference, ::testing::ValuesIn(kReferenceCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ksx
