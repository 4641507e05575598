#include "codecs/jpeg_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "codecs/codec_test_support.h"

namespace ksx {
namespace {

using namespace ksx::testing;

// Offset of the start-of-frame segment (any SOFn except DHT, JPG and DAC), or 0.
size_t FrameOffset(const std::vector<uint8_t>& j) {
  size_t p = 2;
  while (p + 4 <= j.size() && j[p] == 0xFF) {
    const uint8_t m = j[p + 1];
    if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) return p;
    p += 2 + size_t(j[p + 2] << 8 | j[p + 3]);
  }
  return 0;
}

// Offset just past the first start-of-scan header, or 0.
size_t ScanDataOffset(const std::vector<uint8_t>& j) {
  size_t p = 2;
  while (p + 4 <= j.size() && j[p] == 0xFF) {
    const size_t len = size_t(j[p + 2] << 8 | j[p + 3]);
    if (j[p + 1] == 0xDA) return p + 2 + len;
    p += 2 + len;
  }
  return 0;
}

void SetFrameSize(std::vector<uint8_t>& j, uint16_t w, uint16_t h) {
  const size_t f = FrameOffset(j);
  ASSERT_NE(f, 0u);
  j[f + 5] = uint8_t(h >> 8);
  j[f + 6] = uint8_t(h);
  j[f + 7] = uint8_t(w >> 8);
  j[f + 8] = uint8_t(w);
}

struct Made {
  fs::path jpeg;
  std::optional<PixelBuffer> reference;  // djpeg's decoding
};

// Crops ImageMagick's built-in rose to w × h, compresses it with cjpeg and decodes it
// again with djpeg.
Made MakeWithTools(const fs::path& dir, const std::string& name, int w, int h,
                   const std::string& cjpegOptions) {
  const fs::path src = dir / (name + ".src.ppm"), jpeg = dir / (name + ".jpg"),
                 ref = dir / (name + ".ref.pnm");
  Made m{jpeg, std::nullopt};
  if (!Shell("convert rose: -crop " + std::to_string(w) + "x" + std::to_string(h) +
             "+3+4 +repage -depth 8 ppm:" + Quote(src)) ||
      !Shell("cjpeg " + cjpegOptions + " -outfile " + Quote(jpeg) + " " + Quote(src)) ||
      !Shell("djpeg -pnm -outfile " + Quote(ref) + " " + Quote(jpeg)))
    return m;
  m.reference = ReadPnm(ref);
  return m;
}

#define REQUIRE_JPEG_TOOLS()                                                            \
  KSX_REQUIRE(test::HaveProgram("convert"), "ImageMagick's convert (package imagemagick)"); \
  KSX_REQUIRE(test::HaveProgram("cjpeg") && test::HaveProgram("djpeg"), "cjpeg or djpeg (package libjpeg-turbo-progs)")

TEST(JpegDecoder, MatchesDjpegForCommonKinds) {
  REQUIRE_JPEG_TOOLS();
  const fs::path dir = ScratchDir();
  struct Case {
    const char* name;
    const char* options;
  };
  const Case cases[] = {
      {"baseline", ""},
      {"grey", "-grayscale"},
      {"progressive", "-progressive"},
      {"full_chroma_restarts", "-sample 1x1 -restart 1"},
      {"arithmetic", "-arithmetic"},
      {"rgb", "-rgb"},
  };
  const int sizes[][2] = {{37, 23}, {1, 1}};
  for (const auto& size : sizes) {
    for (const Case& c : cases) {
      const std::string name = std::string(c.name) + "_" + std::to_string(size[0]);
      SCOPED_TRACE(name);
      const Made m = MakeWithTools(dir, name, size[0], size[1], c.options);
      ASSERT_TRUE(m.reference);
      const auto fromFile = LoadJpegFile(m.jpeg);
      ASSERT_TRUE(fromFile);
      EXPECT_EQ(Difference(*fromFile, *m.reference), "");
      const auto fromMemory = LoadJpegMemory(ReadBytes(m.jpeg));
      ASSERT_TRUE(fromMemory);
      EXPECT_EQ(Difference(*fromMemory, *m.reference), "");
    }
  }
}

TEST(JpegDecoder, GreyPicturesHaveThreeEqualChannels) {
  REQUIRE_JPEG_TOOLS();
  const Made m = MakeWithTools(ScratchDir(), "grey", 37, 23, "-grayscale");
  const auto p = LoadJpegFile(m.jpeg);
  ASSERT_TRUE(p);
  bool varied = false;
  for (size_t i = 0; i < p->rgb.size(); i += 3) {
    ASSERT_EQ(p->rgb[i], p->rgb[i + 1]);
    ASSERT_EQ(p->rgb[i], p->rgb[i + 2]);
    varied |= p->rgb[i] != p->rgb[0];
  }
  EXPECT_TRUE(varied);
}

// Data cut short decodes as far as it goes, at the full size; the rest is whatever the
// decoder fills in, not an error.
TEST(JpegDecoder, TruncatedDataGivesAPartialPictureOfFullSize) {
  REQUIRE_JPEG_TOOLS();
  const fs::path dir = ScratchDir();
  const Made m = MakeWithTools(dir, "whole", 61, 40, "");
  ASSERT_TRUE(m.reference);
  const std::vector<uint8_t> whole = ReadBytes(m.jpeg);
  const size_t scan = ScanDataOffset(whole);
  ASSERT_NE(scan, 0u);

  const std::vector<uint8_t> half(whole.begin(), whole.begin() + long(scan + (whole.size() - scan) / 2));
  const auto p = LoadJpegMemory(half);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->width, 61);
  EXPECT_EQ(p->height, 40);
  // The first row of blocks is complete; the bottom is not.
  EXPECT_TRUE(std::equal(p->rgb.begin(), p->rgb.begin() + 61 * 3 * 8, m.reference->rgb.begin()));
  EXPECT_NE(Difference(*p, *m.reference), "");
  // The file loader treats the end of a file the same way.
  WriteBytes(dir / "half.jpg", half);
  const auto f = LoadJpegFile(dir / "half.jpg");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->rgb, p->rgb);

  // Nothing after the scan header at all.
  const std::vector<uint8_t> headerOnly(whole.begin(), whole.begin() + long(scan));
  const auto q = LoadJpegMemory(headerOnly);
  ASSERT_TRUE(q);
  EXPECT_EQ(q->width, 61);
  EXPECT_EQ(q->height, 40);
}

