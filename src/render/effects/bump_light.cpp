// Kind 5: a light moving over the picture, which is lit as if its blue bytes were the
// heights of a relief.
#include <cmath>
#include <vector>

#include "render/effects/effect_kind.h"
#include "base/wider_loops.h"

namespace ksx {
namespace {

// Where each pixel of a row reads the light map: its left and right neighbours' heights
// are `row[j]` and `row[j + 2]`, those below and above `under[j + 1]` and `over[j + 1]`.
// A map position outside 0 … 255 reads the map's first entry of that axis.
KSX_VECTOR_LOOPS void LightPositions(const uint8_t* __restrict row, const uint8_t* __restrict under,
                                                 const uint8_t* __restrict over, int32_t uBase, int32_t vBase,
                                                 int32_t* __restrict at, int32_t w) {
  for (int32_t j = 0; j < w; ++j) {
    const uint32_t u = uint32_t(row[j + 2] - row[j] + uBase - j), v = uint32_t(over[j + 1] - under[j + 1] + vBase);
    at[j] = int32_t((v > 255 ? 0 : v) * 256 + (u > 255 ? 0 : u));
  }
}

// Red and blue scaled together, green alone: no product reaches the next channel.
KSX_VECTOR_LOOPS void Shade(const uint32_t* __restrict in, const uint32_t* __restrict light,
                                        uint32_t* __restrict out, int32_t w) {
  for (int32_t j = 0; j < w; ++j) {
    const uint32_t p = in[j], k = light[j];
    out[j] = (p & 0xFF000000u) | ((p & 0xFF00FFu) * k >> 8 & 0xFF00FFu) | ((p & 0xFF00u) * k >> 8 & 0xFF00u);
  }
}

class BumpLight : public EffectKind {
 public:
  explicit BumpLight(const EffectState& s)
      : stride_(size_t(s.width) + 2), heights_(stride_ * size_t(s.height)), light_(65536), at_(size_t(s.width)),
        lit_(size_t(s.width)) {
    // Each row one cell wider each side, repeating its end: a neighbour outside the
    // picture is the pixel itself.
    for (int32_t i = 0; i < s.height; ++i) {
      const uint32_t* src = s.source->row(i);
      uint8_t* row = &heights_[size_t(i) * stride_ + 1];
      for (int32_t j = 0; j < s.width; ++j) row[j] = uint8_t((src[j] & 0xFF) / 4);
      row[-1] = row[0];
      row[s.width] = row[s.width - 1];
    }
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) {
        const double dx = (x - 128) / 128.0, dy = (y - 128) / 128.0;
        light_[size_t(y * 256 + x)] = uint8_t(255 * std::max(0.0, 1 - std::sqrt(dx * dx + dy * dy)));
      }
  }

  void advance(EffectState& s) override {
    const int32_t w = s.width, h = s.height;
    const int32_t lx = wave_[size_t(s.phase[1])], ly = wave_[size_t(s.phase[2])];
    for (int32_t i = 0; i < h; ++i) {
      const uint8_t* row = &heights_[size_t(i) * stride_];
      // Rows outside the picture are the row itself.
      const uint8_t* under = i > 0 ? row - stride_ : row;
      const uint8_t* over = i + 1 < h ? row + stride_ : row;
      LightPositions(row, under, over, lx + w / 2 - 1, ly + h / 2 - i - 1, at_.data(), w);
      const int32_t* at = at_.data();
      for (size_t j = 0; j < size_t(w); ++j) lit_[j] = light_[size_t(at[j])];
      Shade(s.source->row(i), lit_.data(), s.frame.row(i), w);
    }
    for (int n = 1; n <= 2; ++n) {
      s.phase[size_t(n)] += s.step[size_t(n)];
      if (s.phase[size_t(n)] >= 256) s.phase[size_t(n)] = 0;
    }
  }

 private:
  const std::array<int32_t, 256> wave_ = ByteCosine();
  size_t stride_;
  std::vector<uint8_t> heights_;  // 0 … 63, rows of width + 2
  std::vector<uint8_t> light_;    // 256 × 256: 255 in the middle, 0 from 128 away
  std::vector<int32_t> at_;       // a row's light-map positions
  std::vector<uint32_t> lit_;     // and the light there
};

}  // namespace

std::unique_ptr<EffectKind> MakeBumpLight(EffectState& s) {
  s.width = s.source->width;
  s.height = s.source->height;
  s.frame = *DibFrame::Make(s.width, s.height);
  s.phase[1] = s.phase[2] = 0;
  return std::make_unique<BumpLight>(s);
}

}  // namespace ksx
