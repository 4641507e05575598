#pragma once
// Small pictures whose pixels show where each of them ended up.
#include <cstdint>

#include "base/pixels.h"
#include "script/script_random.h"

namespace ksx::test {

// Rows top to bottom. A blue field with a white grid every 16 pixels and a red mark in
// the top-left corner, or an orange field with dark diagonal stripes and a green mark.
inline Surface32 OldPage(int32_t w, int32_t h) {
  Surface32 s{w, h, std::vector<uint32_t>(size_t(w) * size_t(h))};
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint32_t px = 0xFF000000u | uint32_t(40 + y * 100 / h) << 16 | uint32_t(80 + x * 100 / w) << 8 | 200;
      if (x % 16 == 0 || y % 16 == 0) px = 0xFFFFFFFFu;
      if (x < 12 && y < 12) px = 0xFFFF0000u;
      s.pixels[size_t(y) * size_t(w) + size_t(x)] = px;
    }
  return s;
}

inline Surface32 NewPage(int32_t w, int32_t h) {
  Surface32 s{w, h, std::vector<uint32_t>(size_t(w) * size_t(h))};
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint32_t px = 0xFF000000u | uint32_t(250) << 16 | uint32_t(120 + y * 80 / h) << 8 | uint32_t(x * 60 / w);
      if ((x + y) % 20 < 4) px = 0xFF603010u;
      if (x < 12 && y < 12) px = 0xFF00C000u;
      s.pixels[size_t(y) * size_t(w) + size_t(x)] = px;
    }
  return s;
}

// A 24-bit picture (rows top to bottom) of soft shapes for effects that treat a picture.
inline PixelBuffer Photo(int32_t w, int32_t h) {
  PixelBuffer p = *PixelBuffer::Make(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint8_t* q = p.row(y) + x * 3;
      const int32_t dx = x - w / 3, dy = y - h / 2;
      const bool disc = dx * dx + dy * dy < (h / 3) * (h / 3);
      q[0] = uint8_t(disc ? 230 : x * 255 / w);
      q[1] = uint8_t(disc ? 200 - dy : 60 + y * 150 / h);
      q[2] = uint8_t(disc ? 40 : ((x / 8 + y / 8) % 2) * 160 + 40);
    }
  return p;
}

// The seeded draws the player gives transitions and effects.
inline auto Draws(uint32_t seed = 1) {
  return [r = ScriptRandom(seed)]() mutable { return r.next(); };
}

}  // namespace ksx::test
