#include "render/transitions/height_map.h"

#include <algorithm>
#include <cstddef>

namespace ksx {
namespace {

// The points of one axis of the square that the page's corner depends on: every point
// before the page's edge, and for each level the one grid line at or past the edge.
// Points beyond are never computed, so a long, thin page does not cost its square.
class Axis {
 public:
  Axis(int64_t extent, int64_t side) : extent_(extent) {
    for (int64_t s = 1; s <= side; s *= 2) beyond_.push_back((extent + s - 1) / s * s);
    std::sort(beyond_.begin(), beyond_.end());
    beyond_.erase(std::unique(beyond_.begin(), beyond_.end()), beyond_.end());
  }
  int64_t slots() const { return extent_ + int64_t(beyond_.size()); }
  int64_t slot(int64_t p) const {
    if (p < extent_) return p;
    return extent_ + (std::lower_bound(beyond_.begin(), beyond_.end(), p) - beyond_.begin());
  }

 private:
  int64_t extent_;
  std::vector<int64_t> beyond_;
};

}  // namespace

HeightMap MakeHeightMap(int32_t width, int32_t height, const RandomDraw& random) {
  HeightMap map;
  if (width < 1 || height < 1) return map;
  int64_t side = 1;
  while (side < std::max(width, height)) side *= 2;
  const Axis rows(height, side), cols(width, side);
  std::vector<int32_t> grid(size_t(rows.slots() * cols.slots()), 0);
  auto at = [&](int64_t row, int64_t col) -> int32_t& {
    return grid[size_t(rows.slot(row) * cols.slots() + cols.slot(col))];
  };
  for (int64_t size = side; size >= 2; size /= 2) {
    const int64_t half = size / 2;
    const int32_t t = int32_t(5 + 0.5 * double(size));
    // The average plus (r mod t) − t / 2, r from −16383 to 16384, the remainder signed as r.
    auto displaced = [&](int64_t sum, int64_t count) {
      const int32_t r = random() - 16383;
      return int32_t(sum / count + r % t - t / 2);
    };
    // Only the squares that reach into the page.
    for (int64_t row = 0; row < height; row += size)
      for (int64_t col = 0; col < width; col += size) {
        const int64_t h = at(row, col), e = at(row, col + size);
        const int64_t g = at(row + size, col), f = at(row + size, col + size);
        at(row + half, col + half) = displaced(h + e + g + f, 4);
        if (row == 0) at(row, col + half) = displaced(h + e, 2);
        if (col == 0) at(row + half, col) = displaced(h + g, 2);
        at(row + size, col + half) = displaced(g + f, 2);
        at(row + half, col + size) = displaced(e + f, 2);
      }
  }
  map.width = width;
  map.height = height;
  map.values.resize(size_t(width) * size_t(height));
  for (int32_t r = 0; r < height; ++r)
    std::copy_n(grid.begin() + std::ptrdiff_t(r) * cols.slots(), width, map.values.begin() + std::ptrdiff_t(r) * width);
  const auto [lo, hi] = std::minmax_element(map.values.begin(), map.values.end());
  map.min = *lo;
  map.max = *hi;
  return map;
}

}  // namespace ksx
