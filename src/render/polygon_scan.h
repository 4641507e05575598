#pragma once
// The one even-odd scan shared by the polygon fill, its region and its hit test, so the
// three always agree: pixel (x, y) is inside when an odd number of edges cross the row's
// centre line y + 0.5 at or left of the pixel's centre x + 0.5.
#include <algorithm>
#include <cstdint>
#include <span>

#include "base/geometry.h"

namespace ksx::polygon_scan {

// Where edge a → b crosses row y: the first pixel x whose centre lies at or right of the
// crossing, or none when the edge does not cross the row. Vertices lie on whole
// numbers and centres on halves, so a centre line never passes through a vertex.
// The edge's crossing of row y as num / den (den > 0): the first pixel right of it is
// ceil(num / den). False when the edge does not cross the row.
inline bool Crossing(Point a, Point b, int64_t y, __int128& num, __int128& den) {
  if (a.y == b.y) return false;
  if (a.y > b.y) std::swap(a, b);
  if (y < a.y || y >= b.y) return false;
  const __int128 dy = int64_t(b.y) - a.y;
  const __int128 dx = int64_t(b.x) - a.x;
  // crossing x = a.x + (2(y − a.y) + 1) dx / 2dy; smallest x with crossing ≤ x + 0.5.
  num = 2 * dy * a.x + (2 * (__int128(y) - a.y) + 1) * dx - dy;
  den = 2 * dy;
  return true;
}

inline bool FirstPixelRightOf(Point a, Point b, int64_t y, int64_t& xs) {
  __int128 num, den;
  if (!Crossing(a, b, y, num, den)) return false;
  __int128 q = num / den;
  if (num % den != 0 && num > 0) ++q;  // ceiling; division truncates towards zero
  xs = int64_t(q);
  return true;
}

// Whether edge a → b crosses row y at or left of pixel x's centre — the first pixel
// right of the crossing is x or before — without the division (ceil(n/d) ≤ x ⇔ n ≤ x·d).
inline bool CrossesAtOrLeftOf(Point a, Point b, int64_t y, int64_t x) {
  __int128 num, den;
  return Crossing(a, b, y, num, den) && num <= __int128(x) * den;
}

// Calls f(xs) for every edge crossing row y.
template <typename F>
void ForEachCrossing(std::span<const Point> points, int64_t y, F&& f) {
  const size_t n = points.size();
  for (size_t i = 0; i < n; ++i) {
    int64_t xs;
    if (FirstPixelRightOf(points[i], points[(i + 1) % n], y, xs)) f(xs);
  }
}

// The rows a polygon may cover, [top, bottom).
inline void RowRange(std::span<const Point> points, int64_t& top, int64_t& bottom) {
  top = INT64_MAX;
  bottom = INT64_MIN;
  for (const Point& p : points) {
    top = std::min<int64_t>(top, p.y);
    bottom = std::max<int64_t>(bottom, p.y);
  }
}

}  // namespace ksx::polygon_scan
