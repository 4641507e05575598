// Kind 5: a light moving over the picture, which is lit as if its blue bytes were the
// heights of a relief.
#include <cmath>
#include <vector>

#include "render/effects/effect_kind.h"

namespace ksx {
namespace {

class BumpLight : public EffectKind {
 public:
  explicit BumpLight(const EffectState& s) : heights_(s.source->pixels.size()), light_(65536) {
    for (size_t i = 0; i < heights_.size(); ++i) heights_[i] = uint8_t((s.source->pixels[i] & 0xFF) / 4);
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
      const uint8_t* row = &heights_[size_t(i) * size_t(w)];
      // A neighbour outside the picture is the pixel itself.
      const uint8_t* under = i > 0 ? row - w : row;
      const uint8_t* over = i + 1 < h ? row + w : row;
      const uint32_t* src = s.source->row(i);
      uint32_t* out = s.frame.row(i);
      const int32_t vBase = ly + h / 2 - i - 1;
      const int32_t uBase = lx + w / 2 - 1;
      // A map position outside 0 … 255 reads the map's first entry of that axis.
      auto lit = [&](int32_t j, int32_t left, int32_t right) {
        const uint32_t u = uint32_t(right - left + uBase - j), v = uint32_t(over[j] - under[j] + vBase);
        const uint32_t k = light_[size_t((v > 255 ? 0 : v) * 256 + (u > 255 ? 0 : u))], p = src[j];
        // Red and blue scaled together, green alone: no product reaches the next channel.
        out[j] = (p & 0xFF000000u) | ((p & 0xFF00FFu) * k >> 8 & 0xFF00FFu) | ((p & 0xFF00u) * k >> 8 & 0xFF00u);
      };
      if (w == 1) {
        lit(0, row[0], row[0]);
        continue;
      }
      lit(0, row[0], row[1]);
      for (int32_t j = 1; j + 1 < w; ++j) lit(j, row[j - 1], row[j + 1]);
      lit(w - 1, row[w - 2], row[w - 1]);
    }
    for (int n = 1; n <= 2; ++n) {
      s.phase[size_t(n)] += s.step[size_t(n)];
      if (s.phase[size_t(n)] >= 256) s.phase[size_t(n)] = 0;
    }
  }

 private:
  const std::array<int32_t, 256> wave_ = ByteCosine();
  std::vector<uint8_t> heights_;  // 0 … 63
  std::vector<uint8_t> light_;    // 256 × 256: 255 in the middle, 0 from 128 away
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
