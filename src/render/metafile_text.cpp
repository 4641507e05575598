// Text records: the selected font at the size the mapping gives it, drawn with the
// text colour at the mapped reference point. Turning and mirroring move the reference
// point only; the letters stay upright, along the font's own escapement.
#include <cmath>

#include "base/numbers.h"
#include "render/fonts/font_cache.h"
#include "render/metafile_device.h"
#include "render/text_out.h"

namespace ksx {
namespace {

constexpr uint32_t kTaUpdateCp = 1;
constexpr uint32_t kTaPlacement = kTaCenter | kTaBaseline;  // the bits TextOut places by

// A logical size at the mapping's scale, never shrunk to 0 when it was not 0.
int32_t Scaled(int32_t size, double scale) {
  if (size == 0) return 0;
  const int32_t s = SaturateTo<int32_t>(std::round(size * scale));
  return s != 0 ? s : (size < 0 ? -1 : 1);
}

}  // namespace

void MetafileDevice::textOut(DPoint reference, std::string_view text, const std::optional<LogicalBox>& opaque,
                             const std::optional<LogicalBox>& clip) {
  const Canvas::State keep = canvas_.save();
  if (clip) {
    if (const std::optional<Rect> box = deviceBox(clip->a, clip->b)) canvas_.intersectClip(*box);
  }
  if (opaque) fillArea(opaque->a, {opaque->b.x - opaque->a.x, opaque->b.y - opaque->a.y}, dc_.backgroundColour);

  const Affine t = toTarget();
  const double sx = std::hypot(t.m11, t.m12), sy = std::hypot(t.m21, t.m22);
  FontRecord record = dc_.font;
  record.height = Scaled(record.height, sy);
  record.width = Scaled(record.width, sx);
  const Font& font = fonts_.get(record);

  const bool followsPosition = dc_.textAlign & kTaUpdateCp;
  if (followsPosition) reference = dc_.position;
  const std::optional<Point> at = ToPixel(t.apply(reference));
  if (at && !text.empty()) {
    const uint32_t align = dc_.textAlign & kTaPlacement;
    if (dc_.backgroundMode == kOpaque && !font.rotated()) {
      // The cell behind the letters takes the background colour.
      const TextSize size = TextExtent(font, text);
      const uint32_t horizontal = align & kTaCenter, vertical = align & kTaBaseline;
      const int32_t left = horizontal == kTaCenter ? at->x - size.width / 2
                           : horizontal == kTaRight ? at->x - size.width
                                                    : at->x;
      const int32_t top = vertical == kTaBaseline ? at->y - font.ascent()
                          : vertical == kTaBottom ? at->y - size.height
                                                  : at->y;
      canvas_.fillRect({left, top, SaturateTo<int32_t>(int64_t(left) + size.width),
                        SaturateTo<int32_t>(int64_t(top) + size.height)},
                       dc_.backgroundColour);
    }
    TextOut(canvas_, font, *at, text, align, dc_.textColour);
  }
  if (followsPosition && sx > 0) dc_.position.x += TextExtent(font, text).width / sx;
  canvas_.restore(keep);
}

}  // namespace ksx
