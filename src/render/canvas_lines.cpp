// Lines: Bresenham paths with the last pixel left out, dotted and wide pens.
#include <algorithm>
#include <vector>

#include "render/canvas.h"

namespace ksx {
namespace {

struct PathPixel {
  int64_t x;
  int64_t y;
};

// The minor-axis offset of step i on a line of `major` steps rising `minor`: i × minor /
// major rounded to the nearest whole number, halves rounded down, so each step of the
// major axis has exactly one pixel.
int64_t MinorOffset(int64_t i, int64_t major, int64_t minor) {
  return int64_t((2 * __int128(i) * minor + major - 1) / (2 * __int128(major)));
}

}  // namespace

void Canvas::strokeLine(Point from, Point to) {
  if (pen_.style == Pen::Style::Null) return;
  const std::vector<Rect>& clip = deviceClip();
  if (clip.empty()) return;
  Rect box;
  for (const Rect& c : clip) box = box.unite(c);

  const int64_t x0 = int64_t(from.x) - origin_.x, y0 = int64_t(from.y) - origin_.y;
  const int64_t dx = int64_t(to.x) - from.x, dy = int64_t(to.y) - from.y;
  const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  const bool xMajor = adx >= ady;
  const int64_t steps = xMajor ? adx : ady;  // pixels 0 … steps − 1; `to` is left out
  if (steps == 0) return;

  const int32_t width = std::clamp(pen_.width, int32_t(1), kMaxPenWidth);
  const int64_t lo = (width - 1) / 2, hi = width / 2;  // the square spans x − lo … x + hi
  // Only the steps whose square can reach the clip box along the major axis.
  const int64_t m0 = xMajor ? x0 : y0;
  const int64_t sign = (xMajor ? dx : dy) < 0 ? -1 : 1;
  const int64_t mMin = (xMajor ? box.left : box.top) - hi;
  const int64_t mMax = (xMajor ? box.right : box.bottom) - 1 + lo;
  int64_t first = sign > 0 ? mMin - m0 : m0 - mMax;
  int64_t last = sign > 0 ? mMax - m0 : m0 - mMin;
  first = std::max<int64_t>(first, 0);
  last = std::min<int64_t>(last, steps - 1);
  if (first > last) return;

  const int64_t minorAbs = xMajor ? ady : adx;
  const int64_t minorSign = (xMajor ? dy : dx) < 0 ? -1 : 1;
  auto at = [&](int64_t i) {
    const int64_t major = m0 + sign * i;
    const int64_t minor = (xMajor ? y0 : x0) + minorSign * MinorOffset(i, steps, minorAbs);
    return xMajor ? PathPixel{major, minor} : PathPixel{minor, major};
  };

  const uint32_t colour = SurfaceColour(pen_.colour);
  if (width == 1) {
    const bool dotted = pen_.style == Pen::Style::Dot;
    for (int64_t i = first; i <= last; ++i) {
      if (dotted && (i & 1)) continue;
      const PathPixel p = at(i);
      plotDevice(p.x, p.y, colour);
    }
    return;
  }

  // Wide pens: the union of the squares, row by row. Bresenham paths are monotone in both
  // axes, so the squares reaching one row come from a run of consecutive path pixels
  // whose first and last give the row's span.
  std::vector<PathPixel> path;
  path.reserve(size_t(last - first + 1));
  for (int64_t i = first; i <= last; ++i) path.push_back(at(i));
  if (path.front().y > path.back().y) std::reverse(path.begin(), path.end());
  const int64_t rowFirst = std::max<int64_t>(path.front().y - lo, box.top);
  const int64_t rowLast = std::min<int64_t>(path.back().y + hi, box.bottom - 1);
  size_t begin = 0, end = 0;  // path pixels with y in [row − hi, row + lo]
  for (int64_t row = rowFirst; row <= rowLast; ++row) {
    while (end < path.size() && path[end].y <= row + lo) ++end;
    while (begin < end && path[begin].y < row - hi) ++begin;
    if (begin == end) continue;
    const int64_t xa = path[begin].x, xb = path[end - 1].x;
    const int64_t left = std::max<int64_t>(std::min(xa, xb) - lo, box.left);
    const int64_t right = std::min<int64_t>(std::max(xa, xb) + hi + 1, box.right);
    if (left < right) fillDevice({int32_t(left), int32_t(row), int32_t(right), int32_t(row + 1)}, colour);
  }
}

void Canvas::lineTo(Point p) {
  strokeLine(position_, p);
  position_ = p;
}

void Canvas::polyline(std::span<const Point> points) {
  if (points.empty()) return;
  const Point keep = position_;
  position_ = points[0];
  for (size_t i = 1; i < points.size(); ++i) lineTo(points[i]);
  position_ = keep;  // like GDI's Polyline, the current position stays
}

}  // namespace ksx
