/*
 * Scales and rotates an Image object's picture and moves its rectangle and view origin to match.
 * Every operation goes through Transform. Transform checks the sizes and starts the per-object
 * state from the source picture when needed (Start). It then computes the turned box, can place a
 * new rectangle so the pivot stays where it was on screen (Placed), and can render the picture,
 * coverage mask and polygon into the object's fields (Render). State in o.run.transform carries
 * across calls: angle, target size, pivot and the fractions lost to rounding. Each render starts
 * again from the source picture rather than from the last result.
 */
#include "render/image_transform.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include "base/numbers.h"
#include "document/object_fields/image_fields.h"
#include "document/object_fields/picture_look_fields.h"
#include "render/canvas.h"
#include "codecs/pixel_ops.h"
#include "render/object_pictures.h"

namespace ksx {
namespace {

// The largest side or coordinate that fits in an int32.
constexpr double kMaxSide = double(std::numeric_limits<int32_t>::max());

bool TransformMode(const PageObject& o) { return !ImageFields{o}.viewMode(); }

struct Size {
  int64_t w = 0, h = 0;
};

struct PointD {
  double x = 0, y = 0;
};

struct Trig {
  double c = 1, s = 0;
};

// Only 0, 90, 180 and 270 are exact. Any other angle, such as 45, goes through cos and sin.
Trig TrigOf(double degrees) {
  // Quarter turns are exact, so their boxes and pixel grids come out exact too.
  if (degrees == 0) return {1, 0};
  if (degrees == 90) return {0, 1};
  if (degrees == 180) return {-1, 0};
  if (degrees == 270) return {0, -1};
  const double r = degrees * (std::numbers::pi / 180.0);
  return {std::cos(r), std::sin(r)};
}

// The box that holds a picture of `s` turned by `t`; none when a side passes 32 bits.
std::optional<Size> RotatedBox(Size s, Trig t) {
  // A 100 × 50 picture at 90° gives a 50 × 100 box; at 45° each side is 150 × 0.7071 ≈ 106.07,
  // which rounds up to 107.
  const double bw = std::abs(double(s.w) * t.c) + std::abs(double(s.h) * t.s);
  const double bh = std::abs(double(s.w) * t.s) + std::abs(double(s.h) * t.c);
  // The tolerance keeps rounding noise from adding a whole column or row.
  const double w = std::max(1.0, std::ceil(bw - 1e-9));
  const double h = std::max(1.0, std::ceil(bh - 1e-9));
  if (w > kMaxSide || h > kMaxSide) return std::nullopt;
  return Size{int64_t(w), int64_t(h)};
}

// Where the point `p` of the untransformed picture (of size `source`) lies in `box`,
// the box of the picture scaled to `size` and turned by `t` about its centre.
PointD InBox(Point p, Size source, Size size, Trig t, Size box) {
  // The point is scaled to the new size, made relative to the centre, turned, and moved to the
  // box's centre. For a 100 × 50 source at 200 × 100 turned 90°, the box is 100 × 200, and corner
  // (0, 0) lands at (100, 0).
  const double dx = double(p.x) * double(size.w) / double(source.w) - double(size.w) / 2.0;
  const double dy = double(p.y) * double(size.h) / double(source.h) - double(size.h) / 2.0;
  return {double(box.w) / 2.0 + dx * t.c - dy * t.s, double(box.h) / 2.0 + dx * t.s + dy * t.c};
}

// The first transform operation starts from the untransformed picture, its pivot at
// the centre unless one was set.
void Start(PageObject& o, Size source) {
  ImageTransform& t = o.run.transform;
  // An existing start is kept; FitImageToRect clears `started` to force a reset.
  if (t.started && t.targetWidth > 0 && t.targetHeight > 0) return;
  t.started = true;
  t.angle = 0;
  t.targetWidth = int32_t(source.w);
  t.targetHeight = int32_t(source.h);
  // A pivot set earlier through SetImageOrigin survives the reset.
  if (!t.pivotSet) t.pivot = {int32_t(source.w / 2), int32_t(source.h / 2)};
}

std::optional<PixelBuffer> Scaled(const PixelBuffer& source, Size size) {
  // At the same size the source is returned unresampled.
  if (source.width == size.w && source.height == size.h) return source;
  auto out = PixelBuffer::Make(size.w, size.h);
  if (!out || !ResamplePixels(source, *out)) return std::nullopt;
  return out;
}

// Sampling positions that miss a whole pixel by rounding noise only are taken as whole,
// so quarter turns copy pixels exactly.
double Snap(double v) {
  const double r = std::nearbyint(v);
  return std::abs(v - r) < 1e-9 ? r : v;
}

// Inverse mapping: each pixel of `out` samples `source` bilinearly at the point that
// turns onto its centre. Neighbours outside the source are left out and the weights of
// the rest renormalised; the coverage is the weight inside the source times the
// mask, 0 outside the turned picture.
void Rotate(const PixelBuffer& source, const PixelBuffer* mask, Trig t, PixelBuffer& out,
            PixelBuffer& coverage) {
  const double sw = source.width, sh = source.height;
  const double cx = out.width / 2.0, cy = out.height / 2.0;
  for (int32_t y = 0; y < out.height; ++y) {
    uint8_t* dst = out.row(y);
    uint8_t* cov = coverage.row(y);
    const double dy = y + 0.5 - cy;
    for (int32_t x = 0; x < out.width; ++x, dst += 3, cov += 3) {
      const double dx = x + 0.5 - cx;
      // Inverse turn to source pixel-centre coordinates, so the sample at a whole value falls on
      // one pixel's centre.
      const double sx = Snap(dx * t.c + dy * t.s + sw / 2.0 - 0.5);
      const double sy = Snap(-dx * t.s + dy * t.c + sh / 2.0 - 0.5);
      // Points beyond the source's half-pixel border are skipped, and the pixel keeps what it was
      // made with.
      if (!(sx >= -0.5 && sx <= sw - 0.5 && sy >= -0.5 && sy <= sh - 0.5)) continue;
      const double fx0 = std::floor(sx), fy0 = std::floor(sy);
      const int64_t x0 = int64_t(fx0), y0 = int64_t(fy0);
      const double fx = sx - fx0, fy = sy - fy0;
      double weight = 0, sum[4] = {0, 0, 0, 0};
      for (int k = 0; k < 4; ++k) {
        // Bit 0 of k picks the right neighbour and bit 1 the lower one.
        const int64_t nx = x0 + (k & 1), ny = y0 + (k >> 1);
        const double w = ((k & 1) ? fx : 1 - fx) * ((k >> 1) ? fy : 1 - fy);
        // At sx = width - 0.5 the right neighbour lies outside and is dropped, so only half the
        // weight remains.
        if (w == 0 || nx < 0 || ny < 0 || nx >= source.width || ny >= source.height) continue;
        const uint8_t* p = source.row(int32_t(ny)) + nx * 3;
        for (int c = 0; c < 3; ++c) sum[c] += w * p[c];
        sum[3] += w * (mask ? mask->row(int32_t(ny))[nx * 3] : 255);
        weight += w;
      }
      if (weight <= 0) continue;
      // Colour is divided by the weight kept, so edge pixels keep full colour.
      for (int c = 0; c < 3; ++c) dst[c] = uint8_t(std::clamp(std::lround(sum[c] / weight), 0L, 255L));
      // Coverage is not renormalised: in the half-weight case above it is about 128. Only the
      // mask's first channel is read.
      cov[0] = cov[1] = cov[2] = uint8_t(std::clamp(std::lround(sum[3]), 0L, 255L));
    }
  }
}

void MaskByPolygon(PixelBuffer& coverage, const std::vector<Point>& polygon) {
  for (int32_t y = 0; y < coverage.height; ++y) {
    uint8_t* cov = coverage.row(y);
    for (int32_t x = 0; x < coverage.width; ++x, cov += 3)
      if (!PolygonContains(polygon, {x, y})) cov[0] = cov[1] = cov[2] = 0;
  }
}

struct Transformed {
  PixelBuffer picture;
  std::optional<PixelBuffer> mask;
  std::vector<Point> polygon;
};

// Picture 2, its mask and the current polygon for `size` at `angle`; none when a
// picture would pass the ceiling.
std::optional<Transformed> Render(const PageObject& o, const PixelBuffer& picture, Size size,
                                  double angle, Trig t, Size box) {
  auto scaled = Scaled(picture, size);
  if (!scaled) return std::nullopt;
  std::optional<PixelBuffer> scaledMask;
  // The saved mask is scaled with the picture so both stay pixel-aligned.
  if (const PixelBuffer* m = ShownPicture(ImageFields{o}.savedMask())) {
    scaledMask = Scaled(*m, size);
    if (!scaledMask) return std::nullopt;
  }
  Transformed r;
  // At angle 0 the box equals the size, so the scaled buffers serve unchanged.
  if (angle != 0) {
    auto out = PixelBuffer::Make(box.w, box.h);
    auto coverage = PixelBuffer::Make(box.w, box.h);
    if (!out || !coverage) return std::nullopt;
    Rotate(*scaled, scaledMask ? &*scaledMask : nullptr, t, *out, *coverage);
    r.picture = std::move(*out);
    r.mask = std::move(coverage);
  } else {
    r.picture = std::move(*scaled);
    r.mask = std::move(scaledMask);
  }
  if (!o.points.empty()) {
    const Size source{picture.width, picture.height};
    for (Point v : o.points) {
      // Polygon points are in untransformed picture coordinates and are carried into the box like
      // any picture point.
      const PointD q = InBox(v, source, size, t, box);
      r.polygon.push_back({SaturateTo<int32_t>(std::round(q.x)), SaturateTo<int32_t>(std::round(q.y))});
    }
    if (!r.mask) {
      // Without a mask, a fully opaque one is made so the polygon has something to cut.
      r.mask = PixelBuffer::Make(box.w, box.h);
      if (!r.mask) return std::nullopt;
      std::fill(r.mask->rgb.begin(), r.mask->rgb.end(), uint8_t(255));
    }
    MaskByPolygon(*r.mask, r.polygon);
  }
  return r;
}

// Where the rectangle of `outer` size goes that holds the picture's new box at `inset`,
// placed so the pivot lands where it was on screen; with what rounding took off. In
// view mode the rectangle itself stands for the picture's box.
struct Placement {
  Rect rect;
  double leftoverX = 0, leftoverY = 0;
};

std::optional<Placement> Placed(const PageObject& o, Size source, Size size, Trig t, Size box,
                                Size outer, Size inset) {
  const ImageTransform& tr = o.run.transform;
  const Trig oldTrig = TrigOf(tr.angle);
  const Size oldSize{tr.targetWidth, tr.targetHeight};
  const auto oldBox = RotatedBox(oldSize, oldTrig);
  if (!oldBox) return std::nullopt;
  // Where the pivot was under the previous angle and size, and where it will be now; the rectangle
  // moves by the difference.
  const PointD before = InBox(tr.pivot, source, oldSize, oldTrig, *oldBox);
  const PointD after = InBox(tr.pivot, source, size, t, box);
  const bool shifted = TransformMode(o);
  const ImageFields image{o};
  // The previous leftover is added back so repeated small steps do not drift. In transform mode
  // the view origin also counts, since the picture sits there.
  const double x = o.rect.left + tr.leftoverX + (shifted ? image.originX() : 0) + before.x -
                   after.x - double(inset.w);
  const double y = o.rect.top + tr.leftoverY + (shifted ? image.originY() : 0) + before.y -
                   after.y - double(inset.h);
  // Rounding 10.6 gives left 11 and leftover -0.4, which is stored for the next call.
  const double left = std::round(x), top = std::round(y);
  const double right = left + double(outer.w), bottom = top + double(outer.h);
  constexpr double lo = std::numeric_limits<int32_t>::min();
  if (!(left >= lo && top >= lo && right <= kMaxSide && bottom <= kMaxSide)) return std::nullopt;
  return Placement{{int32_t(left), int32_t(top), int32_t(right), int32_t(bottom)}, x - left, y - top};
}

void ReapplyOrigin(PageObject& o) {
  const ImageFields image{o};
  ScrollImageView(o, image.originX(), image.originY());
}

bool ValidSide(double v) { return std::isfinite(v) && v >= 1 && v <= kMaxSide; }

// The core. `outer`, when given, is the rectangle's size with the picture's box centred
// in it; otherwise the rectangle is the box.
bool Transform(PageObject& o, double width, double height, double angle, bool apply,
               bool updateRect, std::optional<Size> outer = std::nullopt) {
  // Sides must be finite and between 1 and the int32 maximum.
  if (!ValidSide(width) || !ValidSide(height) || !std::isfinite(angle)) return false;
  const ImageFields image{o};
  const PictureLookFields look{o};
  const PixelBuffer* picture = ShownPicture(image.source());
  if (!picture) return false;
  const Size source{picture->width, picture->height};
  // Sides are truncated: 10.9 becomes 10.
  const Size size{int64_t(width), int64_t(height)};
  Start(o, source);
  const double a = NormaliseAngle(angle);
  const Trig t = TrigOf(a);
  const auto box = RotatedBox(size, t);
  if (!box) return false;

  std::optional<Placement> rect;
  if (updateRect) {
    const Size frame = outer.value_or(*box);
    // The box is centred in the frame: a 60-wide box in a 100-wide frame sits 20 in. Without
    // `outer` the frame is the box and the inset is 0.
    rect = Placed(o, source, size, t, *box, frame, {(frame.w - box->w + 1) / 2, (frame.h - box->h + 1) / 2});
    if (!rect) return false;
  }
  if (apply) {
    auto result = Render(o, *picture, size, a, t, *box);
    if (!result) return false;
    image.transformed() = BlockOf(std::move(result->picture));
    if (result->mask) {
      look.coverage() = BlockOf(std::move(*result->mask));
    } else {
      look.coverage().reset();
    }
    o.run.transform.polygon = std::move(result->polygon);
    image.showsTransformed() = 1;
    // DrawObjectPicture uses coverage only when blending, so a turned or polygon-cut picture turns
    // blending on at full opacity to hide its corners.
    if ((a != 0 || !o.points.empty()) && !look.blended()) {
      look.blended() = 1;
      look.opacity() = 1.0;
    }
  }
  // The angle and size are recorded even when only the rectangle moves.
  ImageTransform& tr = o.run.transform;
  tr.angle = a;
  tr.targetWidth = int32_t(size.w);
  tr.targetHeight = int32_t(size.h);
  if (rect) {
    o.rect = rect->rect;
    tr.leftoverX = rect->leftoverX;
    tr.leftoverY = rect->leftoverY;
    // The new rectangle changes the range the view origin may take, so the origin is clamped
    // again.
    ReapplyOrigin(o);
  }
  return true;
}

// The largest size of `source`'s proportions inside `frame`.
Size Fit(Size source, Size frame) {
  // The ratios are compared by cross-multiplying. Source 400 × 400 in frame 200 × 100 takes the
  // second branch and gives 100 × 100. Division truncates, and neither side drops below 1.
  if (frame.w * source.h <= frame.h * source.w)
    return {frame.w, std::max<int64_t>(1, frame.w * source.h / source.w)};
  return {std::max<int64_t>(1, frame.h * source.w / source.h), frame.h};
}

// A picture smaller than the view stays inside it; a larger one covers it.
int64_t ClampAxis(int64_t x, int64_t picture, int64_t view) {
  // Picture 50 in view 100 allows 0..50; picture 300 in view 100 allows -200..0.
  if (view >= picture) return std::clamp<int64_t>(x, 0, view - picture);
  return std::clamp<int64_t>(x, view - picture, 0);
}

}  // namespace

const PixelBuffer* ImageSourcePicture(const PageObject& o) {
  const ImageFields image{o};
  // The transformed picture is shown only while its flag is 1 and the picture exists; otherwise
  // the source is.
  if (image.showsTransformed() == 1)
    if (const PixelBuffer* p = ShownPicture(image.transformed())) return p;
  return ShownPicture(image.source());
}

double NormaliseAngle(double angle) {
  if (!std::isfinite(angle)) return 0;
  double a;
  if (angle < 0) {
    // -90 gives m 90 and then 270; -720 gives 0.
    const double m = std::fmod(-angle, 360.0);
    a = m == 0 ? 0 : 360.0 - m;
  } else {
    a = std::fmod(angle, 360.0);
  }
  // 360 less a sliver rounds to 360: a full turn.
  return a >= 360.0 || a == 0 ? 0.0 : a;
}

void ScrollImageView(PageObject& o, double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  const PixelBuffer* p = ImageSourcePicture(o);
  // With no picture the sizes count as 0, so the origin is held within 0..view.
  const int64_t w = p ? p->width : 0, h = p ? p->height : 0;
  const int64_t viewW = o.rect.width(), viewH = o.rect.height();
  const ImageFields image{o};
  // Transform mode centres by keepProportions, view mode by the centred flag.
  const bool centred = TransformMode(o) ? image.keepProportions() != 0 : image.centred() != 0;
  if (centred) {
    // View 100 with picture 51 gives 25; with picture 301 it gives -100.
    image.originX() = SaturateTo<int32_t>((viewW - w + 1) / 2);
    image.originY() = SaturateTo<int32_t>((viewH - h + 1) / 2);
    return;
  }
  image.originX() = SaturateTo<int32_t>(ClampAxis(SaturateTo<int32_t>(x), w, viewW));
  image.originY() = SaturateTo<int32_t>(ClampAxis(SaturateTo<int32_t>(y), h, viewH));
}

void SetImageOrigin(PageObject& o, double x, double y) {
  const ImageFields image{o};
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  ImageTransform& t = o.run.transform;
  // Only the pivot moves; the picture and rectangle stay until the next transform.
  t.pivot = {SaturateTo<int32_t>(x), SaturateTo<int32_t>(y)};
  t.pivotSet = true;
  if (const PixelBuffer* p = ShownPicture(image.source())) Start(o, {p->width, p->height});
}

bool TransformImage(PageObject& o, double width, double height, double angle,
                    bool applyToPicture, bool updateRect) {
  return Transform(o, width, height, angle, applyToPicture, updateRect);
}

void ResizeImage(PageObject& o, double width, double height) {
  const ImageFields image{o};
  if (!ValidSide(width) || !ValidSide(height)) return;
  const PixelBuffer* p = ShownPicture(image.source());
  if (!p) return;
  const Size source{p->width, p->height};
  Start(o, source);
  const double angle = o.run.transform.angle;
  const Size frame{int64_t(width), int64_t(height)};
  bool done;
  // In view mode only the rectangle changes; the picture is not re-rendered.
  if (!TransformMode(o)) {
    done = Transform(o, width, height, angle, false, true);
  } else if (image.keepProportions() && std::fmod(angle, 90.0) == 0) {
    const bool turned = angle == 90 || angle == 270;
    const Size fit = Fit(source, turned ? Size{frame.h, frame.w} : frame);
    done = Transform(o, double(fit.w), double(fit.h), angle, true, true, frame);
  } else {
    // Other angles, or no kept proportions, stretch to the exact size.
    done = Transform(o, width, height, angle, true, true);
  }
  if (done) ReapplyOrigin(o);
}

void RotateImageTo(PageObject& o, double angle) {
  const ImageFields image{o};
  if (!TransformMode(o) || !std::isfinite(angle)) return;
  const PixelBuffer* p = ShownPicture(image.source());
  if (!p) return;
  Start(o, {p->width, p->height});
  const ImageTransform& t = o.run.transform;
  // The target size is kept, so only the angle changes.
  Transform(o, t.targetWidth, t.targetHeight, angle, true, true);
}

void RotateImageRel(PageObject& o, double delta) {
  const ImageFields image{o};
  if (!std::isfinite(delta)) return;
  const PixelBuffer* p = ShownPicture(image.source());
  if (!p) return;
  Start(o, {p->width, p->height});
  // The sum may pass 360 or go below 0; Transform normalises it.
  RotateImageTo(o, o.run.transform.angle + delta);
}

void ZoomImageView(PageObject& o, double percent) {
  const ImageFields image{o};
  if (!std::isfinite(percent) || percent < 1) return;
  const PixelBuffer* p = ShownPicture(image.source());
  if (!p) return;
  // Sizes come from the source at the percentage, truncated: 150% of 33 is 49.
  const double width = std::trunc(p->width * percent / 100.0);
  const double height = std::trunc(p->height * percent / 100.0);
  if (TransformMode(o)) {
    ResizeImage(o, width, height);
    return;
  }
  Start(o, {p->width, p->height});
  const PixelBuffer* before = ImageSourcePicture(o);
  // The sizes are copied now because Transform replaces the transformed picture this pointer may
  // refer to.
  const double oldW = before->width, oldH = before->height;
  const double x = image.originX(), y = image.originY();
  // The rectangle stays put; only the picture inside the view changes.
  if (!Transform(o, width, height, o.run.transform.angle, true, false)) return;
  const PixelBuffer* after = ImageSourcePicture(o);
  image.zoomed() = 1;
  image.zoomPercent() = SaturateTo<int32_t>(percent);
  // The same picture point stays at the view's top-left.
  ScrollImageView(o, std::round(x * after->width / oldW), std::round(y * after->height / oldH));
}

void RestoreImage(PageObject& o) {
  const ImageFields image{o};
  const PixelBuffer* p = ShownPicture(image.source());
  if (!p) return;
  // Back to the source size at angle 0, with the rectangle moved to match.
  if (!Transform(o, p->width, p->height, 0, true, true)) return;
  if (!TransformMode(o)) image.zoomed() = 0;
}

void FitImageToRect(PageObject& o) {
  const ImageFields image{o};
  const PixelBuffer* p = ShownPicture(image.source());
  if (!p || o.rect.isEmpty()) return;
  const Size source{p->width, p->height};
  // Clearing `started` makes Start reset the angle and target size to the source.
  o.run.transform.started = false;
  Start(o, source);
  const Size frame{o.rect.width(), o.rect.height()};
  const Size size = image.keepProportions() ? Fit(source, frame) : frame;
  // The rectangle stays; the origin is then clamped or centred within it.
  if (Transform(o, double(size.w), double(size.h), 0, true, false)) ReapplyOrigin(o);
}

void ImageOpacity(PageObject& o, double percent) {
  const PictureLookFields look{o};
  if (!std::isfinite(percent)) return;
  // 50 gives 0.5; the value is not clamped here.
  o.opacity = percent / 100.0;
  look.blended() = 1;
}

}  // namespace ksx
