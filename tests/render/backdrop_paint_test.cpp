// The backdrop's look: its colour everywhere, its picture once, tiled or stretched.
#include "render/backdrop_paint.h"

#include <gtest/gtest.h>

#include "render/canvas.h"

namespace ksx {
namespace {

// 3 × 2 pixels, each its own colour.
PixelBuffer Picture() {
  PixelBuffer p = *PixelBuffer::Make(3, 2);
  // Bytes run 40, 50, and so on up to 210 over the 18 bytes, so every pixel differs from the
  // others and from the backdrop colour.
  for (size_t i = 0; i < p.rgb.size(); ++i) p.rgb[i] = uint8_t(40 + i * 10);
  return p;
}

uint32_t PictureAt(const PixelBuffer& p, int32_t x, int32_t y) {
  // Packs the three bytes with alpha 0xFF and the first byte in bits 16 to 23, the form the
  // painted window pixels are compared in.
  const uint8_t* q = p.row(y) + x * 3;
  return 0xFF000000u | uint32_t(q[0]) << 16 | uint32_t(q[1]) << 8 | q[2];
}

TEST(BackdropPaint, ColourThenThePictureInItsMode) {
  DocumentSettings s;
  s.backdropColour = Rgb(10, 20, 30);
  const uint32_t colour = SurfaceColour(s.backdropColour);
  const auto plain = PaintBackdrop(s, 8, 5);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->pixels, std::vector<uint32_t>(40, colour));

  const PixelBuffer picture = Picture();
  s.backdropImage = PictureBlock{};
  s.backdropImage->pixels = picture;
  // Tiling repeats by remainder: (4, 3) reads picture (4 % 3, 3 % 2) = (1, 1). Stretching 3 × 2
  // over 8 × 5 reads (7·3/8, 4·2/5) = (2, 1) at (7, 4), and (1, 0) at (3, 2).
  struct Case {
    int32_t display;
    int32_t x, y;
    uint32_t want;
  } cases[] = {
      {0, 2, 1, PictureAt(picture, 2, 1)}, {0, 3, 0, colour},  {0, 0, 2, colour},  // once at the top-left
      {1, 4, 3, PictureAt(picture, 1, 1)}, {1, 7, 4, PictureAt(picture, 1, 0)},   // tiled to the edges
      {2, 7, 4, PictureAt(picture, 2, 1)}, {2, 0, 0, PictureAt(picture, 0, 0)},   // stretched
      {2, 3, 2, PictureAt(picture, 1, 0)}, {5, 3, 0, colour},                     // others: once
  };
  for (const Case& c : cases) {
    s.backdropDisplay = c.display;
    const auto window = PaintBackdrop(s, 8, 5);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->pixels[size_t(c.y) * 8 + size_t(c.x)], c.want) << c.display << " at " << c.x << "," << c.y;
  }
  // A zero width or a negative height gives no window at all.
  EXPECT_FALSE(PaintBackdrop(s, 0, 5));
  EXPECT_FALSE(PaintBackdrop(s, 5, -1));
}

}  // namespace
}  // namespace ksx
