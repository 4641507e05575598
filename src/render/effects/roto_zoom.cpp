// Kind 6: the picture turned and zoomed about the frame's middle, repeated both ways.
#include <vector>

#include "render/effects/effect_kind.h"

namespace ksx {
namespace {

// (offset + n / d truncated) modulo d, for n growing by a fixed positive step along a
// row: the quotient and the modulo follow by additions, so a pixel needs no division.
class Axis {
 public:
  explicit Axis(int64_t d) : d_(d), wrap_(1024) {
    for (size_t i = 0; i < wrap_.size(); ++i) wrap_[i] = int64_t(i) % d;
  }
  void start(int64_t offset, int64_t n, int64_t step) {
    q_ = n / d_ - (n % d_ < 0 ? 1 : 0);  // floor division: n = q d + r, 0 ≤ r < d
    r_ = n - q_ * d_;
    stepQ_ = step / d_;
    stepR_ = step % d_;
    truncated_ = quotient();
    at_ = ((offset + truncated_) % d_ + d_) % d_;
  }
  int64_t at() const { return at_; }
  void next() {
    q_ += stepQ_;
    r_ += stepR_;
    if (r_ >= d_) r_ -= d_, ++q_;
    const int64_t t = quotient();
    at_ += wrap_[size_t(t - truncated_)];  // the quotient grows by at most step / d + 2
    if (at_ >= d_) at_ -= d_;
    truncated_ = t;
  }

 private:
  // Truncated toward zero, as integer division: one more than the floor for negative n
  // with a remainder.
  int64_t quotient() const { return q_ + (q_ < 0 && r_ != 0 ? 1 : 0); }

  int64_t d_;
  std::vector<int64_t> wrap_;  // k mod d for the quotient's steps
  int64_t q_ = 0, r_ = 0, stepQ_ = 0, stepR_ = 0, truncated_ = 0, at_ = 0;
};

class RotoZoom : public EffectKind {
 public:
  explicit RotoZoom(const EffectState& s) : across_(s.source->width), down_(s.source->height) {}

  void advance(EffectState& s) override {
    const int64_t sv = sine_[size_t(s.phase[1])], cv = cosine_[size_t(s.phase[1])];
    const int64_t p = cv + cosine_[size_t(sv)], q = sine_[size_t(sv)];  // 2 … 510 and 1 … 255
    const int64_t ox = 2 * cv - 256, oy = 2 * sv - 256;
    const int64_t hw = s.width / 2, hh = s.height / 2;
    const DibFrame& source = *s.source;
    for (int32_t i = 0; i < s.height; ++i) {
      // Column j: x from ((j − hw) p − (i − hh) q) / pw, y from ((i − hh) p + (j − hw) q) / ph.
      across_.start(ox, -hw * p - (i - hh) * q, p);
      down_.start(oy, (i - hh) * p - hw * q, q);
      uint32_t* out = s.frame.row(i);
      for (int32_t j = 0; j < s.width; ++j) {
        out[j] = source.row(int32_t(down_.at()))[across_.at()];
        across_.next();
        down_.next();
      }
    }
    s.phase[1] = s.phase[1] == 255 ? 0 : s.phase[1] + 1;
  }

 private:
  const std::array<int32_t, 256> cosine_ = ByteCosine(), sine_ = ByteSine();
  Axis across_, down_;
};

}  // namespace

std::unique_ptr<EffectKind> MakeRotoZoom(EffectState& s) {
  s.frame = *DibFrame::Make(s.width, s.height);
  s.phase[1] = s.phase[2] = 0;
  return std::make_unique<RotoZoom>(s);
}

}  // namespace ksx
