/*
 * Checks ScaledDisplay, which wraps another display and keeps its scaling hidden from the player:
 * scripts get page-sized client sizes, positions and pointer coordinates while the inner display
 * gets scaled sizes, pixels, positions and outlines. HeadlessDisplay acts as the inner display;
 * presented() and post() inspect its output and inject its input. The tests cover choosing a
 * window that fits the screen, scaling presents and mapping the pointer back, fitting with bars
 * after a resize, full-screen behaviour with and without fit, centred positioning and scaled
 * outlines.
 */
#include "platform/scaled_display.h"

#include <gtest/gtest.h>

#include "numbered_page.h"


#include "platform/headless/headless_display.h"

namespace ksx {
namespace {

using test::At;
using test::NumberedPage;

InputEvent Mouse(InputKind kind, int32_t x, int32_t y) {
  InputEvent e;
  e.kind = kind;
  e.button = MouseButton::Left;
  e.x = x;
  e.y = y;
  return e;
}

TEST(ScaledDisplay, TheWindowIsAMultipleThatFitsTheScreen) {
  struct Case {
    WindowSize screen;
    int32_t factor;
    WindowSize window;
  };
  const Case cases[] = {
      {{1920, 1080}, 2, {640, 480}}, {{1920, 1080}, 3, {960, 720}}, {{800, 600}, 3, {640, 480}},
      {{300, 200}, 2, {320, 240}},  // not even 1x fits: 1x it is
  };
  for (const Case& c : cases) {
    HeadlessDisplay inner(c.screen);
    ScaledDisplay display(inner, {c.factor, false, ScaleFilter::Nearest});
    display.setClientSize({320, 240});
    EXPECT_EQ(inner.clientSize(), c.window) << c.factor << " on " << c.screen.width;
    EXPECT_EQ(display.clientSize(), (WindowSize{320, 240})) << "scripts see page pixels";
  }
}

TEST(ScaledDisplay, PresentsScaledAndMapsThePointerBack) {
  HeadlessDisplay inner({1920, 1080});
  ScaledDisplay display(inner, {2, false, ScaleFilter::Nearest});
  display.setClientSize({4, 3});
  // Drains the resize events caused by setClientSize so that the next event polled is the one
  // posted later.
  while (display.pollEvent()) {
  }  // the window's own news of its size
  Surface32 page = NumberedPage(4, 3);
  display.present(page, {0, 0, 4, 3});
  ASSERT_EQ(inner.presented().width, 8);
  // At 2x, window pixel (7, 5) shows page pixel (3, 2) and (2, 1) shows (1, 0).
  EXPECT_EQ(At(inner.presented(), 7, 5), At(page, 3, 2));
  EXPECT_EQ(At(inner.presented(), 2, 1), At(page, 1, 0));

  page.pixels[5] = 0xFF00FF;  // (1, 1)
  display.present(page, {1, 1, 2, 2});
  // Page index 5 in a row of 4 is (1, 1), which at 2x covers window pixels 2 to 3 both ways.
  EXPECT_EQ(At(inner.presented(), 2, 2), 0xFF00FFu);
  EXPECT_EQ(At(inner.presented(), 3, 3), 0xFF00FFu);

  inner.post(Mouse(InputKind::MouseDown, 7, 5));
  const std::optional<InputEvent> e = display.pollEvent();
  ASSERT_TRUE(e);
  EXPECT_EQ(e->x, 3);
  EXPECT_EQ(e->y, 2);
}

// Maximised, the page is fitted with bars; the player still hears of its own size.
TEST(ScaledDisplay, AResizedWindowFitsThePageBetweenBars) {
  HeadlessDisplay inner({1920, 1080});
  ScaledDisplay display(inner, {2, false, ScaleFilter::Nearest});
  display.setClientSize({320, 240});
  while (display.pollEvent()) {
  }
  InputEvent resized;
  resized.kind = InputKind::Resized;
  resized.x = 1000;
  resized.y = 480;
  inner.post(resized);
  const std::optional<InputEvent> e = display.pollEvent();
  ASSERT_TRUE(e);
  EXPECT_EQ(e->x, 320);
  EXPECT_EQ(e->y, 240);
  // 320x240 in 1000x480 scales by min(3.125, 2) = 2 to 640x480, with (1000 - 640) / 2 = 180
  // columns of bar each side.
  EXPECT_EQ(display.presentation().target(), (Rect{180, 0, 820, 480}));

  Surface32 page{320, 240, std::vector<uint32_t>(320 * 240, 0xFFFFFF)};
  display.present(page, {10, 10, 20, 20});  // the first picture at a new size is whole
  // Though only a 10x10 rectangle was given, the whole new window is drawn, bars included.
  EXPECT_EQ(At(inner.presented(), 179, 100), 0u);
  EXPECT_EQ(At(inner.presented(), 180, 100), 0xFFFFFFu);
  EXPECT_EQ(At(inner.presented(), 820, 100), 0u);

  inner.post(Mouse(InputKind::MouseMove, 179, 0));
  // (179 - 180) / 2 rounds down to -1, just left of the page.
  EXPECT_EQ(display.pollEvent()->x, -1) << "over the bar, off the page";
}

TEST(ScaledDisplay, FittingUsersKeepTheDesktopResolution) {
  HeadlessDisplay inner({1920, 1080});
  ScaledDisplay fit(inner, {2, true, ScaleFilter::Smooth});
  fit.setClientSize({640, 480});
  ASSERT_TRUE(fit.setFullScreenMode({640, 480}));
  EXPECT_EQ(inner.fullScreenMode(), (WindowSize{1920, 1080}));
  EXPECT_EQ(fit.presentation().target(), (Rect{240, 0, 1680, 1080}));

  HeadlessDisplay other({1920, 1080});
  ScaledDisplay scaled(other, {2, false, ScaleFilter::Nearest});
  scaled.setClientSize({640, 480});
  ASSERT_TRUE(scaled.setFullScreenMode({640, 480}));
  EXPECT_EQ(other.fullScreenMode(), (WindowSize{640, 480})) << "the document's mode, shown at 1x";
  EXPECT_EQ(scaled.presentation().target(), (Rect{0, 0, 640, 480}));
  scaled.restoreMode();
  // Restoring the mode returns to the 2x window: 1280x960.
  EXPECT_EQ(other.clientSize(), (WindowSize{1280, 960}));
}

// A window centred as the page keeps its centre at its real size, and says where the
// page-sized one would be.
TEST(ScaledDisplay, PositionsKeepTheWindowsCentre) {
  HeadlessDisplay inner({1920, 1080});
  ScaledDisplay display(inner, {2, false, ScaleFilter::Nearest});
  display.setClientSize({640, 480});
  display.setPosition({640, 300});
  // The page-sized window at (640, 300) has its centre at (960, 540); the 1280x960 window keeps
  // that centre by starting at (320, 60).
  EXPECT_EQ(inner.position(), (Point{320, 60}));
  EXPECT_EQ(display.position(), (Point{640, 300}));
}

TEST(ScaledDisplay, OutlinesGrowWithThePage) {
  HeadlessDisplay inner({1920, 1080});
  ScaledDisplay display(inner, {3, false, ScaleFilter::Nearest});
  display.setClientSize({100, 100});
  display.setOutline(Region(Rect{10, 20, 30, 40}));
  ASSERT_TRUE(inner.outline());
  // Each outline coordinate is multiplied by the factor 3.
  EXPECT_EQ(inner.outline()->bounds(), (Rect{30, 60, 90, 120}));
}

}  // namespace
}  // namespace ksx
