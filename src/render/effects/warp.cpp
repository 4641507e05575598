// Kind 3: the picture seen through moving cosine waves; every frame pixel takes the
// picture pixel a wave sum points at.
#include <vector>

#include "render/effects/effect_kind.h"

namespace ksx {
namespace {

class Warp : public EffectKind {
 public:
  explicit Warp(const EffectState& s) : columns_(size_t(s.width)) {
    // The wave sum d names a source row by its high byte and a column by its low one.
    for (int64_t k = 0; k < 256; ++k) {
      sourceRow_[size_t(k)] = int32_t(k * s.height / 256);
      sourceColumn_[size_t(k)] = int32_t(s.width * k / 256);
    }
  }

  void advance(EffectState& s) override {
    auto& step = s.step;
    auto& phase = s.phase;
    // The column terms are the same in every row: c1 and c2 start each row afresh.
    int32_t c1 = phase[1], c2 = phase[2];
    for (int32_t j = 0; j < s.width; ++j) {
      columns_[size_t(j)] = 2 * wave_[size_t(j & 255)] * 128 + wave_[size_t(c2)] + wave_[size_t(c1)];
      c1 = (c1 + step[7]) & 255;
      c2 = (c2 - step[8]) & 255;
    }
    const DibFrame& source = *s.source;
    int32_t a3 = phase[3], a4 = phase[4];
    for (int32_t i = 0; i < s.height; ++i) {
      const int32_t w = wave_[size_t(a4)], v = wave_[size_t(a3)];
      const int32_t rowTerm = ((w + v) & ~1) * 128 + wave_[size_t(i & 255)] - 128;
      uint32_t* out = s.frame.row(i);
      for (int32_t j = 0; j < s.width; ++j) {
        const int32_t d = rowTerm + columns_[size_t(j)];  // 387 … 65277
        out[j] = source.row(sourceRow_[size_t(d >> 8)])[sourceColumn_[size_t(d & 255)]];
      }
      a4 = (a4 + step[6]) & 255;
      a3 = (a3 + step[5]) & 255;
    }
    if (s.rand01() * 100 > 98) step[4] = -step[4];
    phase[1] = (phase[1] + step[3]) & 255;
    phase[2] = (phase[2] + step[4]) & 255;
    if (s.rand01() * 100 > 98) step[2] = -step[2];
    phase[4] = (phase[4] + step[2]) & 255;
    phase[3] = (phase[3] + step[1]) & 255;
  }

 private:
  const std::array<int32_t, 256> wave_ = PlasmaWave();
  std::array<int32_t, 256> sourceRow_{}, sourceColumn_{};
  std::vector<int32_t> columns_;
};

}  // namespace

std::unique_ptr<EffectKind> MakeWarp(EffectState& s) {
  s.width = s.source->width;
  s.height = s.source->height;
  s.frame = *DibFrame::Make(s.width, s.height);
  for (int i = 1; i <= 4; ++i) s.phase[size_t(i)] = RandomPhase(s);
  return std::make_unique<Warp>(s);
}

}  // namespace ksx
