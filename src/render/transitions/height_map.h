#pragma once
// A random height map for the burning edge, made by midpoint displacement on a square
// whose side is the next power of two that holds the page; only the page's corner of it
// is kept.
#include <cstdint>
#include <vector>

#include "render/random_draw.h"

namespace ksx {

struct HeightMap {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<int32_t> values;  // width × height, storage row by storage row
  int32_t min = 0;
  int32_t max = 0;
};

HeightMap MakeHeightMap(int32_t width, int32_t height, const RandomDraw& random);

}  // namespace ksx
