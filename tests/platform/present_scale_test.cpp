/*
 * Checks Presentation, the mapping between page pixels and window pixels, at integer multiples and
 * when fitted with bars, and PresentScaled, which draws page pixels into the window through it.
 * Window fills a window with a marker colour, so any pixel PresentScaled leaves untouched shows
 * up. The tests cover where the page is placed, how pointer positions map back and round, that
 * nearest scaling agrees with that mapping, that a partial redraw equals a full one, smooth
 * blending, and the largest factor that fits an area.
 */
#include "platform/present_scale.h"

#include <gtest/gtest.h>

#include "numbered_page.h"


namespace ksx {
namespace {

using test::At;
using test::NumberedPage;

Surface32 Window(const Presentation& p) {
  return {p.windowWidth(), p.windowHeight(), std::vector<uint32_t>(size_t(p.windowWidth()) * size_t(p.windowHeight()), 0xABCDEFu)};
}

TEST(PresentScale, PlacesThePage) {
  struct Case {
    const char* what;
    Presentation p;
    Rect target;
    int32_t windowW, windowH;
  };
  const Case cases[] = {
      {"2x", Presentation::Multiple(640, 480, 2), {0, 0, 1280, 960}, 1280, 960},
      {"fit 1080p", Presentation::Fit(640, 480, 1920, 1080), {240, 0, 1680, 1080}, 1920, 1080},
      {"fit tall", Presentation::Fit(640, 480, 800, 1000), {0, 200, 800, 800}, 800, 1000},
      {"fit tiny", Presentation::Fit(640, 480, 1, 1), {0, 0, 1, 1}, 1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.p.target(), c.target) << c.what;
    EXPECT_EQ(c.p.windowWidth(), c.windowW) << c.what;
    EXPECT_EQ(c.p.windowHeight(), c.windowH) << c.what;
  }
}

TEST(PresentScale, PointerPositionsMapBackToPagePixels) {
  const Presentation two = Presentation::Multiple(640, 480, 2);
  const Presentation fit = Presentation::Fit(640, 480, 1920, 1080);
  struct Case {
    const Presentation& p;
    Point window, page;
  };
  const Case cases[] = {
      {two, {0, 0}, {0, 0}},          {two, {1, 1}, {0, 0}},          {two, {2, 3}, {1, 1}},
      {two, {1279, 959}, {639, 479}}, {fit, {240, 0}, {0, 0}},        {fit, {1679, 1079}, {639, 479}},
      {fit, {239, 0}, {-1, 0}},       {fit, {1680, 540}, {640, 240}}, {fit, {0, 0}, {-107, 0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.p.toPage(c.window), c.page) << c.window.x << "," << c.window.y;
}

// What a window pixel shows is the page pixel a click there reaches, at any scale.
TEST(PresentScale, NearestShowsThePixelAPointerThereHits) {
  const Surface32 page = NumberedPage(7, 5);
  for (const Presentation& p : {Presentation::Multiple(7, 5, 3), Presentation::Fit(7, 5, 23, 17),
                                Presentation::Fit(7, 5, 40, 9), Presentation::Fit(7, 5, 5, 4)}) {
    Surface32 window = Window(p);
    PresentScaled(page, {0, 0, 7, 5}, p, ScaleFilter::Nearest, window);
    for (int32_t y = 0; y < window.height; ++y) {
      for (int32_t x = 0; x < window.width; ++x) {
        const Point at = p.toPage({x, y});
        const bool onPage = p.target().contains({x, y});
        // Bar pixels must be written as 0, replacing the marker fill, and each page pixel must be
        // the one toPage picks for that window pixel.
        ASSERT_EQ(At(window, x, y), onPage ? At(page, at.x, at.y) : 0u) << x << "," << y;
      }
    }
  }
}

// A change presented by its rectangle alone leaves the window as a whole redraw would.
TEST(PresentScale, ADirtyRectangleRedrawsAllItReaches) {
  for (ScaleFilter filter : {ScaleFilter::Nearest, ScaleFilter::Smooth}) {
    for (const Presentation& p : {Presentation::Multiple(9, 6, 2), Presentation::Fit(9, 6, 31, 20)}) {
      Surface32 page = NumberedPage(9, 6);
      for (uint32_t& v : page.pixels) v *= 0x010101u;  // room for blends in every channel
      Surface32 partial = Window(p);
      PresentScaled(page, {0, 0, 9, 6}, p, filter, partial);
      // Changes in the middle, along the left edge and in the bottom-right corner; with Smooth a
      // change reaches window pixels beyond its own rectangle.
      for (const Rect& change : {Rect{4, 2, 5, 3}, Rect{0, 0, 1, 6}, Rect{8, 5, 9, 6}}) {
        for (int32_t y = change.top; y < change.bottom; ++y)
          for (int32_t x = change.left; x < change.right; ++x) page.pixels[size_t(y) * 9 + size_t(x)] = 0xFF00FF;
        PresentScaled(page, change, p, filter, partial);
        Surface32 whole = Window(p);
        PresentScaled(page, {0, 0, 9, 6}, p, filter, whole);
        ASSERT_EQ(partial.pixels, whole.pixels) << int(filter) << " " << change.left << "," << change.top;
      }
    }
  }
}

TEST(PresentScale, SmoothBlendsAroundEachPixelCentre) {
  const Surface32 page{2, 1, {0x000000, 0xFFFFFF}};
  const Presentation p = Presentation::Multiple(2, 1, 2);
  Surface32 window = Window(p);
  PresentScaled(page, {0, 0, 2, 1}, p, ScaleFilter::Smooth, window);
  // At 2x the window pixel centres fall at page x 0.25, 0.75, 1.25 and 1.75; inner ones blend the
  // pixels centred at 0.5 and 1.5 by a quarter (0x3F) or three quarters (0xBF), and outer ones
  // keep the edge pixel's value.
  EXPECT_EQ(std::vector<uint32_t>(window.pixels.begin(), window.pixels.begin() + 4),
            (std::vector<uint32_t>{0x000000, 0x3F3F3F, 0xBFBFBF, 0xFFFFFF}));
  EXPECT_EQ(At(window, 1, 1), 0x3F3F3Fu) << "rows of one page row are alike";
}

TEST(PresentScale, DefaultFactorIsTheLargestThatFits) {
  struct Case {
    int32_t pageW, pageH, areaW, areaH, max, factor;
  };
  const Case cases[] = {
      {640, 480, 1920, 1040, 2, 2}, {640, 480, 1280, 720, 2, 1}, {320, 200, 1920, 1080, 2, 2},
      {320, 200, 1920, 1080, 8, 5}, {640, 480, 100, 100, 2, 1},  {0, 0, 1920, 1080, 2, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LargestFittingFactor(c.pageW, c.pageH, c.areaW, c.areaH, c.max), c.factor) << c.pageW << " " << c.areaW;
}

}  // namespace
}  // namespace ksx
