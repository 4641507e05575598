#pragma once
// Client-pixel geometry with the Windows conventions: a rectangle holds left/top and
// excludes right/bottom.
#include <algorithm>
#include <cstdint>

namespace ksx {

struct Point {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  int64_t width() const { return int64_t(right) - left; }
  int64_t height() const { return int64_t(bottom) - top; }
  bool isEmpty() const { return right <= left || bottom <= top; }
  bool contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  // Both saturate at the int32 range: rectangles come from documents.
  Rect offset(int32_t dx, int32_t dy) const {
    return {Clamp(int64_t(left) + dx), Clamp(int64_t(top) + dy), Clamp(int64_t(right) + dx), Clamp(int64_t(bottom) + dy)};
  }
  Rect inflate(int32_t d) const {
    return {Clamp(int64_t(left) - d), Clamp(int64_t(top) - d), Clamp(int64_t(right) + d), Clamp(int64_t(bottom) + d)};
  }
  Rect intersect(const Rect& o) const {
    Rect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
    return r.isEmpty() ? Rect{} : r;
  }
  // The bounding box; an empty rectangle adds nothing.
  Rect unite(const Rect& o) const {
    if (isEmpty()) return o;
    if (o.isEmpty()) return *this;
    return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right), std::max(bottom, o.bottom)};
  }
  friend bool operator==(const Rect&, const Rect&) = default;

 private:
  static int32_t Clamp(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
};

}  // namespace ksx
