/*
 * Checks the conversion between a PixelBuffer and a bitmap in memory. The bitmap is a 40-byte info
 * header followed by pixel rows padded to four bytes, stored bottom-up when the height is positive
 * and top-down when it is negative. Header and operator+ assemble hand-made inputs. The tests
 * check the written bytes, each depth and row order the reader accepts, the inputs it refuses, a
 * round trip, and agreement with the BMP file reader.
 */
#include "codecs/dib.h"

#include <gtest/gtest.h>

#include <climits>

#include "codecs/codec_test_support.h"
#include "codecs/bmp_decoder.h"

namespace ksx {
namespace {

using namespace ksx::testing;

// Builds only the info header, little-endian: size at 0, width at 4, height at 8, one plane at 12,
// depth at 14 and compression at 16. The other fields stay zero, and callers append any colour
// table and rows.
std::vector<uint8_t> Header(int32_t w, int32_t h, int bits, uint32_t compression = 0) {
  std::vector<uint8_t> d(40, 0);
  auto put = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) d[at + i] = uint8_t(v >> (8 * i));
  };
  put(0, 40);
  put(4, uint32_t(w));
  put(8, uint32_t(h));
  d[12] = 1;
  d[14] = uint8_t(bits);
  put(16, compression);
  return d;
}

// Lets a test write a header followed by its rows as one expression; a is taken by value, so it is
// extended and returned.
std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(PixelsToDib, WritesTheHeaderAndPaddedBottomUpRows) {
  // 3 × 2: rows of 9 bytes padded to 12.
  const PixelBuffer p = Picture(3, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9,  //
                                       10, 11, 12, 13, 14, 15, 16, 17, 18});
  const std::vector<uint8_t> dib = PixelsToDib(p);
  ASSERT_EQ(dib.size(), 40u + 24u);
  EXPECT_EQ(Get32(dib, 0), 40u);
  EXPECT_EQ(Get32(dib, 4), 3u);
  EXPECT_EQ(Get32(dib, 8), 2u);  // positive: bottom-up
  EXPECT_EQ(dib[12] | dib[13] << 8, 1);
  EXPECT_EQ(dib[14] | dib[15] << 8, 24);
  EXPECT_EQ(Get32(dib, 16), 0u);
  EXPECT_EQ(Get32(dib, 20), 24u);
  for (size_t i = 24; i < 40; ++i) EXPECT_EQ(dib[i], 0) << "header byte " << i;
  const std::vector<uint8_t> rows(dib.begin() + 40, dib.end());
  // The bottom row comes first and each pixel's three bytes are reversed: the picture's 10, 11, 12
  // is written as 12, 11, 10, followed by three padding bytes.
  EXPECT_EQ(rows, (std::vector<uint8_t>{12, 11, 10, 15, 14, 13, 18, 17, 16, 0, 0, 0,  //
                                        3, 2, 1, 6, 5, 4, 9, 8, 7, 0, 0, 0}));
  // An empty picture gives no bytes at all, not a bare header.
  EXPECT_TRUE(PixelsToDib(PixelBuffer{}).empty());
}

