/*
 * Writes a 32-bit surface as a packed 8-bit RGB file through libpng's simplified write interface,
 * after checking that the pixel count equals width times height.
 */
#include "platform/headless/png_writer.h"

#include <png.h>

#include <cstring>
#include <vector>

namespace ksx {

bool WritePng(const Surface32& surface, const std::string& path) {
  if (surface.width <= 0 || surface.height <= 0 ||
      surface.pixels.size() != size_t(surface.width) * size_t(surface.height)) {
    return false;
  }
  std::vector<uint8_t> rgb(surface.pixels.size() * 3);
  for (size_t i = 0; i < surface.pixels.size(); ++i) {
    uint32_t p = surface.pixels[i];
    // A pixel holds red in bits 16-23, green in 8-15 and blue in 0-7. The top byte is not written.
    rgb[i * 3] = uint8_t(p >> 16);
    rgb[i * 3 + 1] = uint8_t(p >> 8);
    rgb[i * 3 + 2] = uint8_t(p);
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(surface.width);
  image.height = png_uint_32(surface.height);
  image.format = PNG_FORMAT_RGB;
  int ok = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr);
  png_image_free(&image);
  return ok != 0;
}

}  // namespace ksx
