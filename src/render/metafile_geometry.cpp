/*
 * Does the coordinate arithmetic of metafile playback: composing and checking affine transforms,
 * snapping points to clamped integer pixels, turning Béziers, ellipses, arcs and rounded
 * rectangles into point lists, and clipping integer polygons to a box one edge per pass. The curve
 * functions return double points in the coordinates they are given; ToPixel rounds such points,
 * and ClipPolygon works on integer points.
 */
#include "render/metafile_geometry.h"

#include <algorithm>
#include <numbers>

namespace ksx {
namespace {

// Far outside any surface, yet small enough that sums and products of two coordinates
// stay exact in 64 bits.
constexpr double kCoordinateLimit = 1 << 26;

// Dividing by the radii gives the parametric angle used when the arc's points are generated, so a
// start point off the ellipse still picks the ray through it; a point straight above the centre
// gives π/2.
double AngleOf(DPoint centre, double rx, double ry, DPoint p) {
  // Angles grow counter-clockwise on a y-down screen.
  return std::atan2(-(p.y - centre.y) / ry, (p.x - centre.x) / rx);
}

}  // namespace

// Row vectors times this matrix, then n's: translating by dx 5 then scaling by 2 yields dx 10.
Affine Affine::then(const Affine& n) const {
  return {m11 * n.m11 + m12 * n.m21, m11 * n.m12 + m12 * n.m22,
          m21 * n.m11 + m22 * n.m21, m21 * n.m12 + m22 * n.m22,
          dx * n.m11 + dy * n.m21 + n.dx, dx * n.m12 + dy * n.m22 + n.dy};
}

bool Affine::finite() const {
  for (double v : {m11, m12, m21, m22, dx, dy})
    if (!std::isfinite(v)) return false;
  return true;
}

// Clamping to 2^26 keeps the int32 conversion defined for huge but finite values.
std::optional<Point> ToPixel(DPoint p) {
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
  const double x = std::clamp(std::round(p.x), -kCoordinateLimit, kCoordinateLimit);
  const double y = std::clamp(std::round(p.y), -kCoordinateLimit, kCoordinateLimit);
  return Point{int32_t(x), int32_t(y)};
}

// One segment per 4 pixels, held to 4..64: a length of 100 gives 25, 8 gives 4, and NaN or
// infinity gives 64.
int CurveSegments(double pixelLength) {
  if (!std::isfinite(pixelLength)) return 64;
  return int(std::clamp(pixelLength / 4, 4.0, 64.0));
}

void FlattenBezier(DPoint p0, DPoint p1, DPoint p2, DPoint p3, int segments,
                   std::vector<DPoint>& out) {
  // Starting at i = 1 leaves p0 to the caller; at i = segments, t is 1 and the point is exactly
  // p3.
  for (int i = 1; i <= segments; ++i) {
    const double t = double(i) / segments, u = 1 - t;
    // Cubic Bernstein weights; they sum to 1 for every t.
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    out.push_back({a * p0.x + b * p1.x + c * p2.x + d * p3.x,
                   a * p0.y + b * p1.y + c * p2.y + d * p3.y});
  }
}

std::vector<DPoint> EllipsePoints(double l, double t, double r, double b, int segments) {
  const DPoint c{(l + r) / 2, (t + b) / 2};
  const double rx = (r - l) / 2, ry = (b - t) / 2;
  std::vector<DPoint> out;
  out.reserve(size_t(segments));
  for (int i = 0; i < segments; ++i) {
    // Angle 0 is right of the centre; subtracting the sine makes the points run counter-clockwise
    // on a y-down screen, and the first point is not repeated at the end.
    const double a = 2 * std::numbers::pi * i / segments;
    out.push_back({c.x + rx * std::cos(a), c.y - ry * std::sin(a)});
  }
  return out;
}

std::vector<DPoint> ArcPoints(double l, double t, double r, double b, DPoint start, DPoint end,
                              bool clockwise, int segments) {
  const DPoint c{(l + r) / 2, (t + b) / 2};
  const double rx = (r - l) / 2, ry = (b - t) / 2;
  // A flat box would divide by zero in AngleOf, so it yields no points.
  if (rx == 0 || ry == 0) return {};
  const double from = AngleOf(c, rx, ry, start);
  double sweep = AngleOf(c, rx, ry, end) - from;
  const double turn = 2 * std::numbers::pi;
  // The sweep is forced strictly negative or positive, so equal rays give a full turn; from π/2 to
  // 0 counter-clockwise, -π/2 becomes 3π/2.
  if (clockwise) {
    while (sweep >= 0) sweep -= turn;
  } else {
    while (sweep <= 0) sweep += turn;
  }
  std::vector<DPoint> out;
  out.reserve(size_t(segments) + 1);
  for (int i = 0; i <= segments; ++i) {
    const double a = from + sweep * i / segments;
    out.push_back({c.x + rx * std::cos(a), c.y - ry * std::sin(a)});
  }
  return out;
}

std::vector<DPoint> RoundRectPoints(double l, double t, double r, double b, double cornerW,
                                    double cornerH, int segmentsPerCorner) {
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  // Half the corner size, capped at half the side so opposite corners never cross; negative corner
  // sizes count by magnitude.
  const double rx = std::min(std::fabs(cornerW) / 2, (r - l) / 2);
  const double ry = std::min(std::fabs(cornerH) / 2, (b - t) / 2);
  // Corner centres in drawing order: top-right, top-left, bottom-left, bottom-right.
  const DPoint centres[] = {{r - rx, t + ry}, {l + rx, t + ry}, {l + rx, b - ry}, {r - rx, b - ry}};
  std::vector<DPoint> out;
  out.reserve(4 * (size_t(segmentsPerCorner) + 1));
  for (int corner = 0; corner < 4; ++corner) {
    for (int i = 0; i <= segmentsPerCorner; ++i) {
      // Corner k spans angles kπ/2 to (k+1)π/2, so the first corner runs from the right edge to
      // the top edge; straight sides join consecutive corners.
      const double a = std::numbers::pi / 2 * (corner + double(i) / segmentsPerCorner);
      out.push_back({centres[corner].x + rx * std::cos(a), centres[corner].y - ry * std::sin(a)});
    }
  }
  return out;
}

std::vector<Point> ClipPolygon(const std::vector<Point>& points, const Rect& box) {
  // Each pass keeps one side of one box edge: inside(p) and where a → b crosses it.
  struct Edge {
    bool vertical;  // the edge is a line x = v, else y = v
    int64_t v;
    bool keepGreater;
  };
  const Edge edges[] = {{true, box.left, true},
                        {true, box.right, false},
                        {false, box.top, true},
                        {false, box.bottom, false}};
  std::vector<Point> in = points, out;
  for (const Edge& e : edges) {
    out.clear();
    const size_t n = in.size();
    // Widening to 64 bits keeps differences from v from overflowing int32.
    auto coord = [&](Point p) { return int64_t(e.vertical ? p.x : p.y); };
    auto inside = [&](Point p) { return e.keepGreater ? coord(p) >= e.v : coord(p) <= e.v; };
    auto cross = [&](Point a, Point b) {
      // cross is only called when a and b lie on opposite sides, so the divisor is never zero; a.x
      // 0, b.x 10 against x = 5 gives f 0.5.
      const double f = double(e.v - coord(a)) / double(coord(b) - coord(a));
      const double other = e.vertical ? a.y + f * (double(b.y) - a.y) : a.x + f * (double(b.x) - a.x);
      const int32_t o = int32_t(std::lround(other));
      return e.vertical ? Point{int32_t(e.v), o} : Point{o, int32_t(e.v)};
    };
    for (size_t i = 0; i < n; ++i) {
      // At i = 0, a is the last vertex, so the closing edge is clipped too.
      const Point a = in[(i + n - 1) % n], b = in[i];
      if (inside(b)) {
        if (!inside(a)) out.push_back(cross(a, b));
        out.push_back(b);
      } else if (inside(a)) {
        out.push_back(cross(a, b));
      }
    }
    in.swap(out);
    // An empty polygon stays empty, so later edges are skipped.
    if (in.empty()) break;
  }
  return in;
}

}  // namespace ksx
