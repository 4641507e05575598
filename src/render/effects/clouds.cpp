// Kind 1: three wrapping fractal textures of 256 × 256, two of them drifting, mixed
// into colours by the mode.
#include <algorithm>
#include <vector>

#include "render/effects/effect_kind.h"

namespace ksx {
namespace {

using Map = std::vector<uint8_t>;  // 256 × 256, row by row

// Midpoint displacement with roughness a and base b on a map that wraps both ways.
void FractalFill(Map& m, int32_t a, int32_t b, const EffectState& s) {
  // Indices are masked with 255, so the map wraps; a corner at row 256 reads row 0.
  auto at = [&](int32_t row, int32_t col) -> uint8_t& { return m[size_t((row & 255) * 256 + (col & 255))]; };
  for (int32_t size = 256; size >= 2; size /= 2) {
    // The noise span l grows with the square size. With a = 2 and b = 10, a 256 square gets l =
    // 522, and a 2 square gets l = 14.
    const int32_t half = size / 2, l = b + a * size;
    auto noise = [&](int32_t v) { return uint8_t(std::clamp(v + int32_t(s.rand01() * l) - l / 2, 0, 255)); };
    for (int32_t c = 0; c < 256; c += size)
      for (int32_t p = 0; p < 256; p += size) {
        // The corners are h at the top left, e at the top right, g at the bottom left and f at the
        // bottom right.
        const int32_t h = at(c, p), e = at(c, p + size), g = at(c + size, p), f = at(c + size, p + size);
        at(c + half, p + half) = noise((h + e + g + f) / 4);
        // Points on the top and left edges are written only in the first row or column of squares.
        // Every other edge point is written as a bottom or right edge of some square.
        if (c == 0) at(c + half, p) = noise((h + g) / 2);
        if (p == 0) at(c, p + half) = noise((h + e) / 2);
        at(c + size, p + half) = noise((g + f) / 2);
        at(c + half, p + size) = noise((e + f) / 2);
      }
  }
}

// Per channel, the colour of each input value; which texture feeds which channel
// depends on the mode.
struct Mix {
  std::array<std::array<uint32_t, 256>, 3> channel{};  // red, green, blue, already shifted
  bool averaged = false;                               // all three channels from (p + q + r) / 3
};

Mix MixOf(const EffectState& s) {
  Mix mix;
  // a[c] is byte c of colourA, counted from the low byte.
  const int32_t a[3] = {int32_t(s.colourA & 0xFF), int32_t(s.colourA >> 8 & 0xFF), int32_t(s.colourA >> 16 & 0xFF)};
  const int32_t b[3] = {int32_t(s.colourB & 0xFF), int32_t(s.colourB >> 8 & 0xFF), int32_t(s.colourB >> 16 & 0xFF)};
  mix.averaged = s.mode == 1 || s.mode == 2;
  for (int c = 0; c < 3; ++c)
    for (int32_t v = 0; v < 256; ++v) {
      int32_t out = v;
      // Mode 1 scales by colour A. Modes 2 and 3 run from A to B: with A = 0, B = 200 and v = 128,
      // the channel gets 100. Other modes keep v.
      if (s.mode == 1) out = v * a[c] / 255;
      if (s.mode == 2 || s.mode == 3) out = int32_t(a[c] + v * double(b[c] - a[c]) / 255);
      // Channel c is shifted by 16 − 8c, so channel 0 takes bits 16 … 23.
      mix.channel[size_t(c)][size_t(v)] = uint32_t(std::clamp(out, 0, 255)) << (16 - 8 * c);
    }
  return mix;
}

class Clouds : public EffectKind {
 public:
  Clouds(EffectState& s) : mix_(MixOf(s)) {
    // The three fills draw random values in the order q, r, p, so this order fixes each texture
    // for a given sequence.
    FractalFill(q_, s.step[3], s.step[4] + 2, s);
    FractalFill(r_, s.step[3] + 1, s.step[4], s);
    FractalFill(p_, s.step[3], s.step[4], s);
  }

  void advance(EffectState& s) override {
    auto& phase = s.phase;
    const auto& red = mix_.channel[0];
    const auto& green = mix_.channel[1];
    const auto& blue = mix_.channel[2];
    for (int32_t i = 0; i < s.height; ++i) {
      const uint8_t* pRow = &p_[size_t(i & 255) * 256];
      // q scrolls down by phase[2] and across by phase[1], r scrolls only across by phase[2], and
      // p stays still.
      const uint8_t* qRow = &q_[size_t((i + phase[2]) & 255) * 256];
      const uint8_t* rRow = &r_[size_t(i & 255) * 256];
      uint32_t* out = s.frame.row(i);
      for (int32_t j = 0; j < s.width; ++j) {
        const uint32_t p = pRow[j & 255], q = qRow[(j + phase[1]) & 255], r = rRow[(j + phase[2]) & 255];
        if (mix_.averaged) {
          const uint32_t v = (p + q + r) / 3;
          out[j] = 0xFF000000u | red[v] | green[v] | blue[v];
        } else {
          // Unaveraged, r feeds the first table, q the second and p the third.
          out[j] = 0xFF000000u | red[r] | green[q] | blue[p];
        }
      }
    }
    phase[2] = Wrapped(phase[2] + s.step[1]);
    phase[1] = Wrapped(phase[1] + s.step[2]);
  }

 private:
  // 260 becomes 4 and −3 becomes 253. Exactly 256 is kept, which the & 255 masks read as 0.
  static int32_t Wrapped(int32_t phase) { return phase > 256 ? phase - 256 : phase < 0 ? phase + 256 : phase; }

  Mix mix_;
  Map p_ = Map(65536), q_ = Map(65536), r_ = Map(65536);
};

}  // namespace

std::unique_ptr<EffectKind> MakeClouds(EffectState& s) {
  // The phases start at 255 and 1.
  s.phase[1] = 255;
  s.phase[2] = 1;
  s.frame = *DibFrame::Make(s.width, s.height);
  return std::make_unique<Clouds>(s);
}

}  // namespace ksx
