// Kind 4: the picture as a grid of points whose heights are their brightness, turned in
// three dimensions and seen in perspective. Modes 0–2 draw the points over what lies
// under the object; modes 3–5 burn them into a heat buffer that is blurred each frame.
#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

#include "render/effects/effect_kind.h"
#include "render/effects/relief_heat.h"
#include "render/effects/relief_points.h"

namespace ksx {
namespace {

class Relief : public EffectKind {
 public:
  Relief(const EffectState& s, int32_t mode, EffectPalette palette) : palette_(palette), mode_(mode) {
    const DibFrame& src = *s.source;
    const int64_t pw = src.width, ph = src.height, w = s.width, h = s.height;
    const size_t points = size_t(w * h);
    heights_.resize(points);
    if (projects())
      colours_.resize(points);
    else
      brightness_.resize(points);
    // Lifted by step 4, over the frame's width when burnt, by a fixed amount when drawn.
    const float lift = float((s.step[4] * (projects() ? 150 : w) / 2) / 255);
    for (int64_t i = 0; i < h; ++i)
      for (int64_t j = 0; j < w; ++j) {
        const int64_t row = std::clamp<int64_t>(ph - i * ph / h - 1, 0, ph - 1);
        const int64_t col = std::clamp<int64_t>(pw - j * pw / w - 1, 0, pw - 1);
        const uint32_t c = src.row(int32_t(row))[col] & 0xFFFFFF;
        const size_t n = size_t(i * w + j);
        const int32_t b = int32_t(((c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF)) / 3);
        const bool kept = mode_ == 2 ? b < 254 : b > 3;
        heights_[n] = kept ? float(b - 128) * lift : std::numeric_limits<float>::quiet_NaN();
        if (projects())
          colours_[n] = mode_ == 0 ? palette_[size_t(b)] : 0xFF000000u | c;
        else
          brightness_[n] = uint8_t(b);
      }
    spans_ = HeightSpans(heights_, s.width, s.height);
    blocksPerRow_ = (s.width + kReliefBlock - 1) / kReliefBlock;
    if (!projects()) {
      heat_.emplace(s.width, s.height);
      burnXs_.resize(size_t(w));
      for (int64_t j = 0; j < w; ++j) burnXs_[size_t(j)] = double(6 * j - 6 * (w / 2));
    }
  }

  bool projects() const override { return mode_ <= 2; }

  void advance(EffectState& s) override {
    if (heat_) {
      const int64_t w = s.width, h = s.height;
      const ReliefSight sight(s, s.width, s.height, burnXs_);
      for (int64_t i = 0; i < h; ++i)
        heat_->burn(sight, double(6 * i - 6 * (h / 2)), &heights_[size_t(i * w)], Spans(i),
                    &brightness_[size_t(i * w)]);
      heat_->blur(s.step[5], palette_, s.frame);
    }
    for (int n = 1; n <= 3; ++n) s.phase[size_t(n)] = (s.phase[size_t(n)] + s.step[size_t(n)]) & 1023;
  }

  void project(const EffectState& s, const PointCanvas& canvas) const override {
    const int64_t w = s.width, h = s.height, tw = canvas.width, th = canvas.height;
    const int64_t gx = tw * 1275 / w, gy = th * 1275 / h;
    std::vector<double> xs(static_cast<size_t>(w));
    for (int64_t j = 0; j < w; ++j) xs[size_t(j)] = double((j * gx - (w / 2) * gx) / 255);
    const ReliefSight sight(s, canvas.width, canvas.height, xs);
    for (int64_t i = 0; i < h; ++i) {
      const size_t first = size_t(i * w);
      DrawRow(sight, double((i * gy - (h / 2) * gy) / 255), &heights_[first], Spans(i), &colours_[first], canvas,
              int32_t(w));
    }
  }

 private:
  const HeightSpan* Spans(int64_t row) const { return &spans_[size_t(row) * size_t(blocksPerRow_)]; }

  EffectPalette palette_;
  int32_t mode_;
  std::vector<float> heights_;       // the points' heights; NaN for points the mode leaves out
  std::vector<HeightSpan> spans_;    // by row and block of points: their heights' range
  int32_t blocksPerRow_ = 0;
  std::vector<uint32_t> colours_;    // modes 0–2: what a point draws
  std::vector<uint8_t> brightness_;  // modes 3–5: (red + green + blue) / 3, what a point burns
  std::optional<ReliefHeat> heat_;   // modes 3–5
  std::vector<double> burnXs_;       // modes 3–5: the points' x by column
};

}  // namespace

std::unique_ptr<EffectKind> MakeRelief(EffectState& s) {
  EffectPalette palette{};
  switch (s.mode) {
    case 0:
    case 4: palette = GradientPalette(s.colourA, s.colourB); break;
    case 3: palette = FirePalette(); break;
    case 5: palette = SpectrumPalette(); break;
    case 1:
    case 2: break;  // the points keep their own colours
    default: return nullptr;
  }
  if (s.mode >= 3) s.frame = *DibFrame::Make(s.width, s.height);
  s.phase[1] = s.phase[2] = s.phase[3] = 0;
  s.step[4] = std::max(s.step[4], 1);
  return std::make_unique<Relief>(s, s.mode, palette);
}

}  // namespace ksx
