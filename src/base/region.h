#pragma once
// An area of client pixels as a set of non-overlapping rectangles: window outlines,
// clip areas and invalidated areas share it. The rectangles are kept in one canonical
// order (bands top to bottom, left to right inside a band, equal neighbouring bands
// merged), so two regions covering the same pixels compare equal.
#include <span>
#include <vector>

#include "base/geometry.h"

namespace ksx {

class Region {
 public:
  Region() = default;
  explicit Region(const Rect& r);
  // The union of any rectangles, overlapping or not; empty ones add nothing.
  static Region FromRects(std::span<const Rect> rects);

  const std::vector<Rect>& rects() const { return rects_; }
  bool isEmpty() const { return rects_.empty(); }
  Rect bounds() const;
  bool contains(Point p) const;
  bool intersects(const Rect& r) const;
  int64_t area() const;

  Region unite(const Region& o) const;
  Region subtract(const Region& o) const;
  Region intersect(const Region& o) const;
  Region exclusiveOr(const Region& o) const;
  Region offset(int32_t dx, int32_t dy) const;

  friend bool operator==(const Region&, const Region&) = default;

 private:
  // The set operation `op` (an internal operation code) of this region and `o`.
  Region combined(const Region& o, int op) const;
  std::vector<Rect> rects_;
};

}  // namespace ksx
