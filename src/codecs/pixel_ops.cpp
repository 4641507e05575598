/*
 * Crops, blends and bilinearly resamples 24-bit pixel buffers. Each public function first checks
 * its buffers with WellFormed: positive size and exactly width × height × 3 bytes. Both blend
 * entry points run the one Blend routine, differing only in whether a key colour is passed.
 * ResamplePixels maps every target column and row to a source position with Position and mixes the
 * two neighbouring samples with integer weights.
 */
#include "codecs/pixel_ops.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace ksx {
namespace {

bool WellFormed(const PixelBuffer& p) {
  return p.width > 0 && p.height > 0 &&
         p.rgb.size() == size_t(p.width) * size_t(p.height) * 3;
}

// Shared by both blends; `key` is the left-out colour as red, green, blue, or none.
int Blend(PixelBuffer& target, const PixelBuffer& source, int x, int y, double opacity,
          const uint8_t* key) {
  // Blending a buffer into itself is refused outright, and so is any malformed buffer.
  if (&target == &source || !WellFormed(target) || !WellFormed(source)) return 0;
  const double a = std::isnan(opacity) ? 0.0 : std::clamp(opacity, 0.0, 1.0);
  const double keep = 1.0 - a;
  // Clipping is done in 64 bits because x plus the source width can pass the int range. For
  // example, x = −2, source width 5 and target width 10 cover target columns 0 … 2, read from
  // source column 2 on.
  const int64_t x0 = std::max<int64_t>(x, 0);
  const int64_t x1 = std::min<int64_t>(int64_t(x) + source.width, target.width);
  const int64_t y0 = std::max<int64_t>(y, 0);
  const int64_t y1 = std::min<int64_t>(int64_t(y) + source.height, target.height);
  if (x0 >= x1 || y0 >= y1) return 1;
  const size_t span = size_t(x1 - x0);
  for (int64_t ty = y0; ty < y1; ++ty) {
    uint8_t* dst = target.row(int32_t(ty)) + x0 * 3;
    const uint8_t* src = source.row(int32_t(ty - y)) + (x0 - x) * 3;
    // Only the unkeyed blend at full opacity copies whole rows. A key forces the per-pixel loop
    // even at opacity 1.
    if (!key && a == 1.0) {
      std::memcpy(dst, src, span * 3);
      continue;
    }
    for (size_t i = 0; i < span; ++i, dst += 3, src += 3) {
      if (key && src[0] == key[0] && src[1] == key[1] && src[2] == key[2]) continue;
      // The conversion drops the fraction: target 100, source 201 and opacity 0.5 give 150.5,
      // stored as 150.
      for (int c = 0; c < 3; ++c) dst[c] = uint8_t(dst[c] * keep + src[c] * a);
    }
  }
  return 1;
}

// A sampling position n / d, limited to `last`, as whole part and remainder over d.
struct Sample {
  int64_t whole, frac, next;  // frac in units of 1/d
};

Sample Position(int64_t index, int64_t sourceSize, int64_t targetSize) {
  const int64_t last = sourceSize - 1;
  const int64_t num = index * sourceSize;
  // Example: index 5, source 4, target 6 gives num 20, whole 3, remainder 2. Since whole has
  // reached the last index 3, it is reset to 3 with no remainder, and next stays 3.
  Sample s{num / targetSize, num % targetSize, 0};
  if (s.whole >= last) s = {last, 0, 0};
  s.next = std::min(s.whole + 1, last);
  return s;
}

}  // namespace

std::optional<PixelBuffer> CropPixels(const PixelBuffer& pixels, int left, int top, int right,
                                      int bottom) {
  if (!WellFormed(pixels)) return std::nullopt;
  if (left < 0 || top < 0 || left >= right || top >= bottom || right > pixels.width ||
      bottom > pixels.height)
    return std::nullopt;
  auto out = PixelBuffer::Make(right - left, bottom - top);
  if (!out) return std::nullopt;
  const size_t rowBytes = size_t(right - left) * 3;
  for (int y = top; y < bottom; ++y)
    std::memcpy(out->row(y - top), pixels.row(y) + size_t(left) * 3, rowBytes);
  return out;
}

int BlendPixels(PixelBuffer& target, const PixelBuffer& source, int x, int y, double opacity) {
  return Blend(target, source, x, y, opacity, nullptr);
}

int BlendPixelsKeyed(PixelBuffer& target, const PixelBuffer& source, int x, int y,
                     double opacity, uint32_t keyColorRef) {
  const uint8_t key[3] = {uint8_t(keyColorRef), uint8_t(keyColorRef >> 8),
                          uint8_t(keyColorRef >> 16)};
  return Blend(target, source, x, y, opacity, key);
}

bool ResamplePixels(const PixelBuffer& source, PixelBuffer& target) {
  if (!WellFormed(source) || !WellFormed(target) || &source == &target) return false;
  const int64_t sw = source.width, sh = source.height;
  const int64_t tw = target.width, th = target.height;
  // Interpolation weights are fractions over tw (columns) and th (rows); summing in
  // integers gives the whole part of the exact value, free of rounding drift that
  // would darken flat areas by one.
  std::vector<Sample> cols(static_cast<size_t>(tw));
  for (int64_t j = 0; j < tw; ++j) cols[size_t(j)] = Position(j, sw, tw);
  std::vector<int64_t> row0(static_cast<size_t>(tw) * 3), row1(static_cast<size_t>(tw) * 3);
  auto horizontal = [&](int64_t r, std::vector<int64_t>& out) {
    const uint8_t* src = source.row(int32_t(r));
    for (int64_t j = 0; j < tw; ++j) {
      const Sample& c = cols[size_t(j)];
      for (int ch = 0; ch < 3; ++ch)
        out[size_t(j * 3 + ch)] =
            (tw - c.frac) * src[c.whole * 3 + ch] + c.frac * src[c.next * 3 + ch];
    }
  };
  const int64_t denom = tw * th;
  for (int64_t i = 0; i < th; ++i) {
    const Sample r = Position(i, sh, th);
    horizontal(r.whole, row0);
    horizontal(r.next, row1);
    uint8_t* dst = target.row(int32_t(i));
    for (size_t k = 0; k < size_t(tw) * 3; ++k)
      dst[k] = uint8_t(((th - r.frac) * row0[k] + r.frac * row1[k]) / denom);
  }
  return true;
}

}  // namespace ksx
