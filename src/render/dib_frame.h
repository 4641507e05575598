#pragma once
// The 32-bit bitmaps transitions and effects compute on, stored as the documents' player
// stored them: rows bottom to top (row 0 is the bottom row on screen), each pixel the
// bytes blue, green, red and a spare byte. Their arithmetic counts rows and even bytes in
// that order, so the frames keep it and are turned over only where they meet a surface.
#include <cstdint>
#include <optional>
#include <vector>

#include "base/geometry.h"
#include "base/pixels.h"

namespace ksx {

class Canvas;

struct DibFrame {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;  // as surface pixels: 0xXXRRGGBB, bytes blue, green, red, spare

  uint32_t* row(int32_t r) { return pixels.data() + size_t(r) * size_t(width); }
  const uint32_t* row(int32_t r) const { return pixels.data() + size_t(r) * size_t(width); }
  uint8_t* bytes() { return reinterpret_cast<uint8_t*>(pixels.data()); }
  const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(pixels.data()); }
  size_t byteCount() const { return pixels.size() * 4; }
  // A zeroed frame; none for a side below 1 or a size over the pixel-block ceiling.
  static std::optional<DibFrame> Make(int64_t width, int64_t height);
  friend bool operator==(const DibFrame&, const DibFrame&) = default;
};

// The surface turned over into storage order, and back.
DibFrame DibFromSurface(const Surface32& surface);
Surface32 SurfaceFromDib(const DibFrame& frame);
// A 24-bit picture (rows top to bottom) in storage order, spare byte 255.
std::optional<DibFrame> DibFromPixels(const PixelBuffer& picture);

// The screen rectangle (rows counted from the top) of storage rows first … last − 1.
inline Rect ScreenRows(const DibFrame& f, int64_t first, int64_t last) {
  return {0, int32_t(f.height - last), f.width, int32_t(f.height - first)};
}

// Draws the frame into `target` (logical coordinates, clipped by the canvas): copied
// when the sizes match, else stretched by nearest pixels, target pixel d showing source
// pixel d × source size / target size.
void DrawDib(Canvas& canvas, const DibFrame& frame, const Rect& target);

}  // namespace ksx
