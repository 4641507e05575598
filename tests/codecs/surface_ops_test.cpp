/*
 * Checks conversion between three-byte RGB buffers and 32-bit surface pixels, with a spare top
 * byte above red, green and blue. It also checks composing a picture onto a surface through a
 * per-pixel coverage mask and cross-fading two surfaces. Surface builds a Surface32 straight from
 * a pixel vector, so sizes that do not match can be tested as well.
 */
#include "codecs/surface_ops.h"

#include <gtest/gtest.h>

#include "codecs/codec_test_support.h"

namespace ksx {
namespace {

using namespace ksx::testing;

// The pixel count is not checked against w × h; the refused 2 × 2 surface with three pixels
// depends on that.
Surface32 Surface(int w, int h, std::vector<uint32_t> px) {
  Surface32 s;
  s.width = w;
  s.height = h;
  s.pixels = std::move(px);
  return s;
}

TEST(PixelsToSurface, RunsOfEveryLengthConvertWithoutTouchingTheirNeighbours) {
  std::vector<uint8_t> rgb(40 * 3);
  // Multiplying by 7 makes neighbouring bytes differ, so a swapped channel shows up.
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i * 7 + 1);
  for (size_t n = 0; n <= 37; ++n) {
    // Two extra guard words around the run must still hold 0x01020304 after the conversion.
    std::vector<uint32_t> out(n + 2, 0x01020304u);
    // Both pointers start one pixel in, so neither is at the start of its buffer.
    RgbRowToSurface(rgb.data() + 3, out.data() + 1, n);  // from the second pixel
    EXPECT_EQ(out.front(), 0x01020304u) << n;
    EXPECT_EQ(out.back(), 0x01020304u) << n;
    for (size_t i = 0; i < n; ++i) {
      const uint8_t* p = rgb.data() + 3 * (i + 1);
      // Spare byte 0xFF, then red << 16, green << 8 and blue.
      ASSERT_EQ(out[i + 1], 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]) << n << " " << i;
    }
  }
}

TEST(PixelsToSurface, MakesOpaqueXrgbAndBack) {
  const PixelBuffer p = Picture(2, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 250, 251, 252});
  const Surface32 s = PixelsToSurface(p);
  EXPECT_EQ(s.width, 2);
  EXPECT_EQ(s.height, 2);
  EXPECT_EQ(s.pixels, (std::vector<uint32_t>{0xFF010203, 0xFF040506, 0xFF070809, 0xFFFAFBFC}));
  const auto back = SurfaceToPixels(s);
  ASSERT_TRUE(back);
  EXPECT_EQ(Difference(*back, p), "");
  // The spare byte plays no part going back.
  const auto spare = SurfaceToPixels(Surface(1, 1, {0x12ABCDEF}));
  ASSERT_TRUE(spare);
  // The spare byte 0x12 is dropped and the other three bytes come back in order.
  EXPECT_EQ(spare->rgb, (std::vector<uint8_t>{0xAB, 0xCD, 0xEF}));

  EXPECT_TRUE(PixelsToSurface(PixelBuffer{}).pixels.empty());
  EXPECT_FALSE(SurfaceToPixels(Surface32{}));
  EXPECT_FALSE(SurfaceToPixels(Surface(2, 2, {1, 2, 3})));
}

TEST(ComposeWithCoverage, CoverageDecidesEachPixel) {
  // Picture red-ish (200, 100, 0) over background (0, 100, 200) with spare byte 0x55.
  const PixelBuffer pic = Picture(4, 1, {200, 100, 0, 200, 100, 0, 200, 100, 0, 200, 100, 0});
  Surface32 bg = Surface(4, 1, std::vector<uint32_t>(4, 0x550064C8));
  // Coverage 255 takes the picture bytes exactly (the mix would give 200·255/256 = 199), 0 keeps
  // the background, and the spare byte 0x55 survives every pixel.
  ASSERT_TRUE(ComposeWithCoverage(bg, pic, std::vector<uint8_t>{255, 0, 128, 1}));
  // 128: (200·128 + 0·127) / 256 = 100, (100·128 + 100·127) / 256 = 99, (0 + 200·127) / 256 = 99.
  // 1: 200/256 = 0, (100 + 100·254) / 256 = 99, 200·254 / 256 = 198.
  EXPECT_EQ(bg.pixels, (std::vector<uint32_t>{0x55C86400, 0x550064C8, 0x55646363, 0x550063C6}));
}

TEST(ComposeWithCoverage, PlacesAndClipsThePicture) {
  const PixelBuffer pic = Picture(2, 2, {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4});
  const std::vector<uint8_t> full(4, 255);
  Surface32 bg = Surface(3, 3, std::vector<uint32_t>(9, 0));
  // The background's spare byte 0 is kept rather than set to 0xFF.
  ASSERT_TRUE(ComposeWithCoverage(bg, pic, full, 2, -1));
  // Only picture pixel (0, 1) lands inside, at (2, 0).
  EXPECT_EQ(bg.pixels, (std::vector<uint32_t>{0, 0, 0x030303, 0, 0, 0, 0, 0, 0}));
  // Three coverage bytes for a four-pixel picture are refused.
  EXPECT_FALSE(ComposeWithCoverage(bg, pic, std::vector<uint8_t>(3, 255)));
}

TEST(CrossFade, WeightsOverTheCommonSize) {
  const Surface32 p = Surface(2, 2, {0xFF0000FF, 0xFF000000, 0xFF102030, 0xFFFFFFFF});
  const Surface32 q = Surface(3, 1, {0x00FF0000, 0x00FFFFFF, 0x00000000});
  struct Case {
    int weight;
    std::vector<uint32_t> want;  // 2 × 1
  };
  // −5 gives the same bytes as 0 and 300 the same as 255, so the weight is held to 0..255. The
  // spare byte comes out 0xFF at every weight, although q's is 0.
  const Case cases[] = {
      // 255·255/256 = 254: even weight 0 does not give p back exactly.
      {0, {0xFF0000FE, 0xFF000000}},
      {255, {0xFFFE0000, 0xFFFEFEFE}},
      // 255·128/256 = 127 and 255·127/256 = 126: whole parts.
      {128, {0xFF7F007E, 0xFF7F7F7F}},
      {-5, {0xFF0000FE, 0xFF000000}},
      {300, {0xFFFE0000, 0xFFFEFEFE}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.weight);
    // p is 2 × 2 and q is 3 × 1, so only the first two pixels of each first row are mixed.
    const Surface32 out = CrossFade(p, q, c.weight);
    EXPECT_EQ(out.width, 2);
    EXPECT_EQ(out.height, 1);
    EXPECT_EQ(out.pixels, c.want);
  }
}

}  // namespace
}  // namespace ksx
