/*
 * Paints the backdrop window: the whole width × height is filled with the backdrop colour, and
 * then the backdrop picture is drawn once at the top-left, tiled from the origin or stretched over
 * the window. With no usable picture, the plain fill is returned.
 */
#include "render/backdrop_paint.h"

#include "render/canvas.h"

namespace ksx {
namespace {

enum BackdropDisplay : int32_t { kNormal = 0, kTile = 1, kStretch = 2 };

}  // namespace

std::optional<Surface32> PaintBackdrop(const DocumentSettings& s, int32_t width, int32_t height) {
  if (!PixelBlockBytes(width, height, 4)) return std::nullopt;
  Surface32 window{width, height, std::vector<uint32_t>(size_t(width) * size_t(height), SurfaceColour(s.backdropColour))};
  if (!s.backdropImage || !s.backdropImage->hasPixels()) return window;
  const PixelBuffer& picture = s.backdropImage->pixels;
  if (picture.width <= 0 || picture.height <= 0) return window;
  Canvas canvas(window);
  switch (s.backdropDisplay) {
    case kTile: {
      // The counts round up with margin; e.g. a 100-wide picture in a 250-wide window gives
      // (100+250+1)/100 = 3 columns.
      const int64_t columns = (int64_t(picture.width) + width + 1) / picture.width;
      const int64_t rows = (int64_t(picture.height) + height + 1) / picture.height;
      for (int64_t r = 0; r < rows; ++r)
        for (int64_t c = 0; c < columns; ++c)
          canvas.drawPixels(picture, {int32_t(c * picture.width), int32_t(r * picture.height)});
      break;
    }
    case kStretch:
      canvas.stretchPixels(picture, {0, 0, width, height});
      break;
    default:
      canvas.drawPixels(picture, {0, 0});
      break;
  }
  return window;
}

}  // namespace ksx
