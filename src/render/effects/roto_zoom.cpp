// Kind 6: the picture turned and zoomed about the frame's middle, repeated both ways.
#include <cmath>
#include <vector>

#include "render/effects/effect_kind.h"

namespace ksx {
namespace {

// Division by one fixed divisor through its reciprocal, corrected to the exact result:
// a frame needs four divisions a pixel.
class Divisor {
 public:
  explicit Divisor(int64_t d) : d_(d), inverse_(1.0 / double(d)) {}
  // Truncated toward zero, as integer division.
  int64_t quotient(int64_t n) const {
    int64_t q = int64_t(double(n) * inverse_), r = n - q * d_;
    if (n >= 0) {
      while (r < 0) --q, r += d_;
      while (r >= d_) ++q, r -= d_;
    } else {
      while (r > 0) ++q, r -= d_;
      while (r <= -d_) --q, r += d_;
    }
    return q;
  }
  // The remainder raised into 0 … d − 1.
  int64_t modulo(int64_t n) const {
    int64_t r = n - int64_t(std::floor(double(n) * inverse_)) * d_;
    while (r < 0) r += d_;
    while (r >= d_) r -= d_;
    return r;
  }

 private:
  int64_t d_;
  double inverse_;
};

class RotoZoom : public EffectKind {
 public:
  explicit RotoZoom(const EffectState& s) : across_(s.source->width), down_(s.source->height) {}

  void advance(EffectState& s) override {
    const int64_t sv = sine_[size_t(s.phase[1])], cv = cosine_[size_t(s.phase[1])];
    const int64_t p = cv + cosine_[size_t(sv)], q = sine_[size_t(sv)];
    const int64_t ox = 2 * cv - 256, oy = 2 * sv - 256;
    const int64_t hw = s.width / 2, hh = s.height / 2;
    const DibFrame& source = *s.source;
    for (int32_t i = 0; i < s.height; ++i) {
      uint32_t* out = s.frame.row(i);
      for (int32_t j = 0; j < s.width; ++j) {
        const int64_t x = across_.modulo(ox + across_.quotient((j - hw) * p - (i - hh) * q));
        const int64_t y = down_.modulo(oy + down_.quotient((i - hh) * p + (j - hw) * q));
        out[j] = source.row(int32_t(y))[x];
      }
    }
    s.phase[1] = s.phase[1] == 255 ? 0 : s.phase[1] + 1;
  }

 private:
  const std::array<int32_t, 256> cosine_ = ByteCosine(), sine_ = ByteSine();
  Divisor across_, down_;
};

}  // namespace

std::unique_ptr<EffectKind> MakeRotoZoom(EffectState& s) {
  s.frame = *DibFrame::Make(s.width, s.height);
  s.phase[1] = s.phase[2] = 0;
  return std::make_unique<RotoZoom>(s);
}

}  // namespace ksx
