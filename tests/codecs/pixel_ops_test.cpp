/*
 * Checks the three-byte-per-pixel routines for cropping, opacity blending (plain and colour-keyed)
 * and bilinear resampling. Numbered and Grey build pictures whose bytes can be traced back to a
 * position or a value, and At reads one pixel back. Most cases copy a base buffer, run one
 * operation and compare the result with an expectation written by hand. Difference returns an
 * empty string when two buffers match.
 */
#include "codecs/pixel_ops.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "codecs/codec_test_support.h"
#include "render/image_test_support.h"

namespace ksx {
namespace {

using namespace ksx::testing;

// Pixel (x, y) of a w × h picture is (x, y, 10x + y), so every pixel says where it came from.
PixelBuffer Numbered(int w, int h) {
  PixelBuffer p = *PixelBuffer::Make(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // A pixel is three bytes with red first. row(y) points at the start of row y, so x × 3
      // reaches pixel x.
      uint8_t* px = p.row(y) + x * 3;
      px[0] = uint8_t(x);
      px[1] = uint8_t(y);
      // In the largest picture used here (12 × 12) the top value is 10·11 + 11 = 121, so the byte
      // never wraps.
      px[2] = uint8_t(10 * x + y);
    }
  return p;
}

using testing::Filled;

std::vector<uint8_t> At(const PixelBuffer& p, int x, int y) {
  const uint8_t* px = p.row(y) + x * 3;
  return {px[0], px[1], px[2]};
}

TEST(CropPixels, CutsTheRangeOrRefusesIt) {
  const PixelBuffer src = Numbered(4, 3);
  // The rectangle is left, top, right, bottom, with right and bottom exclusive: 3 − 1 gives a 2 ×
  // 2 cut, and cut pixel (1, 0) is source pixel (2, 1).
  const auto cut = CropPixels(src, 1, 1, 3, 3);
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->width, 2);
  EXPECT_EQ(cut->height, 2);
  EXPECT_EQ(At(*cut, 0, 0), At(src, 1, 1));
  EXPECT_EQ(At(*cut, 1, 1), At(src, 2, 2));
  EXPECT_EQ(At(*cut, 1, 0), At(src, 2, 1));

  // Edges equal to the picture's own width and height are accepted and give back every byte.
  const auto whole = CropPixels(src, 0, 0, 4, 3);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->rgb, src.rgb);

  struct Refused {
    const char* name;
    int l, t, r, b;
  };
  // Each case has a zero or negative extent, or an edge outside 0..4 across or 0..3 down.
  const Refused refused[] = {
      {"empty width", 2, 0, 2, 3}, {"empty height", 0, 1, 4, 1},  {"reversed", 3, 0, 1, 3},
      {"left of the picture", -1, 0, 2, 2}, {"past the right", 2, 0, 5, 2},
      {"above", 0, -1, 2, 2},  {"past the bottom", 0, 2, 2, 4},  {"wider than the picture", 0, 0, 5, 3},
  };
  for (const Refused& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(CropPixels(src, c.l, c.t, c.r, c.b));
  }
  // An empty buffer refuses even a 1 × 1 rectangle.
  EXPECT_FALSE(CropPixels(PixelBuffer{}, 0, 0, 1, 1));
}

