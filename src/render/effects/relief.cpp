// Kind 4: the picture as a grid of points whose heights are their brightness, turned in
// three dimensions and seen in perspective. Modes 0–2 draw the points over what lies
// under the object; modes 3–5 burn them into a heat buffer that is blurred each frame.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "render/effects/effect_kind.h"

namespace ksx {
namespace {

struct Angles {
  std::array<double, 1024> sine{}, cosine{};
  Angles() {
    for (int i = 0; i < 1024; ++i) {
      sine[size_t(i)] = std::sin(i * 2 * std::numbers::pi / 1024);
      cosine[size_t(i)] = std::cos(i * 2 * std::numbers::pi / 1024);
    }
  }
};

class Relief : public EffectKind {
 public:
  Relief(const EffectState& s, int32_t mode, EffectPalette palette) : palette_(palette), mode_(mode) {
    const DibFrame& src = *s.source;
    const int64_t pw = src.width, ph = src.height, w = s.width, h = s.height;
    samples_.resize(size_t(w * h));
    brightness_.resize(samples_.size());
    for (int64_t i = 0; i < h; ++i)
      for (int64_t j = 0; j < w; ++j) {
        const int64_t row = std::clamp<int64_t>(ph - i * ph / h - 1, 0, ph - 1);
        const int64_t col = std::clamp<int64_t>(pw - j * pw / w - 1, 0, pw - 1);
        const uint32_t c = src.row(int32_t(row))[col] & 0xFFFFFF;
        samples_[size_t(i * w + j)] = c;
        brightness_[size_t(i * w + j)] = uint8_t(((c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF)) / 3);
      }
    if (!projects()) heat_.assign(samples_.size(), 0);
  }

  bool projects() const override { return mode_ <= 2; }

  void advance(EffectState& s) override {
    if (!projects()) burn(s);
    for (int n = 1; n <= 3; ++n) s.phase[size_t(n)] = (s.phase[size_t(n)] + s.step[size_t(n)]) & 1023;
  }

  void project(const EffectState& s, DibFrame& under) const override {
    const int64_t w = s.width, h = s.height, tw = under.width, th = under.height;
    const int64_t gx = tw * 1275 / w, gy = th * 1275 / h;
    const float lift = float((s.step[4] * 150 / 2) / 255);
    const Turn turn(s);
    for (int64_t i = 0; i < h; ++i)
      for (int64_t j = 0; j < w; ++j) {
        const size_t n = size_t(i * w + j);
        const int32_t b = brightness_[n];
        if (mode_ == 2 ? b >= 254 : b <= 3) continue;
        const int64_t x = (j * gx - (w / 2) * gx) / 255, y = (i * gy - (h / 2) * gy) / 255;
        int32_t sx, sy;
        if (!turn.onto(double(x), double(y), float(b - 128) * lift, tw / 2, th / 2, tw, th, sx, sy)) continue;
        under.row(sy)[sx] = mode_ == 0 ? palette_[size_t(b)] : 0xFF000000u | samples_[n];
      }
  }

 private:
  // The point transform for the current phases.
  struct Turn {
    double s1, c1, s2, c2, s3, c3;
    explicit Turn(const EffectState& s)
        : s1(kAngles.sine[size_t(s.phase[1])]), c1(kAngles.cosine[size_t(s.phase[1])]),
          s2(kAngles.sine[size_t(s.phase[2])]), c2(kAngles.cosine[size_t(s.phase[2])]),
          s3(kAngles.sine[size_t(s.phase[3])]), c3(kAngles.cosine[size_t(s.phase[3])]) {}
    // Where (x, y, z) lands on a picture of tw × th centred at (cx, cy); false when it
    // lies behind the eye or off the picture.
    bool onto(double x, double y, float z, int64_t cx, int64_t cy, int64_t tw, int64_t th, int32_t& sx,
              int32_t& sy) const {
      const float e = float(x * s3 + y * c3);
      const double c = x * c3 - y * s3;
      const float in = float(z * c2 + c * s2);
      const float l = float(c * c2 - z * s2);
      const double d = e * s1 + in * c1 - 1024;
      if (!(d < 0)) return false;
      const double px = 128 / d * l + double(cx), py = 128 / d * (e * c1 - in * s1) + double(cy);
      // Whole parts from 0 up to the side: values above −1 count as 0.
      if (!(px > -1 && px < double(tw) && py > -1 && py < double(th))) return false;
      sx = int32_t(px);
      sy = int32_t(py);
      return true;
    }
  };

  void burn(EffectState& s) {
    const int64_t w = s.width, h = s.height;
    const float lift = float((s.step[4] * w / 2) / 255);
    const Turn turn(s);
    for (int64_t i = 0; i < h; ++i)
      for (int64_t j = 0; j < w; ++j) {
        const size_t n = size_t(i * w + j);
        const int32_t b = brightness_[n];
        if (b <= 3) continue;
        int32_t sx, sy;
        if (turn.onto(double(6 * j - 6 * (w / 2)), double(6 * i - 6 * (h / 2)), float(b - 128) * lift, w / 2, h / 2,
                      w, h, sx, sy))
          heat_[size_t(sy * w + sx)] = uint8_t(b);
      }
    blur(s);
  }

  // In place, with the row's last cell's right neighbour the next row's first; the
  // border rows and columns go dark.
  void blur(EffectState& s) {
    const int32_t w = s.width, h = s.height;
    const int32_t fade = s.step[5];
    const uint32_t dark = palette_[0];
    uint8_t* heat = heat_.data();
    for (int32_t i = 1; i <= h - 2; ++i) {
      uint8_t* row = heat + size_t(i) * size_t(w);
      uint32_t* out = s.frame.row(i);
      for (int32_t j = 1; j < w; ++j) {
        int32_t v = (row[j - w] + row[j + w] + row[j - 1] + row[j + 1] + row[j]) / 5;
        v = v >= fade ? v - fade : 0;
        row[j] = uint8_t(v);
        out[j] = palette_[size_t(v)];
        if (i == 1) {
          s.frame.row(0)[j] = s.frame.row(h - 1)[j] = dark;
          heat[j] = heat[size_t(h - 1) * size_t(w) + size_t(j)] = 0;
        }
      }
      row[0] = row[w - 1] = 0;
      out[0] = out[w - 1] = dark;
    }
    s.frame.row(0)[0] = s.frame.row(0)[w - 1] = s.frame.row(h - 1)[0] = s.frame.row(h - 1)[w - 1] = dark;
  }

  static inline const Angles kAngles;
  EffectPalette palette_;
  int32_t mode_;
  std::vector<uint32_t> samples_;    // blue | green << 8 | red << 16
  std::vector<uint8_t> brightness_;  // (red + green + blue) / 3
  std::vector<uint8_t> heat_;        // modes 3–5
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
