/*
 * Sizes pictures against one byte ceiling and builds 24-bit pictures. PixelBlockBytes is the
 * single check; ClientAreaFits and ClampClientArea apply it at 4 bytes per pixel,
 * PixelBuffer::Make at 3, and PixelsFromSurface repacks 32-bit surfaces through Make.
 */
#include "base/pixels.h"

#include <algorithm>

namespace ksx {

std::optional<uint64_t> PixelBlockBytes(int64_t width, int64_t height, int bytesPerPixel) {
  if (width <= 0 || height <= 0 || bytesPerPixel <= 0) return std::nullopt;
  // Both sides fit in 32 bits for every caller; guard anyway before multiplying.
  if (width > INT32_MAX || height > INT32_MAX) return std::nullopt;
  const uint64_t bytes = uint64_t(width) * uint64_t(height) * uint64_t(bytesPerPixel);
  if (bytes > kMaxPixelBlockBytes) return std::nullopt;
  return bytes;
}

bool ClientAreaFits(int64_t width, int64_t height) {
  if (width > kMaxClientSide || height > kMaxClientSide) return false;
  // Sides below 1 count as 1, so a zero-sized area fits.
  return PixelBlockBytes(std::max<int64_t>(width, 1), std::max<int64_t>(height, 1), 4).has_value();
}

ClientArea ClampClientArea(int64_t width, int64_t height) {
  const int64_t w = std::clamp<int64_t>(width, 0, kMaxClientSide);
  int64_t h = std::clamp<int64_t>(height, 0, kMaxClientSide);
  // Only the height gives way: 16384 × 16384 × 4 bytes exceeds the ceiling, so h becomes
  // 18,750,000 / 16384 = 1144. The width w is never 0 here, because a zero width always fits.
  if (!ClientAreaFits(w, h)) h = int64_t(kMaxPixelBlockBytes / 4) / w;
  return {int32_t(w), int32_t(h)};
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

std::optional<PixelBuffer> PixelsFromSurface(const Surface32& surface) {
  std::optional<PixelBuffer> picture = PixelBuffer::Make(surface.width, surface.height);
  // The size check also rejects a surface whose pixel vector does not match width × height.
  if (!picture || surface.pixels.size() * 3 != picture->rgb.size()) return std::nullopt;
  for (size_t i = 0; i < surface.pixels.size(); ++i) {
    const uint32_t p = surface.pixels[i];
    // Red is bits 16–23, green 8–15 and blue 0–7; the spare byte is dropped.
    picture->rgb[i * 3] = uint8_t(p >> 16);
    picture->rgb[i * 3 + 1] = uint8_t(p >> 8);
    picture->rgb[i * 3 + 2] = uint8_t(p);
  }
  return picture;
}

}  // namespace ksx
