/*
 * Draws pictures for image-like objects, and draws an Image object with its view and scroll bars.
 * DrawObjectPicture picks plain, keyed or blended drawing from the object's PictureLookFields.
 * Blending goes through BlendOnto, which writes straight into the canvas surface. DrawImage clips
 * to the visual rectangle, draws the background and the picture shifted by the view origin, and
 * restores the clip before drawing the bars.
 */
#include "render/image_draw.h"

#include <algorithm>
#include <vector>

#include "base/numbers.h"
#include "codecs/surface_blend.h"
#include "document/object_fields/image_fields.h"
#include "document/object_fields/picture_look_fields.h"
#include "render/image_scroll_bars.h"
#include "render/image_transform.h"
#include "render/object_pictures.h"

namespace ksx {
namespace {

// Mixes `picture`, its top-left at `at`, into the surface under `area`; a coverage mask
// smaller than the picture repeats across it.
void BlendOnto(Canvas& canvas, const Rect& area, const PixelBuffer& picture, Point at,
               const SurfaceBlend& blend, const PixelBuffer* mask) {
  Surface32& surface = canvas.surface();
  // Surface parts plus the window origin, minus `at`, give the picture's column and row for each
  // surface pixel.
  const Point o = canvas.windowOrigin();
  for (const Rect& part : canvas.surfaceParts(area)) {
    const size_t n = size_t(part.right - part.left);
    const int64_t px = int64_t(part.left) + o.x - at.x;
    for (int32_t y = part.top; y < part.bottom; ++y) {
      const int64_t py = int64_t(y) + o.y - at.y;
      uint32_t* out = surface.pixels.data() + size_t(y) * size_t(surface.width) + part.left;
      const uint8_t* src = picture.row(int32_t(py)) + px * 3;
      if (!mask) {
        blend.blendRow(out, src, n);
        continue;
      }
      // The mask repeats vertically: its row is the picture row modulo the mask height.
      const uint8_t* maskRow = mask->row(int32_t(py % mask->height));
      for (size_t done = 0; done < n;) {
        const int64_t column = (px + int64_t(done)) % mask->width;
        // Each run ends at the mask's right edge and then wraps to column 0. With mask width 4, px
        // 6 and n 5, the first run is column 2 for 2 pixels, then column 0 for 3.
        const size_t run = std::min(n - done, size_t(mask->width - column));
        blend.blendRow(out + done, src + done * 3, run, maskRow + column * 3);
        done += run;
      }
    }
  }
}

}  // namespace

void DrawObjectPicture(Canvas& canvas, const PageObject& o, const PixelBuffer& picture, Point at) {
  // Buffers whose byte count is not width × height × 3 are skipped, so every row read below lies
  // inside the buffer.
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.rgb.size() != size_t(picture.width) * size_t(picture.height) * 3)
    return;
  const Rect area{at.x, at.y, SaturateTo<int32_t>(int64_t(at.x) + picture.width),
                  SaturateTo<int32_t>(int64_t(at.y) + picture.height)};
  if (!canvas.isVisible(area)) return;
  const PictureLookFields look{o};
  const bool keyed = look.keyed() != 0;
  const ColorRef key = look.keyColour();
  if (!look.blended()) {
    if (keyed) {
      canvas.drawPixelsKeyed(picture, at, key);
    } else {
      canvas.drawPixels(picture, at);
    }
    return;
  }
  // Blending mixes straight into the surface under the visible part of the picture.
  const Rect under = area.intersect(canvas.clipBox());
  // Nothing is blended when the visible part is empty or when PixelBlockBytes rejects its size.
  if (under.isEmpty() || !PixelBlockBytes(under.width(), under.height(), 3)) return;
  const PixelBuffer* mask = ShownPicture(look.coverage());
  SurfaceBlend blend = mask ? SurfaceBlend::Coverage(look.opacity()) : SurfaceBlend::Uniform(look.opacity());
  // The key's first and third bytes swap places, so 0x112233 becomes 0x332211 before it reaches
  // the blend.
  if (keyed) blend.setKey((key & 0xFF) << 16 | (key & 0xFF00) | (key >> 16 & 0xFF));
  BlendOnto(canvas, under, picture, at, blend, mask);
}

void DrawImage(DrawContext& context, PageObject& o) {
  Canvas& canvas = context.canvas;
  const Rect r = VisualRect(o);
  const Canvas::State saved = canvas.save();
  canvas.intersectClip(r);
  const ImageFields image{o};
  // Only the low 24 bits of the stored colour are used.
  if (image.useBackground()) canvas.fillRect(r, ColorRef(uint32_t(image.backgroundColour()) & 0xFFFFFF));
  if (const PixelBuffer* picture = ImageSourcePicture(o))
    DrawObjectPicture(canvas, o, *picture,
                      {SaturateTo<int32_t>(int64_t(r.left) + image.originX()),
                       SaturateTo<int32_t>(int64_t(r.top) + image.originY())});
  // The clip is restored first because the bars lie below and to the right of `r` and would
  // otherwise be clipped away.
  canvas.restore(saved);
  // No scroll bar windows exist, so the bars are pictures beside the view.
  DrawImageScrollBars(canvas, ImageScrollBarsOf(o), r);
}

Rect ImageBoundingRect(const PageObject& o) {
  const ImageScrollBars bars = ImageScrollBarsOf(o);
  Rect r = o.rect;
  // A vertical bar widens the rectangle by kScrollBarSide: a right edge of 100 becomes 116.
  if (bars.vertical) r.right = SaturateTo<int32_t>(int64_t(r.right) + kScrollBarSide);
  if (bars.horizontal) r.bottom = SaturateTo<int32_t>(int64_t(r.bottom) + kScrollBarSide);
  return r;
}

}  // namespace ksx
