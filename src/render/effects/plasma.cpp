// Kind 0: a plasma of four cosine waves, two along the rows and two along the columns,
// through a palette chosen by the mode.
#include <vector>

#include "render/effects/effect_kind.h"

namespace ksx {
namespace {

EffectPalette PlasmaPalette(const EffectState& s) {
  switch (s.mode) {
    case 0: return RainbowPalette();
    case 1: return SpectrumPalette();
    case 2: return BlueShadesPalette();
    case 3: return GreenShadesPalette();
    case 4: return GradientPalette(s.colourA, s.colourB);
    case 5: return ThroughBlackPalette(s.colourA, s.colourB);
    case 6: return FromBlackPalette(s.colourA, s.colourB);
    default: {  // other modes have a palette that nothing fills: black
      EffectPalette black;
      black.fill(0xFF000000u);
      return black;
    }
  }
}

class Plasma : public EffectKind {
 public:
  explicit Plasma(EffectState& s) : palette_(PlasmaPalette(s)), columns_(size_t(s.width)) {}

  void advance(EffectState& s) override {
    auto& step = s.step;
    auto& phase = s.phase;
    // Every row starts its column waves at the same phases, so their sums are the
    // same in every row.
    int32_t c1 = phase[1], c2 = phase[2];
    for (int32_t& sum : columns_) {
      sum = wave_[size_t(c2)] + wave_[size_t(c1)];
      c1 = (c1 + step[7]) & 255;
      c2 = (c2 - step[8]) & 255;
    }
    int32_t a3 = phase[3], a4 = phase[4];
    for (int32_t r = 0; r < s.height; ++r) {
      const int32_t rowSum = wave_[size_t(a4)] + wave_[size_t(a3)];
      uint32_t* out = s.frame.row(r);
      for (int32_t x = 0; x < s.width; ++x) out[x] = palette_[size_t((columns_[size_t(x)] + rowSum) / 2)];
      a3 = (a3 + step[5]) & 255;
      a4 = (a4 + step[6]) & 255;
    }
    phase[1] = (phase[1] + step[3]) & 255;
    phase[2] = (phase[2] + step[4]) & 255;
    phase[4] = (phase[4] + step[1]) & 255;
    phase[3] = (phase[3] + step[2]) & 255;
  }

 private:
  const std::array<int32_t, 256> wave_ = PlasmaWave();
  EffectPalette palette_;
  std::vector<int32_t> columns_;
};

}  // namespace

std::unique_ptr<EffectKind> MakePlasma(EffectState& s) {
  s.frame = *DibFrame::Make(s.width, s.height);
  for (int i = 1; i <= 4; ++i) s.phase[size_t(i)] = RandomPhase(s);
  return std::make_unique<Plasma>(s);
}

}  // namespace ksx
