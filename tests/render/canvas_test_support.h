#pragma once
// Small surfaces for drawing tests, and a text picture of them: one character per
// pixel, chosen by colour, rows joined by line feeds.
#include <map>
#include <string>

#include "render/canvas.h"

namespace ksx::testing {

inline Surface32 Blank(int32_t w, int32_t h, ColorRef colour = 0xFFFFFF) {
  Surface32 s;
  s.width = w;
  s.height = h;
  s.pixels.assign(size_t(w) * size_t(h), SurfaceColour(colour));
  return s;
}

inline ColorRef At(const Surface32& s, int32_t x, int32_t y) {
  return ColorRefOf(s.pixels[size_t(y) * s.width + x]);
}

// Colours missing from `legend` show as '?'.
inline std::string Art(const Surface32& s, const std::map<ColorRef, char>& legend) {
  std::string out;
  for (int32_t y = 0; y < s.height; ++y) {
    if (y) out += '\n';
    for (int32_t x = 0; x < s.width; ++x) {
      auto it = legend.find(At(s, x, y));
      out += it == legend.end() ? '?' : it->second;
    }
  }
  return out;
}

}  // namespace ksx::testing
