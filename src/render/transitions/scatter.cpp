// Effects 14 and 15: every pixel of the old page flies towards a goal of its own above
// (or, mirrored, below) the page, uncovering the new page.
#include <cstring>
#include <vector>

#include "render/transitions/continuous_effects.h"

namespace ksx {
namespace {

// A whole number from 0 to n − 1 from two draws (30 bits), for pages wider than 8191.
int64_t Below(const RandomDraw& random, int64_t n) {
  const int64_t bits = int64_t(random()) << 15 | random();
  return bits % n;
}

class Scatter : public ContinuousEffect {
 public:
  Scatter(const DibFrame& oldPicture, const DibFrame& newPicture, const RandomDraw& random, bool down)
      : old_(oldPicture), new_(newPicture), down_(down) {
    const int64_t w = old_.width, h = old_.height;
    dx_.resize(old_.pixels.size());
    dy_.resize(old_.pixels.size());
    // Goals are drawn in the (mirrored, for effect 15) order the pixels are drawn in.
    size_t i = 0;
    for (int64_t r = 0; r < h; ++r)
      for (int64_t c = 0; c < w; ++c, ++i) {
        const int64_t gx = Below(random, 4 * w + 1) - 2 * w;
        const int64_t gy = 2 * h + Below(random, h + 1);
        dx_[i] = float(gx - c);
        dy_[i] = float(gy - r);
      }
  }

  void compose(Progress p, DibFrame& frame) override {
    std::memcpy(frame.pixels.data(), new_.pixels.data(), new_.pixels.size() * 4);
    if (down_)
      fly<true>(float(p.now * p.now), frame);
    else
      fly<false>(float(p.now * p.now), frame);
  }

 private:
  // Effect 15 runs effect 14 on the pictures turned by half a circle: pixel index i of
  // the turned picture is last − i of the real one.
  template <bool Turned>
  void fly(float q, DibFrame& frame) const {
    const int32_t w = old_.width, h = old_.height;
    const size_t last = old_.pixels.size() - 1;
    const uint32_t* o = old_.pixels.data();
    uint32_t* out = frame.pixels.data();
    size_t i = 0;
    for (int32_t r = 0; r < h; ++r)
      for (int32_t c = 0; c < w; ++c, ++i) {
        const int32_t x = int32_t(float(c) + dx_[i] * q), y = int32_t(float(r) + dy_[i] * q);
        if (uint32_t(x) >= uint32_t(w) || uint32_t(y) >= uint32_t(h)) continue;
        const size_t to = size_t(y) * size_t(w) + size_t(x);
        out[Turned ? last - to : to] = o[Turned ? last - i : i];
      }
  }

  const DibFrame& old_;
  const DibFrame& new_;
  bool down_;
  std::vector<float> dx_, dy_;
};

}  // namespace

std::unique_ptr<ContinuousEffect> MakeScatter(const DibFrame& oldPicture, const DibFrame& newPicture,
                                              const RandomDraw& random, bool down) {
  return std::make_unique<Scatter>(oldPicture, newPicture, random, down);
}

}  // namespace ksx
