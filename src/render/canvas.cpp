/*
 * Canvas draws onto a Surface32 in surface pixels, turning each logical coordinate into a surface
 * one by subtracting the window origin. Every drawing routine loops over deviceClip(), a cached
 * list of clip rectangles already cut to the surface, and works only on each rectangle's
 * intersection with its target. The cache is rebuilt lazily: the origin and clip setters and
 * restore() mark it stale through clipChanged(), and a change in surface size is caught on the
 * next read. Pictures arrive as 3-byte RGB rows and are written as opaque 0xFFRRGGBB pixels.
 */
#include "render/canvas.h"

#include <algorithm>
#include <cstring>

#include "base/numbers.h"
#include "codecs/surface_ops.h"

namespace ksx {
namespace {

// A surface whose pixel store does not match its size counts as empty.
bool Usable(const Surface32& s) {
  // The product is taken in size_t so large sizes do not overflow int; a store larger than width ×
  // height still counts as usable.
  return s.width > 0 && s.height > 0 && s.pixels.size() >= size_t(s.width) * size_t(s.height);
}

// Saturates rather than wraps, so a shape far off the surface becomes a rectangle at the int32
// edge and still misses every clip part.
Rect Clamped(int64_t left, int64_t top, int64_t right, int64_t bottom) {
  return {SaturateTo<int32_t>(left), SaturateTo<int32_t>(top), SaturateTo<int32_t>(right),
          SaturateTo<int32_t>(bottom)};
}

// Blends one 8-bit channel at `shift` and puts it back there. For example, colour 200, pixel 100,
// c = 128 gives (25600 + 12700) / 255 = 150. The sum is at most 255 × 255, so the result stays
// within 0…255 and never spills into the next channel.
uint32_t MixChannel(uint32_t colour, uint32_t pixel, uint32_t c, int shift) {
  const uint32_t a = colour >> shift & 0xFF, b = pixel >> shift & 0xFF;
  return (a * c + b * (255 - c)) / 255 << shift;
}

// A picture whose byte count does not match its size draws nothing.
bool WellFormed(const PixelBuffer& p) {
  // Requires exactly three bytes per pixel, so any row and column index inside width × height
  // stays inside `rgb`.
  return p.width > 0 && p.height > 0 &&
         p.rgb.size() == size_t(p.width) * size_t(p.height) * 3;
}

inline uint32_t FromRgb(const uint8_t* px) {
  // Bytes are taken as red, green, blue and packed into an opaque surface pixel.
  return 0xFF000000u | uint32_t(px[0]) << 16 | uint32_t(px[1]) << 8 | px[2];
}

}  // namespace

// The device-clip cache starts stale, so the first draw builds it.
Canvas::Canvas(Surface32& surface) : surface_(&surface) {}

void Canvas::setWindowOrigin(Point origin) {
  origin_ = origin;
  // The device clip depends on the origin, so it must be rebuilt; otherwise drawing would keep the
  // old offset.
  clipChanged();
}

void Canvas::setClip(const Region& clip) {
  clip_ = clip;
  clipChanged();
}

void Canvas::clearClip() {
  clip_.reset();
  clipChanged();
}

void Canvas::intersectClip(const Rect& r) { intersectClip(Region(r)); }

void Canvas::intersectClip(const Region& r) {
  // Without a clip everything may be drawn, so the new clip is `r` itself; the surface
  // limit is applied when drawing.
  clip_ = clip_ ? clip_->intersect(r) : r;
  clipChanged();
}

void Canvas::restore(const State& s) {
  origin_ = s.origin;
  clip_ = s.clip;
  pen_ = s.pen;
  brush_ = s.brush;
  // The current line position is not part of State and is left unchanged.
  clipChanged();
}

Rect Canvas::toDevice(const Rect& r) const {
  // The subtraction runs in 64 bits, so left = INT32_MIN with origin.x = 10 saturates to INT32_MIN
  // instead of wrapping to a large positive value.
  return Clamped(int64_t(r.left) - origin_.x, int64_t(r.top) - origin_.y,
                 int64_t(r.right) - origin_.x, int64_t(r.bottom) - origin_.y);
}

const std::vector<Rect>& Canvas::deviceClip() const {
  const Surface32& s = *surface_;
  static const std::vector<Rect> kNothing;
  // An unusable surface yields an empty list, so every drawing loop does nothing.
  if (!Usable(s)) return kNothing;  // checked every time: the store may change under us
  // The cache is reused only while it is valid and the surface still has the size it was built
  // for.
  if (deviceClipValid_ && clipSurfaceWidth_ == s.width && clipSurfaceHeight_ == s.height)
    return deviceClip_;
  deviceClip_.clear();
  const Rect whole{0, 0, s.width, s.height};
  if (!clip_) {
    deviceClip_.push_back(whole);
  } else {
    for (const Rect& r : clip_->rects()) {
      // Parts outside the surface are dropped here, so later pixel indexing never leaves the
      // store. The order of the region's rectangles is kept.
      const Rect d = toDevice(r).intersect(whole);
      if (!d.isEmpty()) deviceClip_.push_back(d);
    }
  }
  deviceClipValid_ = true;
  clipSurfaceWidth_ = s.width;
  clipSurfaceHeight_ = s.height;
  return deviceClip_;
}

Rect Canvas::clipBox() const {
  Rect box;
  for (const Rect& r : deviceClip()) box = box.unite(r);
  if (box.isEmpty()) return {};
  // The box is united in surface pixels and then shifted back by the origin into logical
  // coordinates.
  return Clamped(int64_t(box.left) + origin_.x, int64_t(box.top) + origin_.y,
                 int64_t(box.right) + origin_.x, int64_t(box.bottom) + origin_.y);
}

bool Canvas::isVisible(const Rect& r) const {
  if (r.isEmpty()) return false;
  const Rect d = toDevice(r);
  for (const Rect& c : deviceClip()) {
    if (!c.intersect(d).isEmpty()) return true;
  }
  return false;
}

std::vector<Rect> Canvas::surfaceParts(const Rect& r) const {
  std::vector<Rect> parts;
  if (r.isEmpty()) return parts;
  const Rect d = toDevice(r);
  for (const Rect& c : deviceClip()) {
    const Rect part = c.intersect(d);
    if (!part.isEmpty()) parts.push_back(part);
  }
  return parts;
}

void Canvas::fillDevice(const Rect& r, uint32_t pixel) {
  if (r.isEmpty()) return;
  const int32_t stride = surface_->width;
  // The clip's bands run top to bottom: those above are skipped at once, and the loop ends
  // at the first below. A clip of one band per row (a shape) stays cheap for each span.
  const std::vector<Rect>& clip = deviceClip();
  // This relies on the clip being sorted top to bottom: every part lying wholly above `r` comes
  // first and is skipped by binary search.
  auto first = std::partition_point(clip.begin(), clip.end(), [&](const Rect& c) { return c.bottom <= r.top; });
  for (auto it = first; it != clip.end() && it->top < r.bottom; ++it) {
    const Rect& c = *it;
    const Rect part = c.intersect(r);
    if (part.isEmpty()) continue;
    const size_t n = size_t(part.right - part.left);
    // One row filled, the others copied from it: copies run at memory speed.
    uint32_t* first = surface_->pixels.data() + size_t(part.top) * stride + part.left;
    std::fill_n(first, n, pixel);
    for (int32_t y = part.top + 1; y < part.bottom; ++y)
      std::memcpy(surface_->pixels.data() + size_t(y) * stride + part.left, first, n * sizeof(uint32_t));
  }
}

// Coordinates are 64-bit, so points outside the int32 range simply match no part. The first part
// containing the point gets it.
void Canvas::plotDevice(int64_t x, int64_t y, uint32_t pixel) {
  for (const Rect& c : deviceClip()) {
    if (y < c.top) break;  // bands run top to bottom
    if (x >= c.left && x < c.right && y < c.bottom) {
      surface_->pixels[size_t(y) * surface_->width + size_t(x)] = pixel;
      return;
    }
  }
}

void Canvas::setPixel(Point p, ColorRef colour) {
  plotDevice(int64_t(p.x) - origin_.x, int64_t(p.y) - origin_.y, SurfaceColour(colour));
}

std::optional<ColorRef> Canvas::pixel(Point p) const {
  const Surface32& s = *surface_;
  const int64_t x = int64_t(p.x) - origin_.x, y = int64_t(p.y) - origin_.y;
  // Reads are limited only by the surface, not by the clip.
  if (!Usable(s) || x < 0 || y < 0 || x >= s.width || y >= s.height) return std::nullopt;
  return ColorRefOf(s.pixels[size_t(y) * s.width + size_t(x)]);
}

void Canvas::fillRect(const Rect& r, ColorRef colour) {
  fillDevice(toDevice(r), SurfaceColour(colour));
}

void Canvas::fillRegion(const Region& region, ColorRef colour) {
  for (const Rect& r : region.rects()) fillRect(r, colour);
}

void Canvas::invertRect(const Rect& r, ColorRef colour) {
  const Rect d = toDevice(r);
  if (d.isEmpty()) return;
  // The mask has no alpha bits, so pixels stay opaque. Inverting twice with the same colour
  // restores the original pixels.
  const uint32_t mask = SurfaceColour(colour) & 0xFFFFFF;
  for (const Rect& c : deviceClip()) {
    const Rect part = c.intersect(d);
    // An empty part gives no rows, so no test is needed.
    for (int32_t y = part.top; y < part.bottom; ++y) {
      uint32_t* row = surface_->pixels.data() + size_t(y) * surface_->width;
      for (int32_t x = part.left; x < part.right; ++x) row[x] ^= mask;
    }
  }
}

void Canvas::drawFocusRect(const Rect& r) {
  if (r.isEmpty()) return;
  // A checkerboard anchored on the top-left corner: along every edge it alternates,
  // and each outline pixel is visited once, so a second call restores the pixels.
  const int64_t left = int64_t(r.left) - origin_.x, top = int64_t(r.top) - origin_.y;
  const int64_t right = left + r.width(), bottom = top + r.height();
  // Each edge strip is inverted on the pixels whose distance from the rectangle's top-left is
  // even, so the corner pixel (left, top) is always inverted.
  auto invertIfOn = [&](int64_t l, int64_t t, int64_t rr, int64_t b) {
    const Rect strip = Clamped(l, t, rr, b);
    for (const Rect& c : deviceClip()) {
      const Rect part = c.intersect(strip);
      for (int32_t y = part.top; y < part.bottom; ++y) {
        uint32_t* row = surface_->pixels.data() + size_t(y) * surface_->width;
        int32_t x = part.left;
        // An odd offset starts on the next pixel, which keeps the checkerboard continuous across
        // clip parts and strips.
        if (((x - left) + (y - top)) & 1) ++x;
        for (; x < part.right; x += 2) row[x] ^= 0xFFFFFF;
      }
    }
  };
  invertIfOn(left, top, right, top + 1);
  // These size checks stop a row or column from being inverted twice. For a 3 × 3 rectangle, the
  // top and bottom rows get 3 pixels each and each side gets its single middle pixel.
  if (bottom - top > 1) invertIfOn(left, bottom - 1, right, bottom);
  if (bottom - top > 2) {
    invertIfOn(left, top + 1, left + 1, bottom - 1);
    if (right - left > 1) invertIfOn(right - 1, top + 1, right, bottom - 1);
  }
}

void Canvas::drawPixels(const PixelBuffer& picture, Point at) {
  if (!WellFormed(picture)) return;
  const int64_t dx = int64_t(at.x) - origin_.x, dy = int64_t(at.y) - origin_.y;
  const Rect target = Clamped(dx, dy, dx + picture.width, dy + picture.height);
  for (const Rect& c : deviceClip()) {
    const Rect part = c.intersect(target);
    for (int32_t y = part.top; y < part.bottom; ++y) {
      // The picture row and column are the surface position minus the picture's device offset (dx,
      // dy).
      const uint8_t* src = picture.row(int32_t(y - dy)) + (part.left - dx) * 3;
      uint32_t* out = surface_->pixels.data() + size_t(y) * surface_->width + part.left;
      RgbRowToSurface(src, out, size_t(part.right - part.left));
    }
  }
}

void Canvas::drawPixelsKeyed(const PixelBuffer& picture, Point at, ColorRef key) {
  if (!WellFormed(picture)) return;
  const int64_t dx = int64_t(at.x) - origin_.x, dy = int64_t(at.y) - origin_.y;
  const Rect target = Clamped(dx, dy, dx + picture.width, dy + picture.height);
  const uint32_t keyPixel = SurfaceColour(key);
  for (const Rect& c : deviceClip()) {
    const Rect part = c.intersect(target);
    for (int32_t y = part.top; y < part.bottom; ++y) {
      const uint8_t* src = picture.row(int32_t(y - dy)) + (part.left - dx) * 3;
      uint32_t* out = surface_->pixels.data() + size_t(y) * surface_->width + part.left;
      const int32_t n = part.right - part.left;
      for (int32_t i = 0; i < n; ++i, src += 3) {
        const uint32_t px = FromRgb(src);
        // The comparison covers the whole pixel including alpha; both sides are opaque, so only
        // the colour decides.
        if (px != keyPixel) out[i] = px;
      }
    }
  }
}

void Canvas::stretchPixels(const PixelBuffer& picture, const Rect& target) {
  if (!WellFormed(picture)) return;
  const bool flipX = target.left > target.right, flipY = target.top > target.bottom;
  const Rect norm{std::min(target.left, target.right), std::min(target.top, target.bottom),
                  std::max(target.left, target.right), std::max(target.top, target.bottom)};
  if (norm.isEmpty()) return;
  const int64_t dw = norm.width(), dh = norm.height();
  const Rect d = toDevice(norm);
  // These are the unclamped device offsets of the normalised target, used to index target columns
  // and rows from zero.
  const int64_t ox = int64_t(norm.left) - origin_.x, oy = int64_t(norm.top) - origin_.y;
  std::vector<int32_t> sourceX;
  for (const Rect& c : deviceClip()) {
    const Rect part = c.intersect(d);
    if (part.isEmpty()) continue;
    // Source column of each target column of this part, worked out once.
    sourceX.resize(size_t(part.right - part.left));
    for (int32_t x = part.left; x < part.right; ++x) {
      int64_t j = x - ox;
      if (flipX) j = dw - 1 - j;
      // Column j maps to source column j × width / dw. A 4-pixel picture on 8 target pixels gives
      // 0,0,1,1,2,2,3,3. Since j < dw, the index is always below width.
      sourceX[size_t(x - part.left)] = int32_t(j * picture.width / dw);
    }
    for (int32_t y = part.top; y < part.bottom; ++y) {
      int64_t j = y - oy;
      if (flipY) j = dh - 1 - j;
      // Mirroring reverses j before scaling, so the mirrored image covers the same target pixels.
      const uint8_t* src = picture.row(int32_t(j * picture.height / dh));
      uint32_t* out = surface_->pixels.data() + size_t(y) * surface_->width + part.left;
      for (size_t i = 0; i < sourceX.size(); ++i) out[i] = FromRgb(src + size_t(sourceX[i]) * 3);
    }
  }
}

void Canvas::copySurface(const Surface32& source, const Rect& sourceRect, Point at) {
  if (!Usable(source)) return;
  const Rect src = sourceRect.intersect({0, 0, source.width, source.height});
  if (src.isEmpty()) return;
  // The target of the part of the source rectangle that exists.
  const int64_t tx = int64_t(at.x) + (src.left - int64_t(sourceRect.left)) - origin_.x;
  const int64_t ty = int64_t(at.y) + (src.top - int64_t(sourceRect.top)) - origin_.y;
  const Rect target = Clamped(tx, ty, tx + src.width(), ty + src.height());
  const std::vector<Rect>& clip = deviceClip();
  // Within one surface a clip of several parts could read what another part just wrote:
  // then the source is set aside first.
  const bool same = &source == surface_;
  Surface32 kept;
  const Surface32* from = &source;
  int64_t fromLeft = src.left, fromTop = src.top;
  // A single clip part copied row by row in the right order is enough, so only several parts on
  // the same surface pay for the temporary copy.
  if (same && clip.size() > 1) {
    kept.width = int32_t(src.width());
    kept.height = int32_t(src.height());
    kept.pixels.resize(size_t(kept.width) * size_t(kept.height));
    for (int32_t y = 0; y < kept.height; ++y)
      std::memcpy(kept.pixels.data() + size_t(y) * kept.width,
                  source.pixels.data() + size_t(src.top + y) * source.width + src.left,
                  size_t(kept.width) * sizeof(uint32_t));
    from = &kept;
    fromLeft = fromTop = 0;
  }
  for (const Rect& c : clip) {
    const Rect part = c.intersect(target);
    if (part.isEmpty()) continue;
    const size_t n = size_t(part.right - part.left) * sizeof(uint32_t);
    auto copyRow = [&](int32_t y) {
      const uint32_t* in = from->pixels.data() + size_t(y - ty + fromTop) * from->width +
                           size_t(part.left - tx + fromLeft);
      uint32_t* to = surface_->pixels.data() + size_t(y) * surface_->width + part.left;
      // memmove allows overlap within a row when source and target lie on the same surface row.
      std::memmove(to, in, n);
    };
    // Copying within one surface downwards must start at the bottom row.
    if (from == surface_ && ty > src.top) {
      for (int32_t y = part.bottom - 1; y >= part.top; --y) copyRow(y);
    } else {
      for (int32_t y = part.top; y < part.bottom; ++y) copyRow(y);
    }
  }
}

std::optional<PixelBuffer> Canvas::readPixels(const Rect& r) const {
  if (r.isEmpty()) return std::nullopt;
  auto out = PixelBuffer::Make(r.width(), r.height());
  // Make returning nothing is passed on as none.
  if (!out) return std::nullopt;
  const Surface32& s = *surface_;
  // An unusable surface still gives a buffer of the requested size; no pixels are copied into it.
  if (!Usable(s)) return out;
  const Rect d = toDevice(r).intersect({0, 0, s.width, s.height});
  const int64_t ox = int64_t(r.left) - origin_.x, oy = int64_t(r.top) - origin_.y;
  for (int32_t y = d.top; y < d.bottom; ++y) {
    const uint32_t* from = s.pixels.data() + size_t(y) * s.width + d.left;
    // Output positions are relative to r's top-left, so parts of r outside the surface are left as
    // Make created them.
    uint8_t* to = out->row(int32_t(y - oy)) + (d.left - ox) * 3;
    for (int32_t x = d.left; x < d.right; ++x, ++from, to += 3) {
      // Unpacks 0xFFRRGGBB into red, green and blue bytes; alpha is dropped.
      to[0] = uint8_t(*from >> 16);
      to[1] = uint8_t(*from >> 8);
      to[2] = uint8_t(*from);
    }
  }
  return out;
}

void Canvas::fillCoverage(Point at, int32_t width, int32_t height,
                          std::span<const uint8_t> coverage, ColorRef colour) {
  // The size check runs in 64 bits, so width × height cannot overflow; a mask of the wrong length
  // draws nothing.
  if (width <= 0 || height <= 0 || coverage.size() != uint64_t(width) * uint64_t(height))
    return;
  const uint32_t c32 = SurfaceColour(colour);
  const int64_t ox = int64_t(at.x) - origin_.x, oy = int64_t(at.y) - origin_.y;
  const Rect target = Clamped(ox, oy, ox + width, oy + height);
  for (const Rect& c : deviceClip()) {
    const Rect part = c.intersect(target);
    for (int32_t y = part.top; y < part.bottom; ++y) {
      const uint8_t* cov = coverage.data() + size_t(y - oy) * size_t(width) + size_t(part.left - ox);
      uint32_t* out = surface_->pixels.data() + size_t(y) * surface_->width + part.left;
      for (int32_t x = part.left; x < part.right; ++x, ++cov, ++out) {
        const uint32_t k = *cov;
        // Zero coverage leaves the pixel untouched and full coverage writes the colour directly.
        // Any other value blends each channel and forces alpha to 0xFF.
        if (k == 0) continue;
        if (k == 255) {
          *out = c32;
          continue;
        }
        *out = 0xFF000000u | MixChannel(c32, *out, k, 16) | MixChannel(c32, *out, k, 8) |
               MixChannel(c32, *out, k, 0);
      }
    }
  }
}

}  // namespace ksx
