#pragma once
// Pictures in memory: 24-bit pixel buffers (rows top to bottom, bytes red, green,
// blue, no row padding) and the ceiling every decoded or stored picture must fit.
#include <cstdint>
#include <optional>
#include <vector>

namespace ksx {

// The largest pixel block the player accepts, in bytes.
inline constexpr uint64_t kMaxPixelBlockBytes = 75'000'000;

// width × height × bytesPerPixel in 64 bits; none when a side is not positive or
// the product passes the pixel-block ceiling.
std::optional<uint64_t> PixelBlockBytes(int64_t width, int64_t height, int bytesPerPixel);

// The longest side of a page or a window: X11 windows and SDL surfaces take no more.
inline constexpr int32_t kMaxClientSide = 16384;

struct ClientArea {
  int32_t width = 0;
  int32_t height = 0;
  friend bool operator==(const ClientArea&, const ClientArea&) = default;
};
// Whether a page or client area of this size can be held: each side at most
// kMaxClientSide and its 32-bit pixels within the ceiling (sides below 1 count as 1).
bool ClientAreaFits(int64_t width, int64_t height);
// The nearest size that fits: sides clamped to 0..kMaxClientSide, then the height
// lowered until the pixels fit.
ClientArea ClampClientArea(int64_t width, int64_t height);

struct PixelBuffer {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> rgb;  // width × height × 3

  bool empty() const { return rgb.empty(); }
  uint8_t* row(int32_t y) { return rgb.data() + size_t(y) * size_t(width) * 3; }
  const uint8_t* row(int32_t y) const { return rgb.data() + size_t(y) * size_t(width) * 3; }
  // A zeroed picture of this size, or none when the size is refused.
  static std::optional<PixelBuffer> Make(int64_t width, int64_t height);
  friend bool operator==(const PixelBuffer&, const PixelBuffer&) = default;
};

// A 32-bit composition surface: rows top to bottom, each pixel blue, green, red, spare.
struct Surface32 {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;  // 0xXXRRGGBB: in memory the bytes blue, green, red, spare
};

// A surface as a 24-bit picture; none when the size is refused.
std::optional<PixelBuffer> PixelsFromSurface(const Surface32& surface);

}  // namespace ksx
