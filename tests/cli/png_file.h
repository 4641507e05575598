/*
 * Decodes a PNG with libpng into packed 8-bit RGB rows, giving nullopt when the file cannot be
 * opened, libpng reports an error, or the rows are not three bytes per pixel.
 */
#pragma once
// Reading the player's screenshots back: 8-bit RGB PNG files.
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

namespace ksx::test {

struct RgbPicture {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgb;
};

inline std::optional<RgbPicture> ReadPng(const std::filesystem::path& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return std::nullopt;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::optional<RgbPicture> out;
  // On a decoding error libpng jumps back here with setjmp returning nonzero, so the block is
  // skipped and out stays empty.
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, f);
    png_read_info(png, info);
    png_set_strip_alpha(png);
    png_set_expand(png);
    png_read_update_info(png, info);
    RgbPicture picture{png_get_image_width(png, info), png_get_image_height(png, info), {}};
    // Alpha is stripped and palettes expanded, but grey or 16-bit files keep rows other than width
    // × 3 bytes and are refused.
    if (png_get_rowbytes(png, info) == picture.width * 3) {
      picture.rgb.resize(size_t(picture.width) * picture.height * 3);
      for (uint32_t y = 0; y < picture.height; ++y) png_read_row(png, picture.rgb.data() + size_t(y) * picture.width * 3, nullptr);
      out = std::move(picture);
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return out;
}

}  // namespace ksx::test
