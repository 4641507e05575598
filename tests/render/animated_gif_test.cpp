#include "render/animated_gif_draw.h"

#include <gtest/gtest.h>

#include <memory>

#include "render/canvas_test_support.h"
#include "codecs/gif_decoder.h"
#include "render/fonts/font_cache.h"
#include "codecs/gif_test_support.h"

namespace ksx {
namespace {

using testing::Art;
using testing::GifBuilder;
using testing::GifImage;

constexpr ColorRef kPage = 0x808080, kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kWhite = 0xFFFFFF,
                   kBlack = 0, kYellow = 0x00FFFF;
const std::map<ColorRef, char> kLegend = {{kPage, '.'}, {kRed, 'R'},   {kGreen, 'G'},
                                          {kBlue, 'B'}, {kWhite, 'W'}, {kBlack, 'k'}, {kYellow, 'Y'}};

class AnimatedGifTest : public ::testing::Test {
 protected:
  // The page is 6 × 3 of grey; the object's top-left is (1, 1).
  std::string paint(PageObject& o) {
    surface_ = testing::Blank(6, 3, kPage);
    Canvas canvas(surface_);
    DrawContext context{canvas, fonts_};
    DrawAnimatedGif(context, o);
    return Art(surface_, kLegend);
  }

  static PageObject Animated(const std::vector<uint8_t>& data) {
    PageObject o;
    o.kind = ObjectKind::AnimatedGif;
    o.rect = {1, 1, 5, 3};
    auto gif = DecodeGifData(data);
    EXPECT_TRUE(gif);
    if (gif) o.run.animation = std::make_shared<const GifAnimation>(std::move(*gif));
    return o;
  }

