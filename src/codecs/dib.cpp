/*
 * Converts between in-memory device-independent bitmaps and 24-bit pixel buffers. DibToPixels
 * reads width, height, depth and compression from the fixed 40-byte header and converts each row
 * through the shared BMP row code, flipping bottom-up rows. PixelsToDib does the reverse and
 * always writes 24-bit, bottom-up data. Both directions use little-endian header fields.
 */
#include "codecs/dib.h"

#include <climits>

#include "codecs/bmp_rows.h"

namespace ksx {
namespace {

uint32_t U32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void Put16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  Put16(p, v);
  Put16(p + 2, v >> 16);
}

}  // namespace

std::optional<PixelBuffer> DibToPixels(std::span<const uint8_t> dib,
                                       std::span<const uint8_t> colourTable) {
  if (dib.size() < kDibHeaderBytes) return std::nullopt;
  const int32_t width = int32_t(U32(dib.data() + 4));
  const int32_t rawHeight = int32_t(U32(dib.data() + 8));
  // The depth sits at offset 14. The header's own size field at offset 0 is not consulted, and
  // rows always begin at byte 40.
  const int bits = dib[14] | dib[15] << 8;
  const uint32_t compression = U32(dib.data() + 16);
  if (compression != 0 || !IsBitmapRowDepth(bits)) return std::nullopt;
  // INT32_MIN is refused because its negation does not fit in 32 bits.
  if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN) return std::nullopt;
  const int64_t height = rawHeight < 0 ? -int64_t(rawHeight) : rawHeight;
  if (!PixelBlockBytes(width, height, 3)) return std::nullopt;
  const uint64_t stride = uint64_t(BitmapRowStride(width, bits));
  const std::span<const uint8_t> bitsData = dib.subspan(kDibHeaderBytes);
  // Dividing instead of multiplying stride by height keeps the check free of overflow. The last
  // row's padding must be present too.
  if (bitsData.size() / stride < uint64_t(height)) return std::nullopt;
  auto pic = PixelBuffer::Make(width, height);
  if (!pic) return std::nullopt;
  const bool bottomUp = rawHeight > 0;
  for (int64_t i = 0; i < height; ++i) {
    const int32_t y = int32_t(bottomUp ? height - 1 - i : i);
    ConvertBitmapRow(bitsData.data() + i * stride, bits, width, colourTable, pic->row(y));
  }
  return pic;
}

std::vector<uint8_t> PixelsToDib(const PixelBuffer& pixels) {
  // A buffer whose byte count differs from width × height × 3 gives an empty result.
  if (pixels.width <= 0 || pixels.height <= 0 ||
      pixels.rgb.size() != size_t(pixels.width) * size_t(pixels.height) * 3)
    return {};
  const size_t stride = size_t(BitmapRowStride(pixels.width, 24));
  const size_t imageBytes = stride * size_t(pixels.height);
  // The zero fill leaves compression, resolution and colour counts at zero.
  std::vector<uint8_t> out(kDibHeaderBytes + imageBytes, 0);
  uint8_t* h = out.data();
  Put32(h, uint32_t(kDibHeaderBytes));
  Put32(h + 4, uint32_t(pixels.width));
  Put32(h + 8, uint32_t(pixels.height));
  Put16(h + 12, 1);
  Put16(h + 14, 24);
  Put32(h + 20, uint32_t(imageBytes));
  for (int32_t y = 0; y < pixels.height; ++y) {
    const uint8_t* src = pixels.row(y);
    // Row y is stored height - 1 - y rows down, so the top row comes last. For example, with
    // height 4, row 0 lands at 3 × stride.
    uint8_t* dst = h + kDibHeaderBytes + size_t(pixels.height - 1 - y) * stride;
    for (int32_t x = 0; x < pixels.width; ++x, src += 3, dst += 3) {
      dst[0] = src[2];
      dst[1] = src[1];
      dst[2] = src[0];
    }
  }
  return out;
}

}  // namespace ksx
