// Text output: TextOut's reference point and DrawText's layout on a real canvas.
#include "render/text_out.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canvas_test_support.h"
#include "render/fonts/font_cache.h"

namespace ksx {
namespace {

using namespace ksx::testing;

// Blank's default fill must be kWhite, since InkBox treats every other colour as ink and expects a
// fresh surface to be empty.
constexpr ColorRef kWhite = 0xFFFFFF, kInk = 0x204080;

class TextOutTest : public ::testing::Test {
 protected:
  // Callers keep the returned reference for the whole test, so the cache must hold each font it
  // hands out.
  const Font& arial(int32_t height = -20) {
    FontRecord r;
    r.height = height;
    return fonts_.get(r);
  }
  FontCache fonts_;
};

// The box of every pixel that is not white; empty when there is none.
Rect InkBox(const Surface32& s) {
  // A default Rect is empty, and uniting it with each pixel grows it to their bounding box.
  Rect box;
  for (int32_t y = 0; y < s.height; ++y)
    for (int32_t x = 0; x < s.width; ++x)
      if (At(s, x, y) != kWhite) box = box.unite({x, y, x + 1, y + 1});
  return box;
}

// Runs drawn with their cell's top-left at the given points.
Surface32 Reference(const Font& font, const std::vector<std::pair<std::string, Point>>& runs, int32_t w = 300,
                    int32_t h = 160) {
  Surface32 s = Blank(w, h);
  Canvas c(s);
  // Drawing each run at its top-left with left-top alignment gives the reference that other calls
  // must match pixel for pixel.
  for (const auto& [text, at] : runs) TextOut(c, font, at, text, kTaLeft | kTaTop, kInk);
  return s;
}

TEST_F(TextOutTest, InkSitsInTheCellInTheTextColour) {
  const Font& f = arial();
  Surface32 s = Blank(100, 60);
  Canvas c(s);
  TextOut(c, f, {10, 10}, "Hxl", kTaLeft | kTaTop, kInk);
  const Rect ink = InkBox(s);
  // The ink's bottom lies at top plus ascent, which is the baseline.
  EXPECT_EQ(ink.bottom, 10 + f.ascent());  // letters stand on the baseline
  EXPECT_GE(ink.top, 10 + f.internalLeading());
  EXPECT_GE(ink.left, 10);
  EXPECT_LE(ink.right, 10 + f.measure("Hxl").width);
  // Only two colours appear, so the text is not anti-aliased.
  for (uint32_t p : s.pixels) ASSERT_TRUE(p == SurfaceColour(kWhite) || p == SurfaceColour(kInk));
}

TEST_F(TextOutTest, AlignmentPlacesTheReferencePoint) {
  const Font& f = arial();
  const int32_t w = f.measure("Mellow").width;
  struct Case {
    uint32_t align;
    int32_t dx, dy;  // from the reference point to the cell's top-left
  };
  // For example, centring moves the cell left by w/2 in integer division. A baseline reference
  // moves it up by the ascent, and a bottom reference moves it up by the full height.
  const Case cases[] = {
      {kTaLeft | kTaTop, 0, 0},
      {kTaCenter | kTaTop, -(w / 2), 0},
      {kTaRight | kTaTop, -w, 0},
      {kTaLeft | kTaBaseline, 0, -f.ascent()},
      {kTaCenter | kTaBottom, -(w / 2), -f.height()},
      {kTaRight | kTaBaseline, -w, -f.ascent()},
  };
  const Point at{150, 80};
  for (const Case& c : cases) {
    Surface32 s = Blank(300, 160);
    Canvas canvas(s);
    TextOut(canvas, f, at, "Mellow", c.align, kInk);
    EXPECT_EQ(s.pixels, Reference(f, {{"Mellow", {at.x + c.dx, at.y + c.dy}}}).pixels) << c.align;
  }
}

TEST_F(TextOutTest, ClipAndWindowOriginApply) {
  const Font& f = arial();
  Surface32 s = Blank(300, 160);
  Canvas c(s);
  // The window origin is subtracted, so 110,60 lands at 10,10.
  c.setWindowOrigin({100, 50});
  TextOut(c, f, {110, 60}, "Window", kTaLeft | kTaTop, kInk);
  EXPECT_EQ(s.pixels, Reference(f, {{"Window", {10, 10}}}).pixels);

  Surface32 clipped = Blank(300, 160);
  Canvas cc(clipped);
  // Narrowing the clip to x<30 leaves a clipped run that still has some ink.
  cc.intersectClip(Rect{0, 0, 30, 160});
  TextOut(cc, f, {10, 10}, "Window", kTaLeft | kTaTop, kInk);
  const Rect ink = InkBox(clipped);
  EXPECT_FALSE(ink.isEmpty());
  EXPECT_LE(ink.right, 30);
}

TEST_F(TextOutTest, SingleLinesAreCentredOrPushedInTheirRectangle) {
  const Font& f = arial();
  const Rect r{20, 10, 220, 110};
  const int32_t w = f.measure("Button").width, h = f.height();
  struct Case {
    uint32_t format;
    Point at;
  };
  const Case cases[] = {
      {kDtSingleLine | kDtVCenter | kDtCenter, {20 + (200 - w) / 2, 10 + (100 - h) / 2}},
      {kDtSingleLine | kDtVCenter, {20, 10 + (100 - h) / 2}},
      {kDtSingleLine | kDtBottom | kDtRight, {220 - w, 110 - h}},
      {kDtSingleLine, {20, 10}},
      {kDtVCenter | kDtCenter, {20 + (200 - w) / 2, 10}},  // vertical placement needs single-line
  };
  for (const Case& c : cases) {
    Surface32 s = Blank(300, 160);
    Canvas canvas(s);
    const Rect box = DrawText(canvas, f, r, "Button", c.format, kInk);
    EXPECT_EQ(s.pixels, Reference(f, {{"Button", c.at}}).pixels) << c.format;
    // DrawText returns the box of the placed run, one line tall and w wide.
    EXPECT_EQ(box, (Rect{c.at.x, c.at.y, c.at.x + w, c.at.y + h})) << c.format;
  }
}

TEST_F(TextOutTest, WordBreaksFallBetweenWords) {
  const Font& f = arial();
  const int32_t h = f.height();
  const int32_t first = f.measure("alpha beta").width, second = f.measure("gamma delta").width;
  const int32_t widest = std::max(first, second);
  // The ASSERT makes sure that three words do not fit, so a break must happen after "beta".
  const int32_t width = widest + 3;  // room for ink past the last advance
  ASSERT_LT(width, f.measure("alpha beta gamma").width);
  const Rect r{10, 10, 10 + width, 150};

  Surface32 s = Blank(300, 160);
  Canvas c(s);
  const Rect box = DrawText(c, f, r, "alpha beta gamma delta", kDtWordBreak, kInk);
  EXPECT_EQ(s.pixels, Reference(f, {{"alpha beta", {10, 10}}, {"gamma delta", {10, 10 + h}}}).pixels);
  // The box is as wide as the widest line and two lines tall.
  EXPECT_EQ(box, (Rect{10, 10, 10 + widest, 10 + 2 * h}));

  // Centred lines each find their own middle.
  Surface32 centred = Blank(300, 160);
  Canvas cc(centred);
  DrawText(cc, f, r, "alpha beta gamma delta", kDtWordBreak | kDtCenter, kInk);
  // Each line is centred with its own width, not the width of the widest line.
  EXPECT_EQ(centred.pixels, Reference(f, {{"alpha beta", {10 + (width - first) / 2, 10}},
                                          {"gamma delta", {10 + (width - second) / 2, 10 + h}}})
                                .pixels);
}

TEST_F(TextOutTest, CalcRectMeasuresLinesWithoutDrawing) {
  const Font& f = arial();
  const int32_t h = f.height();
  auto width = [&](const char* s) { return f.measure(s).width; };
  struct Case {
    std::string text;
    uint32_t format;
    int32_t right;  // the rectangle's width is 40
    int32_t lines;
  };
  // CR, LF and CRLF each end a line, but a final line break adds no line. Empty text has no lines
  // unless the single-line flag is set. A word that is too long overflows instead of being cut.
  // Trailing spaces are not measured. A doubled ampersand prints one, and a single one vanishes
  // unless kDtNoPrefix is set.
  const Case cases[] = {
      {"one\r\ntwo\nthree", 0, width("three"), 3},
      {"one\r\ntwo\nthree", kDtWordBreak, width("three"), 3},
      {"a\r\rb", 0, width("a"), 3},
      {"a\n", 0, width("a"), 1},
      {"\n", 0, 0, 1},
      {"", 0, 0, 0},
      {"", kDtSingleLine, 0, 1},
      // A word longer than the line is not cut; it overflows the rectangle.
      {"tiny enormouslylongword end", kDtWordBreak, width("enormouslylongword"), 3},
      {"tiny enormouslylongword", 0, width("tiny enormouslylongword"), 1},
      {"trailing   ", kDtWordBreak, width("trailing"), 1},
      {"a&&b &c", 0, width("a&b c"), 1},
      {"a&&b &c", kDtNoPrefix, width("a&&b &c"), 1},
  };
  for (const Case& c : cases) {
    Surface32 s = Blank(100, 100);
    Canvas canvas(s);
    const Rect box = DrawText(canvas, f, {5, 5, 45, 95}, c.text, c.format | kDtCalcRect, kInk);
    EXPECT_EQ(box, (Rect{5, 5, 5 + c.right, 5 + c.lines * h})) << c.text;
    // With kDtCalcRect, DrawText only measures the text and leaves the surface blank.
    EXPECT_TRUE(InkBox(s).isEmpty()) << c.text;
  }
}

TEST_F(TextOutTest, TextStaysInItsRectangleUnlessNoClip) {
  const Font& f = arial();
  const Rect r{10, 10, 40, 40};
  for (uint32_t noClip : {0u, uint32_t(kDtNoClip)}) {
    Surface32 s = Blank(300, 100);
    Canvas c(s);
    DrawText(c, f, r, "overflowing", kDtSingleLine | noClip, kInk);
    const Rect ink = InkBox(s);
    ASSERT_FALSE(ink.isEmpty());
    if (noClip)
      EXPECT_GT(ink.right, 40);
    else
      EXPECT_EQ(ink.intersect(r), ink);
    // DrawText clips to its rectangle during the call and then puts back the canvas clip, which
    // was unset here.
    EXPECT_FALSE(c.clip().has_value());  // the canvas clip is restored
  }
}

TEST_F(TextOutTest, PrefixUnderlinesTheNextLetter) {
  const Font& f = arial();
  Surface32 s = Blank(200, 60);
  Canvas c(s);
  DrawText(c, f, {10, 10, 190, 50}, "&File", kDtSingleLine, kInk);
  Surface32 plain = Reference(f, {{"File", {10, 10}}}, 200, 60);
  const int32_t top = 10 + f.underlineTop();
  for (int32_t y = 0; y < s.height; ++y) {
    for (int32_t x = 0; x < s.width; ++x) {
      // The underline covers only the rows from underlineTop for the thickness, across the advance
      // of 'F'. Every other pixel must match "File" drawn without the ampersand.
      const bool underline = y >= top && y < top + f.underlineThickness() && x >= 10 && x < 10 + f.advance('F');
      ASSERT_EQ(At(s, x, y), underline ? kInk : At(plain, x, y)) << x << "," << y;
    }
  }
}

TEST_F(TextOutTest, FontLinesAreDrawnUnderAndThroughTheRun) {
  FontRecord r;
  r.height = -20;
  r.underline = 1;
  r.strikeOut = 1;
  const Font& f = fonts_.get(r);
  Surface32 s = Blank(200, 60);
  Canvas c(s);
  TextOut(c, f, {10, 10}, "lines", kTaLeft | kTaTop, kInk);
  const int32_t w = f.measure("lines").width;
  // The underline and strike-out rows are fully inked across the measured width.
  for (int32_t row : {10 + f.underlineTop(), 10 + f.strikeOutTop()})
    for (int32_t x = 10; x < 10 + w; ++x) ASSERT_EQ(At(s, x, row), kInk) << row << " " << x;
  // Underline and strike-out do not change the measured size, and TextExtent agrees with measure.
  EXPECT_EQ(TextExtent(f, "lines"), f.measure("lines"));
}

}  // namespace
}  // namespace ksx
