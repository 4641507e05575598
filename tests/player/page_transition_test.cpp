// Leaving a page with a transition shows the frames the transition computes from
// pictures of the old and new page, at the virtual times they are due; a click ends it,
// random effects repeat with the seed, and a page without one cuts at once.
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "player_fixture.h"
#include "render/transitions/transition.h"

namespace ksx::test {
namespace {

constexpr int32_t kW = 200, kH = 100;

// Page One leaves with `effect`; both pages are made of shapes whose edges show where
// each row and column of the frame came from.
std::string Project(int32_t effect, int32_t duration, const std::string& extra = "") {
  return R"j({
  "settings": {"pageWidth": 200, "pageHeight": 100},
  "pages": [
    {"name": "One", "transitionEffect": )j" +
         std::to_string(effect) + R"j(, "transitionDuration": )j" + std::to_string(duration) + extra + R"j(,
     "objects": [
      {"kind": "Rectangle", "name": "Top", "rect": [0, 0, 200, 50], "colourA": "#FF0000", "colourB": "#FF0000"},
      {"kind": "Rectangle", "name": "Low", "rect": [0, 50, 200, 100], "colourA": "#0000FF", "colourB": "#0000FF"},
      {"kind": "Rectangle", "name": "Mark", "rect": [20, 10, 60, 80], "colourA": "#00FF00", "colourB": "#00FF00"}
    ]},
    {"name": "Two", "objects": [
      {"kind": "Rectangle", "name": "Left", "rect": [0, 0, 100, 100], "colourA": "#FFFF00", "colourB": "#FFFF00"},
      {"kind": "Rectangle", "name": "Right", "rect": [100, 0, 200, 100], "colourA": "#000000", "colourB": "#000000"},
      {"kind": "Rectangle", "name": "Spot", "rect": [150, 30, 190, 60], "colourA": "#00FFFF", "colourB": "#00FFFF"}
    ]}
  ]
})j";
}

class PageTransitionTest : public PlayerTest {
 protected:
  Surface32 Shown() {
    loop_->paintNow();
    return display_->presented();
  }
  // Starts on page One and returns its picture.
  Surface32 StartOnOne(int32_t effect, int32_t duration, const std::string& extra = "") {
    Package(Project(effect, duration, extra));
    EXPECT_TRUE(StartAndShow());
    return Shown();
  }
};

TEST_F(PageTransitionTest, MidTransitionFramesAreTheTransitionsOwn) {
  // A wipe, a slide, blinds, the cross-fade, the tiled and stretched mask dissolve and
  // a fold, each at a few times between its ticks.
  const std::string mask = R"j(, "transitionParam1": 4, "transitionParam2": 4, "transitionData": {"data": "ABAgMEBQYHCAkKCwwNDg8A=="})j";
  struct Case {
    int32_t effect, duration;
    std::string extra;
  } cases[] = {
      {2, 1000, ""}, {8, 600, ""}, {10, 500, ""}, {12, 1000, ""}, {1, 1000, mask + R"j(, "transitionParam3": 0)j"},
      {1, 1000, mask + R"j(, "transitionParam3": 1, "transitionParam4": 1)j"}, {16, 400, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.effect);
    const Surface32 oldPage = StartOnOne(c.effect, c.duration, c.extra);
    RunText("NextPage()", 2);
    ASSERT_EQ(CurrentPage(), "Two");
    // The script's request is carried out once it returned: the transition starts there.
    const int64_t start = trace_.timeOf("page:name=Two");
    const int64_t times[] = {c.duration / 7 + 3, c.duration / 3 + 1, c.duration * 2 / 3 + 7};
    std::vector<Surface32> frames;
    for (int64_t at : times) {
      RunFor(start + at - clock_->nowMs());
      frames.push_back(Shown());
    }
    RunFor(c.duration);
    const Surface32 newPage = Shown();
    EXPECT_NE(oldPage.pixels, newPage.pixels);

    // The transition itself, from the same two pictures.
    const TransitionSettings settings = TransitionSettingsOf(*window_->document().pages.pages.front());
    std::unique_ptr<Transition> reference = StartTransition(settings, oldPage, newPage, [] { return 0; }).transition;
    ASSERT_TRUE(reference);
    bool sawBetween = false;
    for (size_t i = 0; i < frames.size(); ++i) {
      reference->advanceTo(times[i]);
      EXPECT_EQ(frames[i].pixels, SurfaceFromDib(reference->frame()).pixels) << "at " << times[i];
      sawBetween |= frames[i].pixels != oldPage.pixels && frames[i].pixels != newPage.pixels;
    }
    EXPECT_TRUE(sawBetween);
  }
}

