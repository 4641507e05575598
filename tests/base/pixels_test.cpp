/*
 * Checks 64-bit size arithmetic for pixel blocks, three-byte-per-pixel buffers, and saturating
 * numeric conversion.
 */
#include "base/pixels.h"

#include <gtest/gtest.h>

#include "base/numbers.h"

namespace ksx {
namespace {

TEST(Pixels, BlockSizesAreCheckedIn64Bits) {
  struct Case {
    int64_t w, h;
    int bpp;
    std::optional<uint64_t> bytes;
  };
  // 5000 by 5001 by 3 is 75,015,000 bytes and is refused where 75,000,000 passes. 0x55555556 times
  // 3 would wrap to 2 in 32 bits. Zero or negative sides are refused.
  const Case cases[] = {
      {1, 1, 3, 3},
      {5000, 5000, 3, 75'000'000},
      {5000, 5001, 3, std::nullopt},
      {0x10000, 0x10000, 3, std::nullopt},   // wraps to 0 in 32 bits
      {0x55555556, 3, 1, std::nullopt},
      {0, 10, 3, std::nullopt},
      {-1, -1, 3, std::nullopt},
      {INT32_MAX, INT32_MAX, 4, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(PixelBlockBytes(c.w, c.h, c.bpp), c.bytes) << c.w << "x" << c.h;
}

TEST(Pixels, MakeZeroesAndRefuses) {
  auto p = PixelBuffer::Make(3, 2);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->rgb.size(), 18u);
  // Three pixels of three bytes give a row stride of 9, and 3 by 2 pixels give 18 bytes.
  EXPECT_EQ(p->row(1) - p->row(0), 9);
  EXPECT_FALSE(PixelBuffer::Make(100000, 100000));
}

TEST(Numbers, SaturatingConversion) {
  EXPECT_EQ(SaturateTo<int32_t>(1e300), INT32_MAX);
  EXPECT_EQ(SaturateTo<int32_t>(-1e300), INT32_MIN);
  EXPECT_EQ(SaturateTo<int32_t>(std::nan("")), 0);
  EXPECT_EQ(SaturateTo<int32_t>(-2.7), -2);
  EXPECT_EQ(SaturateTo<int32_t>(int64_t(1) << 40), INT32_MAX);
}

}  // namespace
}  // namespace ksx
