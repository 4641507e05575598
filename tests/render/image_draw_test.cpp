/*
 * Checks how DrawImage paints an image object onto an 80 × 60 grey page by reading back single
 * pixels after each draw. The cases cover a turned picture whose mask hides its corners, blending
 * by opacity and a tiled coverage mask, key-colour pixels that let the page show, clipping to the
 * view and its background, and scroll bars beside a view that differs from its picture. Each test
 * builds its object with MakeImage and the transform helpers before drawing.
 */
#include "render/image_draw.h"

#include <gtest/gtest.h>

#include "render/canvas_test_support.h"
#include "render/fonts/font_cache.h"
#include "render/image_scroll_bars.h"
#include "render/image_test_support.h"
#include "render/image_transform.h"

namespace ksx {
namespace {

using testing::At;
using testing::Blank;
using testing::MakeImage;
using testing::Solid;

constexpr ColorRef kPage = Rgb(100, 100, 100);
constexpr ColorRef kRed = Rgb(200, 0, 50);
// Used as the key colour: a picture pixel holding exactly these bytes is left out of the draw.
constexpr ColorRef kKey = Rgb(1, 2, 3);

struct Probe {
  Point at;
  ColorRef want;
};

class ImageDraw : public ::testing::Test {
 protected:
  // A new Canvas and DrawContext are built on each call, so a test that replaces surface draws
  // onto the new buffer.
  void draw(PageObject& o) {
    Canvas canvas(surface);
    DrawContext context{canvas, fonts};
    DrawImage(context, o);
  }
  void expect(std::initializer_list<Probe> probes) {
    for (const Probe& p : probes)
      EXPECT_EQ(At(surface, p.at.x, p.at.y), p.want) << "at " << p.at.x << "," << p.at.y;
  }
  Surface32 surface = Blank(80, 60, kPage);
  FontCache fonts;
};

TEST_F(ImageDraw, ATurnedPictureShowsThePageThroughItsCorners) {
  PageObject o = MakeImage({10, 10, 20, 20}, Solid(10, 10, kRed), true);
  RotateImageTo(o, 45);
  // Turning 10 × 10 by 45° needs a box of about 14.14, rounded to 15 around the same centre.
  ASSERT_EQ(o.rect, (Rect{8, 8, 23, 23}));
  draw(o);
  expect({{{8, 8}, kPage}, {{22, 8}, kPage}, {{8, 22}, kPage}, {{22, 22}, kPage}, {{15, 15}, kRed},
          {{15, 9}, kRed}});
}

TEST_F(ImageDraw, BlendArithmeticThroughAMask) {
  // Alpha is opacity times coverage / 255, each channel truncated: for 1.0 and 51, a = 0.2 gives
  // 100·0.8 + 200·0.2 = 120 red, 80 green and 90 blue; 2.0 and 128 act as 1.0 and 128 / 255, so
  // green is 49.8 truncated to 49; a negative opacity leaves the page.
  const struct {
    double opacity;
    uint8_t coverage;
    ColorRef want;
  } cases[] = {
      {0.5, 255, Rgb(150, 50, 75)},  {0.5, 0, kPage},  {1.0, 51, Rgb(120, 80, 90)},
      {2.0, 128, Rgb(150, 49, 74)},  // the opacity is limited to 1 first
      {-1.0, 255, kPage},
  };
  for (const auto& c : cases) {
    surface = Blank(8, 8, kPage);
    PageObject o = MakeImage({0, 0, 8, 8}, Solid(4, 4, kRed));
    o.option7 = 1;
    o.opacity = c.opacity;
    o.picture3 = BlockOf(Solid(1, 1, Rgb(c.coverage, 0, 0)));  // only the first byte counts
    draw(o);
    EXPECT_EQ(At(surface, 0, 0), c.want) << c.opacity << " " << int(c.coverage);
    EXPECT_EQ(At(surface, 3, 3), c.want) << "the 1 × 1 mask is tiled";
    // The picture is drawn at its own 4 × 4 size, not stretched over the 8 × 8 view, so (4, 4)
    // lies outside it.
    EXPECT_EQ(At(surface, 4, 4), kPage);
  }
}

TEST_F(ImageDraw, ASmallMaskIsTiledAndKeyPixelsKeepThePage) {
  PixelBuffer picture = Solid(4, 2, kRed);
  picture.row(1)[2 * 3 + 0] = 1, picture.row(1)[2 * 3 + 1] = 2, picture.row(1)[2 * 3 + 2] = 3;
  PageObject o = MakeImage({0, 0, 8, 4}, std::move(picture));
  ScrollImageView(o, 1, 1);
  o.option7 = 1;
  o.opacity = 0.5;
  o.style1 = 1;
  o.colourA = kKey;
  PixelBuffer mask = Solid(2, 1, 0);
  mask.row(0)[0] = 255;  // even columns blend, odd ones keep the page
  o.picture3 = BlockOf(std::move(mask));
  draw(o);
  const ColorRef half = Rgb(150, 50, 75);
  // Scrolling by (1, 1) puts picture column 0, and mask column 0, at surface column 1, so columns
  // 1 and 3 blend and 2 and 4 keep the page; (3, 2) is the key pixel, kept as page even where the
  // mask would blend.
  expect({{{1, 1}, half}, {{2, 1}, kPage}, {{3, 1}, half}, {{4, 1}, kPage},
          {{1, 2}, half}, {{3, 2}, kPage} /* key colour */, {{0, 0}, kPage}, {{5, 1}, kPage}});
}

TEST_F(ImageDraw, BlendsMixIntoTheSurfaceOnlyWhereTheClipAllows) {
  // A window origin and a clip of two parts: every surface pixel keeps the page or takes
  // the mix over it, the 3 × 2 mask repeating from the picture's top-left.
  const PixelBuffer picture = testing::Numbered(13, 11);
  PixelBuffer mask = *PixelBuffer::Make(3, 2);
  const uint8_t coverage[6] = {0, 90, 255, 170, 255, 33};
  for (int i = 0; i < 6; ++i) mask.rgb[size_t(i) * 3] = coverage[i];
  const Region clip = Region(Rect{6, 4, 20, 12}).unite(Region(Rect{12, 16, 40, 30}));
  const struct {
    double opacity;
    bool keyed;
  } cases[] = {{1.0, false}, {0.7, true}, {0.5, false}};
  for (const auto& c : cases) {
    surface = Blank(40, 30, kPage);
    Canvas canvas(surface);
    canvas.setWindowOrigin({5, 3});
    canvas.setClip(clip);
    DrawContext context{canvas, fonts};
    PageObject o = MakeImage({8, 6, 21, 17}, picture);
    o.option7 = 1;
    o.opacity = c.opacity;
    o.style1 = c.keyed;
    o.colourA = testing::PixelAt(picture, 4, 4);
    if (c.opacity == 1.0) o.picture3 = BlockOf(mask);
    DrawImage(context, o);
    for (int32_t y = 0; y < surface.height; ++y)
      for (int32_t x = 0; x < surface.width; ++x) {
        // The window origin makes surface pixel (x, y) show logical point (x + 5, y + 3); px and
        // py are the picture pixel under it, the picture starting at (8, 6).
        const Point at{x + 5, y + 3};
        const int32_t px = at.x - 8, py = at.y - 6;
        ColorRef want = kPage;
        if (clip.contains(at) && px >= 0 && px < 13 && py >= 0 && py < 11 &&
            !(c.keyed && px == 4 && py == 4)) {
          // The mask repeats every 3 columns and 2 rows from the picture's top-left: px 4, py 3
          // reads entry 1·3 + 1 = 4, coverage 255.
          const double a = o.picture3 ? coverage[py % 2 * 3 + px % 3] / 255.0 : c.opacity;
          const ColorRef s = testing::PixelAt(picture, px, py);
          want = 0;
          for (int shift = 0; shift <= 16; shift += 8)
            want |= ColorRef(uint8_t((kPage >> shift & 0xFF) * (1.0 - a) + (s >> shift & 0xFF) * a)) << shift;
        }
        ASSERT_EQ(At(surface, x, y), want) << c.opacity << " at " << x << "," << y;
      }
  }
}

TEST_F(ImageDraw, WithoutAMaskKeyPixelsAreLeftOut) {
  const struct {
    int32_t blend;
    ColorRef other;
  } cases[] = {{1, Rgb(125, 75, 87)}, {0, kRed}};
  for (const auto& c : cases) {
    surface = Blank(4, 4, kPage);
    PixelBuffer picture = Solid(2, 1, kRed);
    picture.row(0)[3] = 1, picture.row(0)[4] = 2, picture.row(0)[5] = 3;
    PageObject o = MakeImage({0, 0, 4, 4}, std::move(picture));
    o.option7 = c.blend;
    o.opacity = 0.25;
    o.style1 = 1;
    o.colourA = kKey;
    o.picture3 = PictureBlock{};  // a mask of no size counts as none
    draw(o);
    expect({{{0, 0}, c.other}, {{1, 0}, kPage}});
  }
}

TEST_F(ImageDraw, ClipsToTheViewOverItsBackground) {
  PageObject small = MakeImage({2, 2, 8, 8}, Solid(2, 2, kRed));
  // v7 turns on a view background and v8 holds its colour, which fills the view wherever the
  // scrolled picture does not cover it.
  small.settingsV.v7 = 1;
  small.settingsV.v8 = int32_t(Rgb(0, 255, 0));
  ScrollImageView(small, 1, 1);
  draw(small);
  expect({{{2, 2}, Rgb(0, 255, 0)}, {{3, 3}, kRed}, {{7, 7}, Rgb(0, 255, 0)}, {{8, 8}, kPage}});

  PageObject large = MakeImage({20, 20, 24, 24}, Solid(10, 10, kRed));
  ScrollImageView(large, -2, -2);
  draw(large);
  expect({{{19, 19}, kPage}, {{20, 20}, kRed}, {{23, 23}, kRed}, {{24, 23}, kPage}, {{23, 24}, kPage}});
}

// The strip holds the cells side by side, each kScrollBarSide wide, so column x of a cell is at
// cell · side + x.
ColorRef StripPixel(ScrollBarCell cell, int32_t x, int32_t y) {
  return testing::PixelAt(ScrollBarStrip(), int32_t(cell) * kScrollBarSide + x, y);
}

TEST_F(ImageDraw, AViewThatDiffersFromItsPictureShowsScrollBarsBesideIt) {
  constexpr int32_t s = kScrollBarSide;
  PageObject o = MakeImage({0, 0, 50, 30}, Solid(100, 100, kRed));
  o.settingsV.v2 = 1;
  EXPECT_EQ(ImageBoundingRect(o), (Rect{0, 0, 50 + s, 30 + s}));
  draw(o);
  // Below: left arrow, track cells every s pixels, right arrow.
  for (int32_t y = 0; y < s; ++y) {
    EXPECT_EQ(At(surface, 3, 30 + y), StripPixel(ScrollBarCell::LeftArrow, 3, y));
    EXPECT_EQ(At(surface, 16 + 5, 30 + y), StripPixel(ScrollBarCell::Track, 5, y));
    EXPECT_EQ(At(surface, 32 + 1, 30 + y), StripPixel(ScrollBarCell::Track, 1, y));
    EXPECT_EQ(At(surface, 49, 30 + y), StripPixel(ScrollBarCell::RightArrow, s - 1, y));
  }
  // Right: the bar is 30 long, so each end cap is 15 of the arrows' 16 rows.
  EXPECT_EQ(At(surface, 50 + 8, 0), StripPixel(ScrollBarCell::UpArrow, 8, 0));
  EXPECT_EQ(At(surface, 50 + 8, 15), StripPixel(ScrollBarCell::DownArrow, 8, 0));
  EXPECT_EQ(At(surface, 50 + 8, 14), StripPixel(ScrollBarCell::UpArrow, 8, 14));
  EXPECT_EQ(At(surface, 50 + s, 10), kPage);
  EXPECT_EQ(At(surface, 50 + 2, 30 + 2), kPage);  // the corner stays

  const struct {
    const char* what;
    void (*change)(PageObject&);
  } without[] = {
      {"centred", [](PageObject& v) { v.settingsV.v9 = 1; }},
      {"no scroll-bar flag", [](PageObject& v) { v.settingsV.v2 = 0; }},
      {"transform mode", [](PageObject& v) { v.settingsV.v1 = 1; }},
      {"drawn through a reference", [](PageObject& v) { v.run.drawnByReference = true; }},
  };
  // Each change alone removes both bars; (3, 35) and (55, 5) lie where the bottom and right bars
  // would be drawn.
  for (const auto& w : without) {
    surface = Blank(80, 60, kPage);
    PageObject v = o;
    w.change(v);
    draw(v);
    EXPECT_EQ(At(surface, 3, 35), kPage) << w.what;
    EXPECT_EQ(At(surface, 55, 5), kPage) << w.what;
  }
}

}  // namespace
}  // namespace ksx
