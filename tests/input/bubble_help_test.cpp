/*
 * Checks the help bubble that CBubble shows after the pointer rests on an object. request starts a
 * wait and tick shows the bubble once the due time is reached; track, hide and cancel take it
 * away. LayOutBubble gives the size of the framed picture and the place of its lines. The tests
 * pass times in milliseconds, with half a second of rest before a bubble shows. Every positional
 * check uses kScreen, so anchors given in window coordinates come back as desktop positions.
 */
#include "input/bubble_help.h"

#include <gtest/gtest.h>

#include <string>

#include "render/text_out.h"

namespace ksx {
namespace {

// The window sits at (100, 50) on an 800 by 600 desktop. A bubble position is therefore the anchor
// plus that origin, 20 pixels lower, and kept inside the desktop.
constexpr BubbleScreen kScreen{{100, 50}, 800, 600};

// Each test gets its own font cache and bubble. SetUp sets the size first, so font() returns the
// font the bubble lays out with.
struct Bubble : ::testing::Test {
  FontCache fonts;
  CBubble bubble{fonts};
  void SetUp() override { bubble.setSize(10); }
  const Font& font() { return fonts.get(BubbleFont(bubble.sizeSetting())); }
};

// A request at 1000 is due at 1500. Ticks at 1000, 1250 and 1499 are all still too early.
TEST_F(Bubble, ShowsAfterHalfASecondOfRestTwentyPixelsBelowThePointer) {
  bubble.request({30, 40}, "Help", 1000, kScreen);
  EXPECT_TRUE(bubble.active());
  EXPECT_EQ(bubble.timerDue(), 1500);
  for (int64_t t : {1000, 1250, 1499}) {
    bubble.tick(t, kScreen);
    EXPECT_FALSE(bubble.shown()) << t;
  }
  // Moving from (30, 40) to (35, 35) keeps the request, and the bubble later appears at the new
  // anchor.
  bubble.track({35, 35});  // five pixels each way is still resting; the anchor follows
  bubble.request({35, 35}, "Help", 1300, kScreen);
  EXPECT_EQ(bubble.timerDue(), 1500) << "the same text asks for nothing new";
  // The revision changes whenever what is shown changes, so a painter can compare revisions to
  // know it must redraw.
  const uint64_t before = bubble.revision();
  bubble.tick(1500, kScreen);
  ASSERT_TRUE(bubble.shown());
  EXPECT_NE(bubble.revision(), before);
  // The x is 100 + 35 from the window origin. The y is 50 + 35 from the origin, plus 20 to put the
  // bubble below the pointer.
  EXPECT_EQ(bubble.position(), (Point{100 + 35, 50 + 35 + 20}));
  // Once the bubble is shown, no timer is pending.
  EXPECT_FALSE(bubble.timerDue());
  EXPECT_EQ(bubble.text(), "Help");
}

TEST_F(Bubble, MovingAwayOrPressingTakesItAway) {
  // More than five pixels before the time is up: no bubble, and the wait starts over.
  bubble.request({30, 40}, "Help", 0, kScreen);
  // Six pixels on x is more than the five allowed, so the request is dropped along with its timer.
  bubble.track({36, 40});
  EXPECT_FALSE(bubble.active());
  EXPECT_FALSE(bubble.timerDue());
  // A new request at 300 is due at 800, so the tick at 500 still shows nothing.
  bubble.request({36, 40}, "Help", 300, kScreen);
  bubble.tick(500, kScreen);
  EXPECT_FALSE(bubble.shown());
  bubble.tick(800, kScreen);
  EXPECT_TRUE(bubble.shown());

  // Six pixels down from the shown anchor (36, 40) takes the bubble away.
  bubble.track({36, 46});
  EXPECT_FALSE(bubble.shown()) << "a move away hides a shown bubble";
  EXPECT_FALSE(bubble.active());

  bubble.request({36, 46}, "Help", 1000, kScreen);
  bubble.tick(1500, kScreen);
  ASSERT_TRUE(bubble.shown());
  const uint64_t shownRevision = bubble.revision();
  // hide takes the picture off the screen and changes the revision. It keeps the request, so
  // asking again with the same text does not bring the bubble back.
  bubble.hide();  // a button press
  EXPECT_FALSE(bubble.shown());
  EXPECT_NE(bubble.revision(), shownRevision);
  EXPECT_TRUE(bubble.active()) << "hiding leaves the request: the same text shows nothing new";
  bubble.request({36, 46}, "Help", 1600, kScreen);
  EXPECT_FALSE(bubble.shown());

  // cancel drops the request, so no later tick can show it.
  bubble.cancel();  // a page change
  EXPECT_FALSE(bubble.active());
  bubble.tick(5000, kScreen);
  EXPECT_FALSE(bubble.shown());
}

// A request with a different text, made while another is waiting, shows at once at its own anchor.
// Here (12, 11) becomes (100 + 12, 50 + 11 + 20).
TEST_F(Bubble, AnotherTextShowsAtOnce) {
  bubble.request({10, 10}, "One", 0, kScreen);
  bubble.request({12, 11}, "Two", 100, kScreen);
  EXPECT_TRUE(bubble.shown());
  EXPECT_EQ(bubble.text(), "Two");
  EXPECT_EQ(bubble.position(), (Point{112, 81}));
  EXPECT_FALSE(bubble.timerDue());
}

// The layout splits the text at its first line feed into at most two lines. Its width is the
// widest line plus 6, and its height is the line count times the line height plus 4.
TEST_F(Bubble, LinesAndSize) {
  // The height of "Ag" serves as the line height.
  const int32_t lineHeight = TextExtent(font(), "Ag").height;
  struct Case {
    std::string text;
    int32_t lines;
    std::string first, second;
  } cases[] = {
      {"One line", 1, "One line", ""},
      {"Top\nBottom line", 2, "Top", "Bottom line"},
      {"a\nb\nc", 2, "a", "b\nc"},  // a second line feed stays in the second line
  };
  for (const Case& c : cases) {
    const BubbleLayout layout = LayOutBubble(font(), c.text);
    EXPECT_EQ(layout.lineCount, c.lines) << c.text;
    EXPECT_EQ(layout.lines[0], c.first) << c.text;
    EXPECT_EQ(layout.lines[1], c.second) << c.text;
    const int32_t widest = std::max(TextExtent(font(), c.first).width, TextExtent(font(), c.second).width);
    EXPECT_EQ(layout.width, widest + 6) << c.text;
    EXPECT_EQ(layout.height, c.lines * lineHeight + 4) << c.text;
  }
  // A size setting of -10 gives a 13-pixel font and -8 gives a 10-pixel one, with no face name.
  EXPECT_EQ(BubbleFont(-10).height, 13);
  EXPECT_EQ(BubbleFont(-8).height, 10);
  EXPECT_EQ(BubbleFont(-10).faceName, "");
  // A bubble that was never given a size uses the setting -8.
  CBubble fresh(fonts);
  EXPECT_EQ(fresh.sizeSetting(), -8);
}

TEST_F(Bubble, StaysOnTheDesktop) {
  const BubbleLayout layout = LayOutBubble(font(), "A rather long bubble text");
  // Each expected point is the anchor plus (100, 50 + 20), limited to between 0 and the desktop
  // size minus the layout size minus 1. For example, the anchor (790, 10) would give x 890, which
  // is cut back to 800 - width - 1.
  struct Case {
    Point anchor;
    Point expected;
  } cases[] = {
      {{10, 10}, {110, 80}},
      {{790, 10}, {800 - layout.width - 1, 80}},                       // the right edge
      {{10, 560}, {110, 600 - layout.height - 1}},                      // the bottom
      {{-200, -300}, {0, 0}},                                           // above and left of the desktop
      {{790, 560}, {800 - layout.width - 1, 600 - layout.height - 1}},  // the corner
  };
  for (const Case& c : cases) {
    // cancel clears the previous case. The request for "x" followed by one for the long text
    // switches texts, and that shows the long text at once, without any ticks.
    bubble.cancel();
    bubble.request(c.anchor, "x", 0, kScreen);
    bubble.request(c.anchor, "A rather long bubble text", 0, kScreen);
    ASSERT_TRUE(bubble.shown());
    EXPECT_EQ(bubble.position(), c.expected) << c.anchor.x << "," << c.anchor.y;
  }
}

TEST_F(Bubble, PictureHasTheTooltipLook) {
  // show puts the bubble up directly, with no request and no wait.
  bubble.show({0, 0}, "Hi", kScreen);
  const Surface32& p = bubble.picture();
  const BubbleLayout layout = LayOutBubble(font(), "Hi");
  ASSERT_EQ(p.width, layout.width);
  ASSERT_EQ(p.height, layout.height);
  // Pixels are read row by row from the top-left, as a ColorRef for comparison with the tooltip
  // colours.
  auto at = [&](int32_t x, int32_t y) { return ColorRefOf(p.pixels[size_t(y) * size_t(p.width) + size_t(x)]); };
  // The frame covers the outermost pixels: three corners and the middle of the bottom edge are
  // checked.
  for (Point edge : {Point{0, 0}, Point{p.width - 1, 0}, Point{0, p.height - 1}, Point{p.width / 2, p.height - 1}})
    EXPECT_EQ(at(edge.x, edge.y), kTooltipFrame) << edge.x << "," << edge.y;
  EXPECT_EQ(at(1, 1), kTooltipBackground);
  // The ink is centred both ways inside the frame.
  int32_t left = p.width, right = -1, top = p.height, bottom = -1;
  // Finds the box around every pixel inside the frame that is not background, that is, the drawn
  // text.
  for (int32_t y = 1; y < p.height - 1; ++y)
    for (int32_t x = 1; x < p.width - 1; ++x)
      if (at(x, y) != kTooltipBackground) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  ASSERT_GE(right, left) << "the text is drawn";
  // The space left and right of the ink may differ by at most 2 pixels, and the space above and
  // below by at most 5.
  EXPECT_LE(std::abs((left - 1) - (p.width - 2 - right)), 2);
  EXPECT_LE(std::abs((top - 1) - (p.height - 2 - bottom)), 5);
}

}  // namespace
}  // namespace ksx
