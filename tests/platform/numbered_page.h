#pragma once
// A page whose pixels are all different, so a window pixel tells which page pixel it
// shows.
#include <numeric>
#include <vector>

#include "base/pixels.h"

namespace ksx::test {

inline Surface32 NumberedPage(int32_t w, int32_t h) {
  Surface32 page{w, h, std::vector<uint32_t>(size_t(w) * size_t(h))};
  std::iota(page.pixels.begin(), page.pixels.end(), 1u);
  return page;
}

inline uint32_t At(const Surface32& s, int32_t x, int32_t y) { return s.pixels[size_t(y) * size_t(s.width) + size_t(x)]; }

}  // namespace ksx::test
