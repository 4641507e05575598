/*
 * Moves pixels between top-down surfaces or pictures and bottom-up DibFrame storage by reversing
 * row order, and paints frames onto a canvas. DrawDib maps each clipped surface part back into
 * target coordinates, then into source rows counted from the bottom.
 */
#include "render/dib_frame.h"

#include <cstring>

#include "render/canvas.h"
#include "codecs/surface_ops.h"

namespace ksx {

std::optional<DibFrame> DibFrame::Make(int64_t width, int64_t height) {
  const auto bytes = PixelBlockBytes(width, height, 4);
  if (!bytes) return std::nullopt;
  DibFrame f;
  f.width = int32_t(width);
  f.height = int32_t(height);
  // Divides by 4 because the byte count from PixelBlockBytes covers four bytes per pixel, and the
  // vector holds one uint32_t per pixel.
  f.pixels.assign(*bytes / 4, 0);
  return f;
}

namespace {

// Rows of `n` pixels each, in the opposite order.
void TurnOver(const uint32_t* from, uint32_t* to, int32_t width, int32_t height) {
  // Row y lands in row height − 1 − y. With a height of 3, rows 0, 1 and 2 become rows 2, 1 and 0,
  // so the same call works in both directions.
  for (int32_t y = 0; y < height; ++y)
    std::memcpy(to + size_t(height - 1 - y) * width, from + size_t(y) * width, size_t(width) * 4);
}

}  // namespace

DibFrame DibFromSurface(const Surface32& s) {
  DibFrame f;
  // A surface with a side below 1, or with fewer pixels than its size needs, gives an empty 0 × 0
  // frame.
  if (s.width <= 0 || s.height <= 0 || s.pixels.size() < size_t(s.width) * size_t(s.height)) return f;
  f.width = s.width;
  f.height = s.height;
  f.pixels.resize(size_t(s.width) * size_t(s.height));
  TurnOver(s.pixels.data(), f.pixels.data(), s.width, s.height);
  return f;
}

Surface32 SurfaceFromDib(const DibFrame& f) {
  Surface32 s{f.width, f.height, std::vector<uint32_t>(f.pixels.size())};
  if (!f.pixels.empty()) TurnOver(f.pixels.data(), s.pixels.data(), f.width, f.height);
  return s;
}

std::optional<DibFrame> DibFromPixels(const PixelBuffer& p) {
  // A buffer whose length is not exactly three bytes per pixel is refused before any allocation.
  if (p.rgb.size() != size_t(p.width) * size_t(p.height) * 3) return std::nullopt;
  auto f = DibFrame::Make(p.width, p.height);
  if (!f) return std::nullopt;
  // The picture's top row y goes to storage row height − 1 − y.
  for (int32_t y = 0; y < p.height; ++y) RgbRowToSurface(p.row(y), f->row(p.height - 1 - y), size_t(p.width));
  return f;
}

void DrawDib(Canvas& canvas, const DibFrame& frame, const Rect& target) {
  if (frame.width <= 0 || frame.height <= 0 || target.isEmpty()) return;
  Surface32& s = canvas.surface();
  const Point origin = canvas.windowOrigin();
  const int64_t tw = target.width(), th = target.height();
  const bool scaled = tw != frame.width || th != frame.height;
  std::vector<int32_t> sourceX;
  for (const Rect& part : canvas.surfaceParts(target)) {
    // part is in surface pixels. Adding the window origin makes it logical, and subtracting
    // target.left gives the column within the target.
    const int64_t x0 = int64_t(part.left) + origin.x - target.left;  // target column of part.left
    const size_t n = size_t(part.right - part.left);
    if (scaled) {
      sourceX.resize(n);
      // For example, with a target 200 wide and a frame 100 wide, target column 5 reads source
      // column 5 × 100 / 200 = 2.
      for (size_t i = 0; i < n; ++i) sourceX[i] = int32_t((x0 + int64_t(i)) * frame.width / tw);
    }
    for (int32_t y = part.top; y < part.bottom; ++y) {
      const int64_t ty = int64_t(y) + origin.y - target.top;
      const int64_t screenRow = scaled ? ty * frame.height / th : ty;
      // screenRow counts from the top, so the storage row is height − 1 − screenRow.
      const uint32_t* from = frame.row(int32_t(frame.height - 1 - screenRow));
      uint32_t* to = s.pixels.data() + size_t(y) * size_t(s.width) + part.left;
      if (scaled) {
        for (size_t i = 0; i < n; ++i) to[i] = from[sourceX[i]];
      } else {
        // At equal sizes, the target column x0 is also the source column, so the run is copied
        // whole.
        std::memcpy(to, from + x0, n * 4);
      }
    }
  }
}

}  // namespace ksx