TEST(DibToPixels, ReadsEachDepthAndRowOrder) {
  struct Case {
    const char* name;
    std::vector<uint8_t> dib;
    std::vector<uint8_t> table;
    std::vector<uint8_t> want;  // 2 × 2, top row first
  };
  // Each table entry takes four bytes, blue first, with an unused fourth byte; only three entries
  // exist, so index 7 falls past the table.
  const std::vector<uint8_t> table = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0};  // red, green, blue
  // Worked 24-bit case: rows of 6 bytes are padded to 8 and the bottom row comes first, so 255, 0,
  // 0 there is blue. In the 4-bit case the high nibble is the left pixel, so 0x21 gives blue then
  // green.
  const Case cases[] = {
      {"24-bit bottom-up", Header(2, 2, 24) + std::vector<uint8_t>{255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0},
       {}, {255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0}},
      {"32-bit top-down, fourth byte ignored", Header(2, -2, 32) + std::vector<uint8_t>{1, 2, 3, 99, 4, 5, 6, 99, 7, 8, 9, 99, 10, 11, 12, 99},
       {}, {3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10}},
      {"8-bit with a table, index past it black", Header(2, 2, 8) + std::vector<uint8_t>{2, 7, 0, 0, 0, 1, 0, 0},
       table, {255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0}},
      {"8-bit without a table", Header(2, 2, 8) + std::vector<uint8_t>{2, 7, 0, 0, 0, 1, 0, 0},
       {}, std::vector<uint8_t>(12, 0)},
      {"4-bit", Header(2, 2, 4) + std::vector<uint8_t>{0x21, 0, 0, 0, 0x10, 0, 0, 0},
       table, {0, 255, 0, 255, 0, 0, 0, 0, 255, 0, 255, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto p = DibToPixels(c.dib, c.table);
    ASSERT_TRUE(p);
    EXPECT_EQ(Difference(*p, Picture(2, 2, c.want)), "");
  }
}

TEST(DibToPixels, RefusesCompressedShortOrOddBitmaps) {
  const std::vector<uint8_t> bits(64, 0);
  // Nonzero compression is refused at either depth, and so is a depth of 2 bits.
  EXPECT_FALSE(DibToPixels(Header(2, 2, 8, 1) + bits));
  EXPECT_FALSE(DibToPixels(Header(2, 2, 32, 3) + bits));
  EXPECT_FALSE(DibToPixels(Header(2, 2, 2) + bits));
  // A zero width, a height of INT_MIN, and 60000 × 60000 pixels are each refused.
  EXPECT_FALSE(DibToPixels(Header(0, 2, 24) + bits));
  EXPECT_FALSE(DibToPixels(Header(2, INT_MIN, 24) + bits));
  EXPECT_FALSE(DibToPixels(Header(60000, 60000, 24) + bits));
  EXPECT_FALSE(DibToPixels(Header(3, 2, 24) + std::vector<uint8_t>(23, 0)));  // 24 bytes needed
  EXPECT_TRUE(DibToPixels(Header(3, 2, 24) + std::vector<uint8_t>(24, 0)));
  // A buffer shorter than the 40-byte header is refused.
  EXPECT_FALSE(DibToPixels(std::vector<uint8_t>(39, 0)));
}

TEST(DibToPixels, RoundTripsPixelsToDibAtOddWidths) {
  // These widths need 1, 2, 3, 1 and 1 bytes of row padding; for example 3 × 37 = 111 rounds up to
  // 112.
  for (int w : {1, 2, 3, 5, 37}) {
    SCOPED_TRACE(w);
    PixelBuffer p = *PixelBuffer::Make(w, 3);
    // Values step by 7 and wrap at 256, so a swapped or shifted byte shows as a difference.
    for (size_t i = 0; i < p.rgb.size(); ++i) p.rgb[i] = uint8_t(i * 7 + 1);
    const auto back = DibToPixels(PixelsToDib(p));
    ASSERT_TRUE(back);
    EXPECT_EQ(Difference(*back, p), "");
  }
}

// A BMP file without its 14-byte file header is a bitmap in memory; ImageMagick's 24 and
// 32-bit files have no colour table, so both readers must agree on them.
TEST(DibToPixels, AgreesWithTheFileReaderOnImageMagickFiles) {
  KSX_REQUIRE(test::HaveProgram("convert"), "ImageMagick's convert (package imagemagick)");
  const fs::path dir = ScratchDir();
  for (const char* options : {"-type truecolor -compress none", "-alpha set -define bmp3:alpha=true"}) {
    SCOPED_TRACE(options);
    const fs::path file = dir / "pic.bmp";
    ASSERT_TRUE(Shell(std::string("convert rose: -crop 37x23+3+4 +repage ") + options + " BMP3:" + Quote(file)));
    const std::vector<uint8_t> bytes = ReadBytes(file);
    // Offset 10 holds where the pixels start. 54 is the 14-byte file header plus the 40-byte info
    // header, so no colour table lies between them.
    ASSERT_EQ(Get32(bytes, 10), 54u);
    const auto fromFile = LoadBmpFile(file);
    const auto fromDib = DibToPixels(std::span(bytes).subspan(14));
    ASSERT_TRUE(fromFile && fromDib);
    EXPECT_EQ(Difference(*fromDib, *fromFile), "");
  }
}

}  // namespace
}  // namespace ksx