TEST(BlendPixels, OpacityClippingAndWholeParts) {
  const PixelBuffer base = Filled(4, 4, 100, 100, 100);
  const PixelBuffer flat = Filled(2, 2, 200, 50, 0);
  const PixelBuffer numbered = Numbered(12, 12);
  struct Change {
    int x, y;
    std::vector<uint8_t> rgb;
  };
  struct Case {
    const char* name;
    const PixelBuffer* source;
    int x, y;
    double opacity;
    std::vector<Change> changes;  // every other target pixel stays as it was
  };
  // quarter is the base 100 mixed with flat at 0.25: 75 + 50 = 125 for red and 75 + 0 = 75 for
  // blue.
  const std::vector<uint8_t> copied = {200, 50, 0}, quarter = {125, 87, 75};
  const Case cases[] = {
      {"opacity 1.5 copies", &flat, 1, 1, 1.5, {{1, 1, copied}, {2, 1, copied}, {1, 2, copied}, {2, 2, copied}}},
      {"opacity -1 leaves the target", &flat, 1, 1, -1.0, {}},
      {"not-a-number leaves the target", &flat, 1, 1, std::nan(""), {}},
      // 100 × 0.75 + 50 × 0.25 = 87.5: the whole part, not rounded.
      {"opacity 0.25", &flat, 0, 0, 0.25, {{0, 0, quarter}, {1, 0, quarter}, {0, 1, quarter}, {1, 1, quarter}}},
      {"at (-10, -10) only the inside part", &numbered, -10, -10, 1.0,
       {{0, 0, {10, 10, 110}}, {1, 0, {11, 10, 120}}, {0, 1, {10, 11, 111}}, {1, 1, {11, 11, 121}}}},
      {"clipped at the bottom right", &numbered, 3, 3, 1.0, {{3, 3, {0, 0, 0}}}},
      {"entirely outside", &flat, 4, 0, 1.0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PixelBuffer target = base;
    // The result is 1 even when no pixel changes (opacity at or below 0, NaN, or a source wholly
    // outside); 0 appears only in the next test.
    EXPECT_EQ(BlendPixels(target, *c.source, c.x, c.y, c.opacity), 1);
    PixelBuffer want = base;
    for (const Change& ch : c.changes) std::copy(ch.rgb.begin(), ch.rgb.end(), want.row(ch.y) + ch.x * 3);
    EXPECT_EQ(Difference(target, want), "");
  }
}

TEST(BlendPixels, NothingIsDoneWithoutTwoDistinctBuffers) {
  PixelBuffer target = Filled(2, 2, 1, 2, 3);
  const PixelBuffer before = target;
  // Target and source are the same object here.
  EXPECT_EQ(BlendPixels(target, target, 0, 0, 0.5), 0);
  EXPECT_EQ(BlendPixels(target, PixelBuffer{}, 0, 0, 0.5), 0);
  PixelBuffer empty;
  EXPECT_EQ(BlendPixels(empty, before, 0, 0, 0.5), 0);
  EXPECT_EQ(BlendPixelsKeyed(target, target, 0, 0, 0.5, 0), 0);
  EXPECT_EQ(target.rgb, before.rgb);
}

TEST(BlendPixelsKeyed, LeavesOutKeyPixelsAndBlendsTheRest) {
  // Key colour (10, 20, 30) as COLORREF 0x00BBGGRR; (30, 20, 10) has the bytes the other
  // way round and (10, 20, 31) differs in blue only: both are blended.
  const uint32_t key = 0x001E140A;
  PixelBuffer src = *PixelBuffer::Make(4, 1);
  src.rgb = {10, 20, 30, 200, 50, 0, 30, 20, 10, 10, 20, 31};
  const PixelBuffer base = Filled(4, 1, 100, 100, 100);
  struct Case {
    double opacity;
    std::vector<uint8_t> want;
  };
  // At 0.25 the byte-swapped pixel (30, 20, 10) gives 75 + 7.5 = 82.5 → 82, 75 + 5 = 80 and 75 +
  // 2.5 = 77.5 → 77. The key pixel keeps the base at every opacity.
  const Case cases[] = {
      {1.0, {100, 100, 100, 200, 50, 0, 30, 20, 10, 10, 20, 31}},
      {0.25, {100, 100, 100, 125, 87, 75, 82, 80, 77, 77, 80, 82}},
      {0.0, {100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.opacity);
    PixelBuffer target = base;
    EXPECT_EQ(BlendPixelsKeyed(target, src, 0, 0, c.opacity, key), 1);
    EXPECT_EQ(target.rgb, c.want);
  }
}

struct ResampleCase {
  const char* name;
  int sw, sh;
  std::vector<uint8_t> src;  // one grey value per pixel
  int tw, th;
  std::vector<uint8_t> want;
};

PixelBuffer Grey(int w, int h, const std::vector<uint8_t>& values) {
  PixelBuffer p = *PixelBuffer::Make(w, h);
  for (size_t i = 0; i < values.size(); ++i) p.rgb[i * 3] = p.rgb[i * 3 + 1] = p.rgb[i * 3 + 2] = values[i];
  return p;
}

TEST(ResamplePixels, BilinearCases) {
  // Narrowing 3 → 2 samples the source at 0 and 1.5, which gives 0 and (100 + 200) / 2 = 150.
  // Widening 0 and 255 gives 127.5 at the midpoint, truncated to 127.
  const ResampleCase cases[] = {
      {"1x1 to 3x3 copies the pixel", 1, 1, {77}, 3, 3, std::vector<uint8_t>(9, 77)},
      // f = 0, 0.5, 1, 1.5 → limited to the last column.
      {"widen", 2, 1, {0, 200}, 4, 1, {0, 100, 200, 200}},
      {"heighten", 1, 2, {0, 200}, 1, 4, {0, 100, 200, 200}},
      {"whole part, not rounded", 2, 1, {0, 255}, 4, 1, {0, 127, 255, 255}},
      {"narrow", 3, 1, {0, 100, 200}, 2, 1, {0, 150}},
      // Centre: rows give 60 and 150 at f = 2/3; 1/3 × 60 + 2/3 × 150 = 120 exactly.
      {"both directions", 2, 2, {0, 90, 90, 180}, 3, 3, {0, 60, 90, 60, 120, 150, 90, 150, 180}},
  };
  for (const ResampleCase& c : cases) {
    SCOPED_TRACE(c.name);
    PixelBuffer target = *PixelBuffer::Make(c.tw, c.th);
    ASSERT_TRUE(ResamplePixels(Grey(c.sw, c.sh, c.src), target));
    EXPECT_EQ(Difference(target, Grey(c.tw, c.th, c.want)), "");
  }
}

// A weighted mix of equal values must come back exactly equal, so these sizes (larger, smaller,
// the same, and one row) check that no unit is lost to truncation.
TEST(ResamplePixels, FlatPicturesStayFlatAtAnySize) {
  const PixelBuffer src = Filled(7, 5, 200, 100, 3);
  for (const auto& size : {std::pair{23, 17}, std::pair{3, 2}, std::pair{7, 5}, std::pair{100, 1}}) {
    SCOPED_TRACE(size.first);
    PixelBuffer target = *PixelBuffer::Make(size.first, size.second);
    ASSERT_TRUE(ResamplePixels(src, target));
    EXPECT_EQ(Difference(target, Filled(size.first, size.second, 200, 100, 3)), "");
  }
}

TEST(ResamplePixels, RefusesEmptyBuffers) {
  PixelBuffer target = *PixelBuffer::Make(2, 2);
  PixelBuffer empty;
  // Either buffer being empty makes the call return false.
  EXPECT_FALSE(ResamplePixels(PixelBuffer{}, target));
  EXPECT_FALSE(ResamplePixels(Filled(2, 2, 1, 1, 1), empty));
}

}  // namespace
}  // namespace ksx
