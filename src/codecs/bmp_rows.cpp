/*
 * Provides shared row conversion for BMP files and in-memory bitmaps. Callers check the depth with
 * IsBitmapRowDepth, step through rows with BitmapRowStride, and hand each row to ConvertBitmapRow.
 * ConvertBitmapRow writes red, green, blue bytes and uses PutTableColour for indexed depths.
 */
#include "codecs/bmp_rows.h"

namespace ksx {

bool IsBitmapRowDepth(int bitsPerPixel) {
  switch (bitsPerPixel) {
    case 1: case 4: case 8: case 16: case 24: case 32: return true;
    default: return false;
  }
}

int64_t BitmapRowStride(int64_t width, int bitsPerPixel) {
  // Width 3 at 24 bits: (72 + 31) / 32 = 3, times 4 is 12 bytes, three of them padding. Width 5 at
  // 1 bit: (5 + 31) / 32 × 4 = 4 bytes.
  return (width * bitsPerPixel + 31) / 32 * 4;
}

void PutTableColour(std::span<const uint8_t> colourTable, unsigned index, uint8_t* rgb) {
  // Dividing the size by four ignores a trailing partial entry.
  if (size_t(index) < colourTable.size() / 4) {
    const uint8_t* e = colourTable.data() + size_t(index) * 4;
    rgb[0] = e[2];
    rgb[1] = e[1];
    rgb[2] = e[0];
  } else {
    rgb[0] = rgb[1] = rgb[2] = 0;
  }
}

void ConvertBitmapRow(const uint8_t* src, int bitsPerPixel, int32_t width,
                      std::span<const uint8_t> colourTable, uint8_t* rgb) {
  switch (bitsPerPixel) {
    case 1:
      for (int32_t x = 0; x < width; ++x, rgb += 3)
        PutTableColour(colourTable, (src[x >> 3] >> (7 - (x & 7))) & 1u, rgb);
      break;
    case 4:
      for (int32_t x = 0; x < width; ++x, rgb += 3)
        PutTableColour(colourTable, (x & 1) ? src[x >> 1] & 0x0Fu : src[x >> 1] >> 4, rgb);
      break;
    case 8:
      for (int32_t x = 0; x < width; ++x, rgb += 3) PutTableColour(colourTable, src[x], rgb);
      break;
    case 16:
      for (int32_t x = 0; x < width; ++x, rgb += 3, src += 2) {
        const unsigned v = unsigned(src[0]) | unsigned(src[1]) << 8;
        // The top bit is ignored. A 5-bit value of 0 widens to 7, and 31 widens to 255.
        rgb[0] = uint8_t(((v >> 10) & 0x1F) * 8 + 7);
        rgb[1] = uint8_t(((v >> 5) & 0x1F) * 8 + 7);
        rgb[2] = uint8_t((v & 0x1F) * 8 + 7);
      }
      break;
    case 24:
    case 32: {
      // A 32-bit pixel's fourth byte is skipped.
      const int step = bitsPerPixel / 8;
      for (int32_t x = 0; x < width; ++x, rgb += 3, src += step) {
        rgb[0] = src[2];
        rgb[1] = src[1];
        rgb[2] = src[0];
      }
      break;
    }
    // Any other depth leaves the output untouched.
    default:
      break;
  }
}

}  // namespace ksx
