/*
 * Builds 24-bit pixel buffers, a one-colour bitmap file in memory and a bare image object for the
 * rendering tests. Pixels take three bytes each, and Solid and PixelAt convert between a ColorRef
 * and that order.
 */
#pragma once
// Small `Image` objects and pictures for the picture kinds' tests.
#include <cstdint>
#include <utility>
#include <vector>

#include "base/pixels.h"
#include "document/page_object.h"
#include "render/object_pictures.h"

namespace ksx::testing {

// Every pixel the same, its bytes in stored order.
inline PixelBuffer Filled(int32_t w, int32_t h, uint8_t first, uint8_t second, uint8_t third) {
  PixelBuffer p = *PixelBuffer::Make(w, h);
  for (size_t i = 0; i < p.rgb.size(); i += 3) {
    p.rgb[i] = first;
    p.rgb[i + 1] = second;
    p.rgb[i + 2] = third;
  }
  return p;
}

inline PixelBuffer Solid(int32_t w, int32_t h, uint32_t colorRef) {
  // The ColorRef's lowest byte is stored first, matching PixelAt, which rebuilds the colour with
  // Rgb from the bytes in order.
  return Filled(w, h, uint8_t(colorRef), uint8_t(colorRef >> 8), uint8_t(colorRef >> 16));
}

// Every pixel different: red from the column, green from the row.
inline PixelBuffer Numbered(int32_t w, int32_t h) {
  PixelBuffer p = *PixelBuffer::Make(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint8_t* q = p.row(y) + x * 3;
      q[0] = uint8_t(10 + x * 20);
      q[1] = uint8_t(10 + y * 20);
      q[2] = 99;
    }
  return p;
}

inline uint32_t PixelAt(const PixelBuffer& p, int32_t x, int32_t y) {
  const uint8_t* q = p.row(y) + x * 3;
  return Rgb(q[0], q[1], q[2]);
}

// A bottom-up 24-bit bitmap file of one colour.
inline std::vector<uint8_t> BmpFile(int32_t w, int32_t h, uint32_t colorRef) {
  // Bitmap rows are padded to a multiple of four bytes: a width of 3 needs 9 bytes and gets 12,
  // the padding left zero.
  const uint32_t stride = (uint32_t(w) * 3 + 3) / 4 * 4;
  std::vector<uint8_t> f(54 + size_t(stride) * h, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = uint8_t(v >> (8 * i));
  };
  f[0] = 'B';
  f[1] = 'M';
  put32(2, uint32_t(f.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, uint32_t(w));
  put32(22, uint32_t(h));
  f[26] = 1;
  f[28] = 24;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint8_t* p = &f[54 + size_t(y) * stride + size_t(x) * 3];
      // The file stores each pixel with the ColorRef's high byte first, the reverse of
      // PixelBuffer's order.
      p[0] = uint8_t(colorRef >> 16);
      p[1] = uint8_t(colorRef >> 8);
      p[2] = uint8_t(colorRef);
    }
  return f;
}

inline PageObject MakeImage(Rect rect, PixelBuffer picture, bool transformMode = false) {
  PageObject o;
  o.kind = ObjectKind::Image;
  o.rect = rect;
  o.picture1 = BlockOf(std::move(picture));
  // Only the source picture is set; v1 selects transform mode, without which the rotate helpers
  // leave the object unchanged.
  o.settingsV.v1 = transformMode ? 1 : 0;
  return o;
}

}  // namespace ksx::testing
