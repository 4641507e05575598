#pragma once
// The coordinate arithmetic of metafile playback: affine transforms in the XFORM
// convention and the flattening of curves into points.
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/geometry.h"

namespace ksx {

struct DPoint {
  double x = 0;
  double y = 0;
};

// x' = x·m11 + y·m21 + dx, y' = x·m12 + y·m22 + dy.
struct Affine {
  double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;

  DPoint apply(DPoint p) const { return {p.x * m11 + p.y * m21 + dx, p.x * m12 + p.y * m22 + dy}; }
  // This transform first, then `next`.
  Affine then(const Affine& next) const;
  double determinant() const { return m11 * m22 - m12 * m21; }
  bool axisAligned() const { return m12 == 0 && m21 == 0; }
  bool finite() const;
  // How much lengths grow on average (for pen widths and font heights).
  double scale() const { return std::sqrt(std::fabs(determinant())); }
};

// A transformed point on the pixel grid: rounded to the nearest pixel, limited to a
// range every later sum stays inside. None for a point that is not finite.
std::optional<Point> ToPixel(DPoint p);

// Points of the cubic Bézier curve p0 p1 p2 p3 after p0, `segments` of them.
void FlattenBezier(DPoint p0, DPoint p1, DPoint p2, DPoint p3, int segments,
                   std::vector<DPoint>& out);
// How many segments a curve of this length (in pixels) is flattened into.
int CurveSegments(double pixelLength);

// The ellipse inscribed in box (l, t, r, b), `segments` points around it.
std::vector<DPoint> EllipsePoints(double l, double t, double r, double b, int segments);

// The arc of that ellipse from the ray towards `start` to the ray towards `end`,
// counter-clockwise as seen on a y-down screen unless `clockwise`; a whole turn when
// the rays coincide. Both end points included.
std::vector<DPoint> ArcPoints(double l, double t, double r, double b, DPoint start, DPoint end,
                              bool clockwise, int segments);

// A rectangle whose corners are quarters of an ellipse of cornerW × cornerH.
std::vector<DPoint> RoundRectPoints(double l, double t, double r, double b, double cornerW,
                                    double cornerH, int segmentsPerCorner);

// The part of polygon `points` inside `box` (Sutherland–Hodgman); the alternate-rule
// coverage inside the box is unchanged.
std::vector<Point> ClipPolygon(const std::vector<Point>& points, const Rect& box);

}  // namespace ksx
