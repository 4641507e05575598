/*
 * Tests CDIBSection: its empty and created states, its size ceiling, filling from RGB pixels,
 * blending, and its archive form. Each archive test builds the record with ByteWriter, appends a
 * sentinel, and reads it through Reading; reading the sentinel back shows that read stopped
 * exactly at the record's end. A record starts with a u32 flag (1 means empty), then width and
 * height. Next comes either a plain byte size and the rows, or the marker 0xFFFFFFFF, a plain size
 * and a packed size followed by a zlib stream, where a packed size of 0 means the rows follow
 * uncompressed.
 */
#include "document/dib_section.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/byte_writer.h"
#include "document/blocks_test_support.h"
#include "document/inflate.h"

namespace ksx {
namespace {

using testing::Pattern;
using testing::Reading;

constexpr uint32_t kAfter = 0xCAFEBABE;

// The archive's bytes of a 3 × 2 bitmap: rows bottom-up, blue, green, red, spare.
// Surface pixel (x, y) is 0x00RRGGBB with its value made from x and y.
uint32_t PixelAt(int x, int y) { return 0x01000000u * uint32_t(x + 1) | 0x00102030u * uint32_t(y + 1) | uint32_t(x); }

// Writes the bottom row first and each pixel little-endian. For example, PixelAt(1, 0) =
// 0x02000000 | 0x00102030 | 1 = 0x02102031, which gives the bytes 31 20 10 02: blue, green, red,
// spare.
std::vector<uint8_t> ArchiveRows(int width, int height) {
  std::vector<uint8_t> out;
  for (int y = height - 1; y >= 0; --y)
    for (int x = 0; x < width; ++x)
      for (int k = 0; k < 4; ++k) out.push_back(uint8_t(PixelAt(x, y) >> (8 * k)));
  return out;
}

// The surface is top-down and row-major, so index y × width + x must hold the pixel that the
// archive stored in its rows counted from the bottom.
void ExpectPixels(const CDIBSection& d, int width, int height) {
  ASSERT_FALSE(d.empty());
  ASSERT_EQ(d.width(), width);
  ASSERT_EQ(d.height(), height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      EXPECT_EQ(d.surface().pixels[size_t(y * width + x)], PixelAt(x, y)) << x << "," << y;
}

std::vector<uint8_t> WithAfter(ByteWriter& w) {
  w.u32(kAfter);
  return w.take();
}

TEST(CDIBSection, NewIsEmptyWithAnEightByEightBuffer) {
  CDIBSection d;
  EXPECT_TRUE(d.empty());
  EXPECT_EQ(d.width(), 8);
  EXPECT_EQ(d.height(), 8);
  // A new section reports empty even though it already holds an 8 × 8 buffer of zeros.
  EXPECT_EQ(d.surface().pixels, std::vector<uint32_t>(64, 0));
}

TEST(CDIBSection, CreateZeroesAndRefusesSizesOverTheCeiling) {
  CDIBSection d;
  ASSERT_TRUE(d.create(3, 2));
  d.surface().pixels[0] = 0x12345678;
  // Creating again discards the earlier content, including the value written into pixel 0.
  ASSERT_TRUE(d.create(4, 2));
  EXPECT_FALSE(d.empty());
  EXPECT_EQ(d.surface().pixels, std::vector<uint32_t>(8, 0));
  // Each refused size leaves the earlier 4 × 2 bitmap in place. 5000 × 3751 × 4 = 75,020,000
  // bytes, which is just over the ceiling that 5000 × 3750 meets exactly.
  for (auto [w, h] : {std::pair<int64_t, int64_t>{0, 5}, {5, -1}, {5000, 3751}, {INT64_MAX, 2}}) {
    EXPECT_FALSE(d.create(w, h)) << w << "x" << h;
    EXPECT_EQ(d.width(), 4);
  }
  EXPECT_TRUE(d.create(5000, 3750));  // exactly 75,000,000 bytes
}

TEST(CDIBSection, FillFromPixelsKeepsRowsAndSetsTheSpareByte) {
  const PixelBuffer p = Pattern(3, 2);
  CDIBSection d;
  ASSERT_TRUE(d.fillFromPixels(p));
  ASSERT_EQ(d.width(), 3);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      const uint8_t* rgb = p.row(y) + x * 3;
      // RGB bytes become 0xFFRRGGBB; the spare byte is set to 0xFF.
      EXPECT_EQ(d.surface().pixels[size_t(y * 3 + x)],
                0xFF000000u | uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2]);
    }
  EXPECT_FALSE(d.fillFromPixels(PixelBuffer{}));
}

TEST(CDIBSection, ComposeAndCrossFadeMixByTheirWeights) {
  CDIBSection back;
  ASSERT_TRUE(back.create(3, 1));
  back.surface().pixels.assign(3, 0xAA000064u);  // blue 100
  PixelBuffer pic = *PixelBuffer::Make(3, 1);
  for (int x = 0; x < 3; ++x) pic.rgb[size_t(x * 3 + 2)] = 200;  // blue 200
  // Coverage 0 keeps the background, 255 takes the picture, and 128 gives (200 × 128 + 100 × 127)
  // / 256 = 38300 / 256 = 149. The background's spare byte 0xAA survives in every pixel.
  const std::vector<uint8_t> coverage = {0, 255, 128};
  ASSERT_TRUE(back.composeWithCoverage(pic, coverage));
  EXPECT_EQ(back.surface().pixels, (std::vector<uint32_t>{0xAA000064u, 0xAA0000C8u,
                                                           0xAA000000u | (200 * 128 + 100 * 127) / 256}));

  CDIBSection p, q;
  p.create(2, 2), q.create(3, 1);
  p.surface().pixels.assign(4, 0x00000000u);
  q.surface().pixels.assign(3, 0x00FFFFFFu);
  // The result takes the overlap of the two sizes, 2 × 1. The weight 64 out of 256 goes to the
  // second bitmap, so white over black gives 255 × 64 / 256 = 63.75, which is cut to 0x3F.
  const CDIBSection f = CDIBSection::CrossFade(p, q, 64);
  EXPECT_EQ(f.width(), 2);
  EXPECT_EQ(f.height(), 1);
  EXPECT_EQ(f.surface().pixels[0], 0x003F3F3Fu);  // 255 × 64 / 256
  EXPECT_TRUE(CDIBSection::CrossFade(p, CDIBSection(), 64).empty());
}

TEST(CDIBSection, WritesPackedBottomUpRowsAndReadsThemBack) {
  ByteWriter raw;
  // The plain form: flag 0, width 3, height 2, size 24 = 3 × 2 × 4, then the rows.
  raw.u32(0), raw.u32(3), raw.u32(2), raw.u32(24), raw.raw(ArchiveRows(3, 2));
  Reading r(WithAfter(raw));
  CDIBSection d;
  d.read(r.ctx);
  EXPECT_EQ(r.in.u32(), kAfter);
  EXPECT_EQ(r.messages(), "");
  ExpectPixels(d, 3, 2);

  ByteWriter out;
  d.write(out);
  const auto packed = DeflateZlib(ArchiveRows(3, 2));
  ByteWriter want;
  // A bitmap read from the plain form is written in the packed form: marker, plain size 24, packed
  // size, then the zlib stream.
  want.u32(0), want.u32(3), want.u32(2), want.u32(0xFFFFFFFF), want.u32(24), want.u32(uint32_t(packed.size()));
  want.raw(packed);
  EXPECT_EQ(out.bytes(), want.bytes());

  Reading back(out.bytes());
  CDIBSection e;
  e.read(back.ctx);
  EXPECT_TRUE(back.in.atEnd());
  ExpectPixels(e, 3, 2);
}

TEST(CDIBSection, PackedFormStoredUncompressed) {
  ByteWriter w;
  // A packed size of 0 means the 24 plain bytes follow uncompressed.
  w.u32(0), w.u32(3), w.u32(2), w.u32(0xFFFFFFFF), w.u32(24), w.u32(0), w.raw(ArchiveRows(3, 2));
  Reading r(WithAfter(w));
  CDIBSection d;
  d.read(r.ctx);
  EXPECT_EQ(r.in.u32(), kAfter);
  ExpectPixels(d, 3, 2);
}

TEST(CDIBSection, EmptyFormsStayEmpty) {
  ByteWriter flagged, zeroPlain;
  flagged.u32(1);
  // With plain size 0 the record ends before any packed-size word, so the sentinel comes right
  // after the 0.
  zeroPlain.u32(0), zeroPlain.u32(3), zeroPlain.u32(2), zeroPlain.u32(0xFFFFFFFF), zeroPlain.u32(0);
  for (ByteWriter* w : {&flagged, &zeroPlain}) {
    Reading r(WithAfter(*w));
    CDIBSection d;
    // The section is created beforehand, so the read itself must return it to empty.
    d.create(2, 2);
    d.read(r.ctx);
    EXPECT_TRUE(d.empty());
    EXPECT_EQ(r.in.u32(), kAfter);
    EXPECT_EQ(r.messages(), "");
  }
  ByteWriter out;
  CDIBSection().write(out);
  // An empty section writes only the flag 1 as a little-endian u32.
  EXPECT_EQ(out.bytes(), (std::vector<uint8_t>{1, 0, 0, 0}));
}

TEST(CDIBSection, PackedPixelsThatAreNotThisBitmapAreRefused) {
  const auto rows = ArchiveRows(3, 2);
  auto broken = DeflateZlib(rows);
  // broken flips one byte in the middle of the stream; fewer packs the rows without the last
  // pixel, which is 20 bytes.
  broken[broken.size() / 2] ^= 0x21;
  const auto fewer = DeflateZlib(std::vector<uint8_t>(rows.begin(), rows.end() - 4));
  struct Case {
    const char* name;
    uint32_t plainSize;
    std::vector<uint8_t> packed;
    bool zeroedBitmap;  // the bitmap was made and its pixels failed to inflate
  };
  // A wrong plain size is refused before any bitmap is made, so the section stays empty. The other
  // two cases make the 3 × 2 bitmap and leave it zeroed. Every case reports the same message and
  // still skips all the packed bytes.
  const std::vector<Case> cases = {
      {"plain size not width × height × 4", 20, fewer, false},
      {"stream broken", 24, broken, true},
      {"stream gives fewer bytes", 24, fewer, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ByteWriter w;
    w.u32(0), w.u32(3), w.u32(2), w.u32(0xFFFFFFFF), w.u32(c.plainSize), w.u32(uint32_t(c.packed.size()));
    w.raw(c.packed);
    Reading r(WithAfter(w));
    CDIBSection d;
    d.read(r.ctx);
    EXPECT_EQ(r.messages(), "Uncompression failed ");
    EXPECT_EQ(r.in.u32(), kAfter);
    EXPECT_EQ(d.empty(), !c.zeroedBitmap);
    if (c.zeroedBitmap) {
      EXPECT_EQ(d.surface().pixels, std::vector<uint32_t>(6, 0));
    }
  }
}

TEST(CDIBSection, RawSizeMismatchOrShortData) {
  // A size that is not width × height × 4 (or a bitmap over the ceiling): skipped when
  // its bytes are there, the end of the read when not.
  for (auto [w, h, size] : {std::tuple<uint32_t, uint32_t, uint32_t>{3, 2, 20}, {5000, 3751, 75'020'000}}) {
    SCOPED_TRACE(size);
    ByteWriter present;
    present.u32(0), present.u32(w), present.u32(h), present.u32(size);
    present.raw(std::vector<uint8_t>(size, 7));
    Reading r(WithAfter(present));
    CDIBSection d;
    d.read(r.ctx);
    EXPECT_EQ(r.messages(), "Corupted Data!");
    EXPECT_EQ(r.in.u32(), kAfter);
    EXPECT_TRUE(d.empty());

    ByteWriter absent;
    // Only 4 bytes follow a size of 20 or more, so the read reaches the end of the data and marks
    // the outcome truncated.
    absent.u32(0), absent.u32(w), absent.u32(h), absent.u32(size), absent.u32(0);
    Reading a(absent.take());
    d.read(a.ctx);
    EXPECT_EQ(a.messages(), "Corupted Data!");
    EXPECT_TRUE(a.outcome.truncated);
  }
  ByteWriter shortData;
  // 10 bytes stand where 24 are due, which gives a different message from a size mismatch, and the
  // outcome is marked truncated as well.
  shortData.u32(0), shortData.u32(3), shortData.u32(2), shortData.u32(24), shortData.raw(std::vector<uint8_t>(10, 1));
  Reading s(shortData.take());
  CDIBSection d;
  d.read(s.ctx);
  EXPECT_EQ(s.messages(), "Bitmap:: Data Read Error!");
  EXPECT_TRUE(s.outcome.truncated);
}

}  // namespace
}  // namespace ksx
