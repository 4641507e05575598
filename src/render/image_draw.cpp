#include "render/image_draw.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/numbers.h"
#include "render/codecs/pixel_ops.h"
#include "render/image_scroll_bars.h"
#include "render/image_transform.h"
#include "render/object_pictures.h"

namespace ksx {
namespace {

// Blends `picture`, placed at (x, y) in `target`, through its coverage mask, which is
// tiled when smaller than the picture. Pixels of the key colour keep the target.
void BlendWithMask(PixelBuffer& target, const PixelBuffer& picture, const PixelBuffer& mask,
                   int64_t x, int64_t y, double opacity, const uint8_t* key) {
  std::array<double, 256> weight{};
  for (int m = 0; m < 256; ++m) weight[size_t(m)] = std::min(1.0, opacity * m / 255.0);
  const int64_t x0 = std::max<int64_t>(x, 0), x1 = std::min<int64_t>(x + picture.width, target.width);
  const int64_t y0 = std::max<int64_t>(y, 0), y1 = std::min<int64_t>(y + picture.height, target.height);
  for (int64_t ty = y0; ty < y1; ++ty) {
    const int64_t py = ty - y;
    const uint8_t* maskRow = mask.row(int32_t(py % mask.height));
    const uint8_t* src = picture.row(int32_t(py)) + (x0 - x) * 3;
    uint8_t* dst = target.row(int32_t(ty)) + x0 * 3;
    for (int64_t tx = x0; tx < x1; ++tx, src += 3, dst += 3) {
      if (key && src[0] == key[0] && src[1] == key[1] && src[2] == key[2]) continue;
      const double a = weight[maskRow[((tx - x) % mask.width) * 3]];
      for (int c = 0; c < 3; ++c) dst[c] = uint8_t(dst[c] * (1.0 - a) + src[c] * a);
    }
  }
}

}  // namespace

void DrawObjectPicture(Canvas& canvas, const PageObject& o, const PixelBuffer& picture, Point at) {
  if (picture.width <= 0 || picture.height <= 0) return;
  const Rect area{at.x, at.y, SaturateTo<int32_t>(int64_t(at.x) + picture.width),
                  SaturateTo<int32_t>(int64_t(at.y) + picture.height)};
  if (!canvas.isVisible(area)) return;
  const bool keyed = o.style1 != 0;
  if (!o.option7) {
    if (keyed) {
      canvas.drawPixelsKeyed(picture, at, o.colourA);
    } else {
      canvas.drawPixels(picture, at);
    }
    return;
  }
  // Blending works on a copy of just the visible area under the picture.
  const Rect under = area.intersect(canvas.clipBox());
  if (under.isEmpty()) return;
  auto target = canvas.readPixels(under);
  if (!target) return;
  const int64_t x = int64_t(at.x) - under.left, y = int64_t(at.y) - under.top;
  const double opacity = std::isnan(o.opacity) ? 0.0 : std::clamp(o.opacity, 0.0, 1.0);
  const uint8_t key[3] = {uint8_t(o.colourA), uint8_t(o.colourA >> 8), uint8_t(o.colourA >> 16)};
  if (const PixelBuffer* mask = ShownPicture(o.picture3)) {
    BlendWithMask(*target, picture, *mask, x, y, opacity, keyed ? key : nullptr);
  } else if (keyed) {
    BlendPixelsKeyed(*target, picture, int(x), int(y), opacity, o.colourA);
  } else {
    BlendPixels(*target, picture, int(x), int(y), opacity);
  }
  canvas.drawPixels(*target, {under.left, under.top});
}

void DrawImage(DrawContext& context, PageObject& o) {
  Canvas& canvas = context.canvas;
  const Rect r = VisualRect(o);
  const Canvas::State saved = canvas.save();
  canvas.intersectClip(r);
  if (o.settingsV.v7) canvas.fillRect(r, ColorRef(uint32_t(o.settingsV.v8) & 0xFFFFFF));
  if (const PixelBuffer* picture = ImageSourcePicture(o))
    DrawObjectPicture(canvas, o, *picture,
                      {SaturateTo<int32_t>(int64_t(r.left) + o.settingsV.originX),
                       SaturateTo<int32_t>(int64_t(r.top) + o.settingsV.originY)});
  canvas.restore(saved);
  // No scroll bar windows exist, so the bars are pictures beside the view.
  DrawImageScrollBars(canvas, ImageScrollBarsOf(o), r);
}

Rect ImageBoundingRect(const PageObject& o) {
  const ImageScrollBars bars = ImageScrollBarsOf(o);
  Rect r = o.rect;
  if (bars.vertical) r.right = SaturateTo<int32_t>(int64_t(r.right) + kScrollBarSide);
  if (bars.horizontal) r.bottom = SaturateTo<int32_t>(int64_t(r.bottom) + kScrollBarSide);
  return r;
}

}  // namespace ksx
