#include "base/pixels.h"

namespace ksx {

std::optional<uint64_t> PixelBlockBytes(int64_t width, int64_t height, int bytesPerPixel) {
  if (width <= 0 || height <= 0 || bytesPerPixel <= 0) return std::nullopt;
  // Both sides fit in 32 bits for every caller; guard anyway before multiplying.
  if (width > INT32_MAX || height > INT32_MAX) return std::nullopt;
  const uint64_t bytes = uint64_t(width) * uint64_t(height) * uint64_t(bytesPerPixel);
  if (bytes > kMaxPixelBlockBytes) return std::nullopt;
  return bytes;
}

std::optional<PixelBuffer> PixelBuffer::Make(int64_t width, int64_t height) {
  const auto bytes = PixelBlockBytes(width, height, 3);
  if (!bytes) return std::nullopt;
  PixelBuffer p;
  p.width = int32_t(width);
  p.height = int32_t(height);
  p.rgb.assign(*bytes, 0);
  return p;
}

}  // namespace ksx