  static FontCache fonts_;
  Surface32 surface_;
};

FontCache AnimatedGifTest::fonts_;

TEST_F(AnimatedGifTest, KeyingByOwnTransparencyOrColourA) {
  // Frame 0 declares index 1 (green) transparent; frame 1 declares nothing; frame 2
  // declares index 6, past its 4-entry table, so that index reads black.
  const GifImage rgby{.width = 4, .height = 1, .indexes = {0, 1, 2, 3}};
  PageObject o = Animated(GifBuilder(4, 1, {kRed, kGreen, kBlue, kYellow})
                              .control(0, 1)
                              .image(rgby)
                              .image(rgby)
                              .control(0, 6)
                              .image({.width = 4, .height = 1, .indexes = {0, 6, 2, 3}, .minCodeSize = 3})
                              .bytes());
  struct Case {
    int32_t frame, option2, style1;
    ColorRef colourA;
    const char* row;  // row 1 of the page
  } const cases[] = {
      {0, 1, 0, kRed, ".R.BY."},   // own transparency shows the page through
      {0, 1, 1, kRed, ".R.BY."},   // ... whatever the colour-key flag says
      {0, 0, 0, kRed, ".RGBY."},   // both clear: copied whole, green in its table colour
      {0, 0, 1, kBlue, ".R..Y."},  // transparent pixels go out with colour A
      {0, 0, 1, kRed, "...BY."},   // the same picture in another variant
      {1, 1, 0, kRed, ".RGBY."},   // no transparency declared: copied whole
      {1, 0, 1, kYellow, ".RGB.."},
      {2, 1, 0, kRed, ".R.BY."},   // the key is the missing entry's black
      {2, 0, 1, kBlue, ".Rk.Y."},  // the replacement is skipped: only colour A goes out
  };
  for (const Case& c : cases) {
    o.param2 = c.frame;
    o.option2 = c.option2;
    o.style1 = c.style1;
    o.colourA = c.colourA;
    EXPECT_EQ(paint(o), std::string("......\n") + c.row + "\n......")
        << "frame " << c.frame << " option2 " << c.option2 << " style1 " << c.style1;
  }
}

TEST_F(AnimatedGifTest, DisposalOfTheFrameDrawnLast) {
  // Frame 0: a red 2 × 2 block; frame 1: green at (2, 0); frame 2: blue at (3, 1);
  // frame 3: red and green at (2, 1) declaring green transparent. The background
  // colour is white.
  auto build = [](int d1, int d2) {
    return GifBuilder(4, 2, {kRed, kGreen, kBlue, kWhite}, 3)
        .image({.width = 2, .height = 2, .indexes = {0, 0, 0, 0}})
        .control(0, {}, d1)
        .image({.left = 2, .width = 1, .height = 1, .indexes = {1}})
        .control(0, {}, d2)
        .image({.left = 3, .top = 1, .width = 1, .height = 1, .indexes = {2}})
        .control(0, 1)
        .image({.left = 2, .top = 1, .width = 2, .height = 1, .indexes = {0, 1}})
        .bytes();
  };
  struct Case {
    int d1, d2;
    int32_t frame, style1;
    const char* art;
  } const cases[] = {
      {0, 0, 2, 0, "......\n......\n....B."},  // frames are not accumulated
      {2, 0, 2, 0, "......\n.W....\n....B."},  // background at the object's top-left, frame 2's size
      {2, 0, 2, 1, "......\n......\n....B."},  // no fill while keying
      {3, 0, 2, 0, "......\n.RR...\n.RR.B."},  // frame 0 first
      {0, 3, 3, 0, "......\n...G..\n...RG."},  // frame 1 first
      {0, 0, 7, 0, "......\n.RR...\n.RR..."},  // past the end: frame 0 again
  };
  for (const Case& c : cases) {
    PageObject o = Animated(build(c.d1, c.d2));
    o.param2 = c.frame;
    o.style1 = c.style1;
    o.colourA = kYellow;
    EXPECT_EQ(paint(o), c.art) << "disposals " << c.d1 << ' ' << c.d2 << " frame " << c.frame;
    EXPECT_EQ(o.param2, c.frame == 7 ? 0 : c.frame);
  }
}

TEST_F(AnimatedGifTest, RestoredFrameIsKeyedWithTheCurrentFramesKey) {
  // Frame 1 restores to previous; frame 2's own transparent colour (red) keys frame 0
  // as well, so frame 0's red pixels stay out while its blue one shows.
  PageObject o = Animated(GifBuilder(3, 1, {kRed, kGreen, kBlue})
                              .image({.width = 2, .height = 1, .indexes = {0, 2}})
                              .control(0, {}, 3)
                              .image({.width = 1, .height = 1, .indexes = {1}})
                              .control(0, 0)
                              .image({.left = 2, .width = 1, .height = 1, .indexes = {1}})
                              .bytes());
  o.param2 = 2;
  o.option2 = 1;
  EXPECT_EQ(paint(o), "......\n..BG..\n......");
}

TEST_F(AnimatedGifTest, NothingWithoutFrames) {
  PageObject none;
  none.kind = ObjectKind::AnimatedGif;
  none.rect = {1, 1, 5, 3};
  PageObject empty = Animated(GifBuilder(4, 1, {kRed}).bytes());
  for (PageObject* o : {&none, &empty}) {
    EXPECT_EQ(paint(*o), "......\n......\n......");
    const FrameStep step = AdvanceAnimation(*o);
    EXPECT_TRUE(step.stopped);
    EXPECT_FALSE(step.hide || step.runScript);
    EXPECT_EQ(StartInterval(*o), 0);
  }
}

TEST(AnimatedGifStepping, FramesAdvanceWrapOrStop) {
  const GifImage one{.width = 1, .height = 1, .indexes = {0}};
  const auto threeFrames = DecodeGifData(GifBuilder(1, 1, {kRed}).image(one).control(25).image(one).image(one).bytes());
  const auto singleFrame = DecodeGifData(GifBuilder(1, 1, {kRed}).image(one).bytes());
  ASSERT_TRUE(threeFrames && singleFrame);
  const auto three = std::make_shared<const GifAnimation>(*threeFrames);
  const auto single = std::make_shared<const GifAnimation>(*singleFrame);

  struct Case {
    std::shared_ptr<const GifAnimation> gif;
    int32_t frame, loop, speed, hideAtEnd, scriptAtEnd;
    int32_t nextFrame, interval;
    bool stopped, hide, runScript;
  } const cases[] = {
      {three, 0, 0, 100, 1, 1, 1, 250, false, false, false},
      {three, 1, 0, 100, 0, 0, 2, 100, false, false, false},  // delay 0 counts as 10
      {three, 1, 0, 50, 0, 0, 2, 50, false, false, false},
      {three, 2, 1, 100, 1, 1, 0, 100, false, false, false},  // loop wraps to 0
      {three, 2, 0, 100, 0, 0, 2, 0, true, false, false},     // stops on the last frame
      {three, 2, 0, 100, 1, 0, 2, 0, true, true, false},
      {three, 2, 0, 100, 0, 1, 2, 0, true, false, true},
      {three, 9, 0, 100, 1, 1, 2, 0, true, true, true},
      {three, -5, 0, 100, 0, 0, 0, 100, false, false, false},
      {single, 0, 1, 100, 0, 0, 0, 10, false, false, false},  // a looping still frame
      {single, 0, 0, 100, 1, 0, 0, 0, true, true, false},
  };
  for (const Case& c : cases) {
    PageObject o;
    o.kind = ObjectKind::AnimatedGif;
    o.run.animation = c.gif;
    o.param2 = c.frame;
    o.option1 = c.loop;
    o.option4 = c.speed;
    o.style3 = c.hideAtEnd;
    o.option7 = c.scriptAtEnd;
    const FrameStep step = AdvanceAnimation(o);
    SCOPED_TRACE("frames " + std::to_string(c.gif->frames.size()) + " from " + std::to_string(c.frame));
    EXPECT_EQ(o.param2, c.nextFrame);
    EXPECT_EQ(step.stopped, c.stopped);
    EXPECT_EQ(step.hide, c.hide);
    EXPECT_EQ(step.runScript, c.runScript);
    if (!c.stopped) {
      EXPECT_EQ(step.nextInterval, c.interval);
    }
  }

  PageObject o;
  o.run.animation = three;
  for (const auto& [speed, interval] : {std::pair{100, 100}, {50, 50}, {200, 200}}) {
    o.option4 = speed;
    EXPECT_EQ(StartInterval(o), interval);
  }
  o.run.animation = single;
  o.option4 = 100;
  EXPECT_EQ(StartInterval(o), 0);  // a single frame without a delay starts at 0 ms
}

}  // namespace
}  // namespace ksx
