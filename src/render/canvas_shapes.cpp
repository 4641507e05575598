// Rectangles, ellipses and polygons: the inside with the brush, the outline with the pen.
#include <algorithm>
#include <cmath>
#include <vector>

#include "render/canvas.h"
#include "render/polygon_scan.h"

namespace ksx {
namespace {

// The largest X with X² × b² ≤ a² × (b² − e²), for 0 ≤ |e| < b: how far from the centre
// (in quarter pixels) a row of an ellipse with axes a and b (quarter pixels) reaches.
int64_t HalfSpan(int64_t a, int64_t b, int64_t e) {
  constexpr int64_t kExact = int64_t(1) << 30;  // below this the check fits 128 bits
  if (a < kExact && b < kExact) {
    // A double estimate is within a step or two; the exact check settles it.
    int64_t x = int64_t(double(a) * std::sqrt(double(b - e) * double(b + e)) / double(b));
    const __int128 rhs = __int128(a) * a * ((__int128(b) * b) - __int128(e) * e);
    const __int128 b2 = __int128(b) * b;
    while (x > 0 && __int128(x) * x * b2 > rhs) --x;
    while (__int128(x + 1) * (x + 1) * b2 <= rhs) ++x;
    return x;
  }
  const long double root = std::sqrt((long double)(b - e) * (long double)(b + e));
  return int64_t((long double)a * root / (long double)b);
}

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

// The pixels of one row inside an ellipse sampled at pixel centres. The ellipse has the
// box's centre and half-axes (count − ½) / 2, so small ones stay round; only
// |row − centre| matters, so it is symmetric. Every row keeps at least its middle
// pixels and the middle rows span the whole box, so even a thin ellipse reaches all four
// sides of its box.
struct EllipseRows {
  int64_t left, top, right, bottom;  // pixels, all included
  bool span(int64_t y, int64_t& x0, int64_t& x1) const {
    if (y < top || y > bottom || right < left) return false;
    const int64_t columns = right - left + 1;
    const int64_t a = 2 * columns - 1, b = 2 * (bottom - top + 1) - 1;
    const int64_t e = 4 * y - 2 * (top + bottom);  // quarter pixels from the centre
    int64_t x = e >= -2 && e <= 2 ? 2 * columns - 2 : HalfSpan(a, b, e);
    x = std::max<int64_t>(x, columns % 2 ? 0 : 2);
    const int64_t c = 2 * (left + right);
    x0 = CeilDiv(c - x, 4);
    x1 = FloorDiv(c + x, 4);
    return x0 <= x1;
  }
};

}  // namespace

void Canvas::fillSpan(int64_t y, int64_t x0, int64_t x1, uint32_t pixel) {
  if (x0 > x1 || y < INT32_MIN || y >= INT32_MAX) return;
  x0 = std::max<int64_t>(x0, INT32_MIN);
  x1 = std::min<int64_t>(x1, int64_t(INT32_MAX) - 1);
  if (x0 > x1) return;
  fillDevice({int32_t(x0), int32_t(y), int32_t(x1 + 1), int32_t(y + 1)}, pixel);
}

void Canvas::rectangle(const Rect& given) {
  const Rect r{std::min(given.left, given.right), std::min(given.top, given.bottom),
               std::max(given.left, given.right), std::max(given.top, given.bottom)};
  if (r.isEmpty()) return;
  const std::optional<ColorRef> fill =
      brush_.hollow ? std::nullopt : std::optional<ColorRef>(brush_.colour);
  if (pen_.style == Pen::Style::Null) {
    // GDI draws a pen-less rectangle one pixel smaller: the outline's right and bottom
    // lines are not filled.
    if (fill) fillRect({r.left, r.top, r.right - 1, r.bottom - 1}, *fill);
    return;
  }
  if (fill) fillRect({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, *fill);
  if (pen_.style == Pen::Style::Solid && pen_.width <= 1) {
    const ColorRef c = pen_.colour;
    fillRect({r.left, r.top, r.right, r.top + 1}, c);
    fillRect({r.left, r.bottom - 1, r.right, r.bottom}, c);
    fillRect({r.left, r.top + 1, r.left + 1, r.bottom - 1}, c);
    fillRect({r.right - 1, r.top + 1, r.right, r.bottom - 1}, c);
    return;
  }
  const Point corners[] = {{r.left, r.top},
                           {r.right - 1, r.top},
                           {r.right - 1, r.bottom - 1},
                           {r.left, r.bottom - 1},
                           {r.left, r.top}};
  for (size_t i = 0; i + 1 < std::size(corners); ++i) strokeLine(corners[i], corners[i + 1]);
}

void Canvas::ellipse(const Rect& given) {
  const int64_t left = std::min(given.left, given.right), right = std::max(given.left, given.right);
  const int64_t top = std::min(given.top, given.bottom), bottom = std::max(given.top, given.bottom);
  const std::optional<uint32_t> fill =
      brush_.hollow ? std::nullopt : std::optional<uint32_t>(SurfaceColour(brush_.colour));
  const int64_t l = left - origin_.x, t = top - origin_.y;
  if (pen_.style == Pen::Style::Null) {
    // As with rectangles, one pixel smaller without a pen.
    if (right - 2 - left > 0 && bottom - 2 - top > 0)
      rasterEllipse(l, t, right - 2 - origin_.x, bottom - 2 - origin_.y, std::nullopt, 1, fill);
    return;
  }
  if (right - 1 - left <= 0 || bottom - 1 - top <= 0) return;
  // A dotted outline would need the ring's pixels in path order; it draws solid.
  rasterEllipse(l, t, right - 1 - origin_.x, bottom - 1 - origin_.y, SurfaceColour(pen_.colour),
                std::clamp(pen_.width, int32_t(1), kMaxPenWidth), fill);
}

void Canvas::rasterEllipse(int64_t left, int64_t top, int64_t right, int64_t bottom,
                           std::optional<uint32_t> outline, int32_t penWidth,
                           std::optional<uint32_t> inside) {
  const std::vector<Rect>& clip = deviceClip();
  if (clip.empty()) return;
  Rect box;
  for (const Rect& c : clip) box = box.unite(c);
  const int64_t lo = (penWidth - 1) / 2, hi = penWidth / 2;
  const bool wide = outline && penWidth > 1;
  // A wide ring runs between the box grown by the pen's reach and the box shrunk by it.
  const EllipseRows outer = wide ? EllipseRows{left - lo, top - lo, right + hi, bottom + hi}
                                 : EllipseRows{left, top, right, bottom};
  const EllipseRows inner{left + hi + 1, top + hi + 1, right - lo - 1, bottom - lo - 1};
  const int64_t rowFirst = std::max<int64_t>(outer.top, box.top);
  const int64_t rowLast = std::min<int64_t>(outer.bottom, box.bottom - 1);
  for (int64_t y = rowFirst; y <= rowLast; ++y) {
    int64_t a, b;
    if (!outer.span(y, a, b)) continue;
    if (!outline) {
      if (inside) fillSpan(y, a, b, *inside);
      continue;
    }
    // The part of the row inside the ring: for a thin outline, the pixels whose four
    // neighbours are all in the ellipse, so the outline is closed and one pixel wide.
    int64_t ia = 0, ib = -1;
    if (wide) {
      if (!inner.span(y, ia, ib)) ib = ia - 1;
    } else {
      int64_t ua, ub, da, db;
      if (outer.span(y - 1, ua, ub) && outer.span(y + 1, da, db)) {
        ia = std::max({a + 1, ua, da});
        ib = std::min({b - 1, ub, db});
      }
    }
    ia = std::max(ia, a);
    ib = std::min(ib, b);
    if (ia > ib) {
      fillSpan(y, a, b, *outline);
      continue;
    }
    fillSpan(y, a, ia - 1, *outline);
    fillSpan(y, ib + 1, b, *outline);
    if (inside) fillSpan(y, ia, ib, *inside);
  }
}

void Canvas::polygon(std::span<const Point> points) {
  if (points.empty()) return;
  const std::vector<Rect>& clip = deviceClip();
  if (clip.empty()) return;
  if (!brush_.hollow) {
    Rect box;
    for (const Rect& c : clip) box = box.unite(c);
    int64_t top, bottom;
    polygon_scan::RowRange(points, top, bottom);
    const uint32_t colour = SurfaceColour(brush_.colour);
    const int64_t rowFirst = std::max<int64_t>(top, int64_t(box.top) + origin_.y);
    const int64_t rowLast = std::min<int64_t>(bottom, int64_t(box.bottom) + origin_.y) - 1;
    std::vector<int64_t> xs;
    for (int64_t y = rowFirst; y <= rowLast; ++y) {
      xs.clear();
      polygon_scan::ForEachCrossing(points, y, [&](int64_t x) { xs.push_back(x); });
      std::sort(xs.begin(), xs.end());
      for (size_t i = 0; i + 1 < xs.size(); i += 2)
        fillSpan(y - origin_.y, xs[i] - origin_.x, xs[i + 1] - 1 - origin_.x, colour);
    }
  }
  for (size_t i = 0; i < points.size() && points.size() > 1; ++i)
    strokeLine(points[i], points[(i + 1) % points.size()]);
}

}  // namespace ksx
