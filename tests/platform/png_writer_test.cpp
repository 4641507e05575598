/*
 * Checks WritePng by reading its output back with libpng: the header must say 8-bit RGB at the
 * surface's size, and each 32-bit pixel must become three bytes with its top byte dropped. A
 * second test shows that an empty surface, one whose pixel count disagrees with its size, and a
 * path in a missing folder each make WritePng return false.
 */
#include "platform/headless/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>

#include "platform_test_support.h"

namespace ksx {
namespace {

using test::ScratchFolder;

struct ReadBack {
  png_uint_32 width = 0, height = 0;
  png_byte colorType = 0, bitDepth = 0;
  std::vector<uint8_t> rgb;
};

// Reads the file back with libpng's low-level reader so its header is seen as written.
bool ReadPng(const std::string& path, ReadBack& out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports read errors by jumping back here, so the struct and the file are released
  // before returning false.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  out.width = png_get_image_width(png, info);
  out.height = png_get_image_height(png, info);
  out.colorType = png_get_color_type(png, info);
  out.bitDepth = png_get_bit_depth(png, info);
  size_t rowBytes = png_get_rowbytes(png, info);
  out.rgb.resize(rowBytes * out.height);
  // Rows are read one at a time, each at its own offset of y * rowBytes in the buffer.
  for (png_uint_32 y = 0; y < out.height; ++y) png_read_row(png, out.rgb.data() + y * rowBytes, nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return true;
}

TEST(WritePng, WritesTwentyFourBitPixelsAsShown) {
  Surface32 s;
  s.width = 3;
  s.height = 2;
  // 0xXXRRGGBB; the spare byte must not leak into the file.
  s.pixels = {0xFFFF0000, 0x0000FF00, 0x120000FF, 0x00123456, 0xAAFFFFFF, 0x00000000};
  ScratchFolder dir;
  ASSERT_TRUE(WritePng(s, dir.file("shot.png")));
  ReadBack png;
  ASSERT_TRUE(ReadPng(dir.file("shot.png"), png));
  EXPECT_EQ(png.width, 3u);
  EXPECT_EQ(png.height, 2u);
  EXPECT_EQ(png.colorType, PNG_COLOR_TYPE_RGB);
  EXPECT_EQ(png.bitDepth, 8);
  // Each pixel gives its red, green and blue bytes in order: 0x00123456 becomes 0x12, 0x34, 0x56,
  // and the top bytes 0xFF, 0x12 and 0xAA do not appear.
  const std::vector<uint8_t> expected = {255, 0, 0, 0, 255, 0, 0, 0, 255,
                                         0x12, 0x34, 0x56, 255, 255, 255, 0, 0, 0};
  EXPECT_EQ(png.rgb, expected);
}

TEST(WritePng, RefusesBadSurfacesAndPaths) {
  ScratchFolder dir;
  Surface32 empty;
  EXPECT_FALSE(WritePng(empty, dir.file("a.png")));
  Surface32 inconsistent;
  inconsistent.width = 4;
  inconsistent.height = 4;
  // Three pixels for a 4 by 4 surface that needs 16.
  inconsistent.pixels.resize(3);
  EXPECT_FALSE(WritePng(inconsistent, dir.file("b.png")));
  Surface32 fine;
  fine.width = fine.height = 1;
  fine.pixels = {0};
  // A valid surface still fails when its folder does not exist.
  EXPECT_FALSE(WritePng(fine, dir.file("no/such/folder/c.png")));
}

}  // namespace
}  // namespace ksx