// cjpeg cannot write CMYK, so the picture is compressed here with libjpeg.
std::vector<uint8_t> CompressCmyk(int w, int h) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = JDIMENSION(w);
  c.image_height = JDIMENSION(h);
  c.input_components = 4;
  c.in_color_space = JCS_CMYK;
  jpeg_set_defaults(&c);
  jpeg_start_compress(&c, TRUE);
  std::vector<JSAMPLE> row(size_t(w) * 4);
  for (int y = 0; y < h; ++y) {
    for (size_t i = 0; i < row.size(); ++i) row[i] = JSAMPLE((i * 37 + size_t(y) * 11) & 0xFF);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&c, rows, 1);
  }
  jpeg_finish_compress(&c);
  std::vector<uint8_t> out(buffer, buffer + size);
  std::free(buffer);
  jpeg_destroy_compress(&c);
  return out;
}

TEST(JpegDecoder, FourComponentPicturesComeOutBlackAtFullSize) {
  const std::vector<uint8_t> cmyk = CompressCmyk(13, 7);
  const size_t f = FrameOffset(cmyk);
  ASSERT_NE(f, 0u);
  ASSERT_EQ(cmyk[f + 9], 4) << "not a four-component picture";
  const auto p = LoadJpegMemory(cmyk);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->width, 13);
  EXPECT_EQ(p->height, 7);
  EXPECT_EQ(p->rgb, std::vector<uint8_t>(13 * 7 * 3, 0));
}

// A header announcing a picture over the pixel-block ceiling is refused; one exactly at
// the ceiling is not.
TEST(JpegDecoder, OversizedHeadersAreRefused) {
  REQUIRE_JPEG_TOOLS();
  const fs::path dir = ScratchDir();
  for (const char* options : {"", "-progressive"}) {
    SCOPED_TRACE(options);
    const Made m = MakeWithTools(dir, options[0] ? "progressive" : "baseline", 37, 23, options);
    std::vector<uint8_t> bytes = ReadBytes(m.jpeg);
    SetFrameSize(bytes, 65000, 65000);
    EXPECT_FALSE(LoadJpegMemory(bytes));
    SetFrameSize(bytes, 5001, 5000);
    EXPECT_FALSE(LoadJpegMemory(bytes));
    // 5000 × 5000 × 3 bytes is exactly the ceiling, which is allowed; the data runs out
    // early, which is no error.
    SetFrameSize(bytes, 5000, 5000);
    const auto atCeiling = LoadJpegMemory(bytes);
    ASSERT_TRUE(atCeiling);
    EXPECT_EQ(atCeiling->width, 5000);
    EXPECT_EQ(atCeiling->height, 5000);
  }
}

// A progressive decoder keeps every coefficient of the picture; for a header claiming
// 20000 × 20000 that is over a gigabyte, which must never be set up, only refused.
TEST(JpegDecoder, OversizedProgressiveHeaderAllocatesNothing) {
  REQUIRE_JPEG_TOOLS();
  const Made m = MakeWithTools(ScratchDir(), "progressive", 37, 23, "-progressive");
  std::vector<uint8_t> bytes = ReadBytes(m.jpeg);
  SetFrameSize(bytes, 20000, 20000);
  const long idle = ChildPeakKb([] { return true; });
  const long decoding = ChildPeakKb([&] { return !LoadJpegMemory(bytes).has_value(); });
  ASSERT_GT(idle, 0);
  ASSERT_GT(decoding, 0) << "the oversized picture was not refused";
  EXPECT_LT(decoding - idle, 64 * 1024) << "kilobytes used while refusing";
}

TEST(JpegDecoder, RefusesWhatIsNotAJpegPicture) {
  const fs::path dir = ScratchDir();
  const std::vector<uint8_t> garbage = {'B', 'M', 1, 2, 3, 4, 5, 6, 7, 8};
  WriteBytes(dir / "garbage.jpg", garbage);
  EXPECT_FALSE(LoadJpegMemory(garbage));
  EXPECT_FALSE(LoadJpegMemory({}));
  EXPECT_FALSE(LoadJpegMemory(std::vector<uint8_t>{0xFF, 0xD8}));  // start marker, then nothing
  EXPECT_FALSE(LoadJpegFile(dir / "garbage.jpg"));
  EXPECT_FALSE(LoadJpegFile(dir / "missing.jpg"));
  EXPECT_FALSE(LoadJpegFile(dir));
}

}  // namespace
}  // namespace ksx