TEST_F(PageTransitionTest, AClickShowsTheNewPageAtOnce) {
  StartOnOne(2, 3000);
  RunText("NextPage()", 2);
  RunFor(500);
  EXPECT_EQ(Pixel(175, 95), 0x0000FFu);  // the wipe has not reached the bottom yet
  ClickAfter(1, 10, 10);
  RunFor(5);
  EXPECT_EQ(Pixel(175, 95), 0x000000u);
  EXPECT_EQ(Pixel(10, 10), 0xFFFF00u);
  EXPECT_FALSE(window_->participants().transitionPlaying());
}

TEST_F(PageTransitionTest, APageWithoutEffectOrWithThePlugInOneChangesAtOnce) {
  for (int32_t effect : {0, 18}) {
    StartOnOne(effect, 1000);
    RunText("NextPage()", 2);
    EXPECT_EQ(CurrentPage(), "Two");
    EXPECT_FALSE(window_->participants().transitionPlaying()) << effect;
    EXPECT_EQ(Pixel(175, 95), 0x000000u) << effect;
    const bool traced = std::find(trace_.lines.begin(), trace_.lines.end(), "unsupported:what=transition 18") !=
                        trace_.lines.end();
    EXPECT_EQ(traced, effect == 18);
  }
}

// A stand-in library: the new page shows once half the transition passed.
class HalfwayPlugin final : public TransitionPlugin {
 public:
  explicit HalfwayPlugin(const TransitionPluginPictures& pictures) : frame_(pictures.frame), new_(pictures.newPicture) {}
  void next(float progress) override {
    if (progress >= 0.5f) frame_ = new_;
  }

 private:
  DibFrame& frame_;
  const DibFrame& new_;
};

TEST_F(PageTransitionTest, APlugInLoaderDrawsThePlugInTransition) {
  StartOnOne(18, 100, R"j(, "transitionParam3": 7, "transitionFile": "<SrcDir>\\fade.dll")j");
  std::vector<std::pair<std::string, int32_t>> loaded;
  window_->transitions().setPluginLoader([&](const TransitionPluginPictures& pictures) {
    loaded.emplace_back(pictures.file, pictures.type);
    return std::make_unique<HalfwayPlugin>(pictures);
  });
  RunText("NextPage()", 1);
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_TRUE(loaded[0].first.ends_with("\\fade.dll") && !loaded[0].first.starts_with("<")) << loaded[0].first;
  EXPECT_EQ(loaded[0].second, 7);
  // Ticks of 25 ms add 0.1 each: the old page until the fifth, the new one after it.
  RunFor(60);
  EXPECT_TRUE(window_->participants().transitionPlaying());
  EXPECT_EQ(Pixel(175, 95), 0x0000FFu);
  RunFor(100);
  EXPECT_TRUE(window_->participants().transitionPlaying());
  EXPECT_EQ(Pixel(175, 95), 0x000000u);
  RunFor(200);
  EXPECT_FALSE(window_->participants().transitionPlaying());
}

TEST_F(PageTransitionTest, AChangeToAMissingPageLeavesNoTransitionBehind) {
  StartOnOne(2, 1000);
  RunText("PageTimer(\"10\",\"Missing\")", 50);
  ASSERT_EQ(CurrentPage(), "One");
  // The page starting again later shows at once, not the picture taken for the change.
  RunText("PageTimer(\"10\",\"THIS_PAGE\")", 50);
  EXPECT_FALSE(window_->participants().transitionPlaying());
  EXPECT_EQ(Pixel(175, 95), 0x0000FFu);
}

TEST_F(PageTransitionTest, RandomEffectsRepeatWithTheSeed) {
  // The burning edge and the scatter draw their choices from the seeded source.
  for (int32_t effect : {13, 14}) {
    std::vector<std::vector<uint32_t>> runs;
    for (uint32_t seed : {7u, 7u, 8u}) {
      Package(Project(effect, 1000));
      ASSERT_TRUE(Start());
      window_->seedRandom(seed);
      window_->InitWindow();
      RunFor(100);
      RunText("NextPage()", 2);
      RunFor(333);
      runs.push_back(Shown().pixels);
    }
    EXPECT_EQ(runs[0], runs[1]) << effect;
    EXPECT_NE(runs[0], runs[2]) << effect;
  }
}

}  // namespace
}  // namespace ksx::test
