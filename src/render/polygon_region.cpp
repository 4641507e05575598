// The polygon's pixels as a region and as a hit test, by the fill's own scan.
#include <algorithm>
#include <vector>

#include "render/canvas.h"
#include "render/polygon_scan.h"

namespace ksx {

// Each edge, including the closing edge from the last point back to the first, toggles the result
// when it crosses row p.y at or left of p.x. This is the same test the region's spans use, and
// with no points the result is false.
bool PolygonContains(std::span<const Point> points, Point p) {
  bool inside = false;
  const size_t n = points.size();
  for (size_t i = 0; i < n; ++i) {
    const Point& next = i + 1 < n ? points[i + 1] : points[0];
    if (polygon_scan::CrossesAtOrLeftOf(points[i], next, p.y, p.x)) inside = !inside;
  }
  return inside;
}

// Rows run from the lowest to the highest vertex y, clipped to the limit. Each row's crossings are
// sorted and paired into one-pixel-high spans, clipped on the left and right. For the square
// (0,0), (4,0), (4,4), (0,4), every row 0…3 gives the crossings 0 and 4, which is the span [0, 4).
Region PolygonRegion(std::span<const Point> points, const Rect& limit) {
  if (limit.isEmpty()) return {};
  int64_t top, bottom;
  polygon_scan::RowRange(points, top, bottom);
  top = std::max<int64_t>(top, limit.top);
  bottom = std::min<int64_t>(bottom, limit.bottom);
  std::vector<Rect> rects;
  std::vector<int64_t> xs;
  for (int64_t y = top; y < bottom; ++y) {
    xs.clear();
    polygon_scan::ForEachCrossing(points, y, [&](int64_t x) { xs.push_back(x); });
    std::sort(xs.begin(), xs.end());
    for (size_t i = 0; i + 1 < xs.size(); i += 2) {
      const int64_t l = std::max<int64_t>(xs[i], limit.left);
      const int64_t r = std::min<int64_t>(xs[i + 1], limit.right);
      if (l < r) rects.push_back({int32_t(l), int32_t(y), int32_t(r), int32_t(y + 1)});
    }
  }
  return Region::FromRects(rects);
}

Region PolygonRegion(std::span<const Point> points) {
  constexpr int32_t k = kPolygonRegionLimit;
  return PolygonRegion(points, {-k, -k, k, k});
}

}  // namespace ksx
