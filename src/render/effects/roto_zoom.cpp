// Kind 6: the picture turned and zoomed about the frame's middle, repeated both ways.
#include <algorithm>
#include <vector>

#include "render/effects/effect_kind.h"
#include "base/wider_loops.h"

namespace ksx {
namespace {

// Neighbouring frame pixels whose source pixels are found side by side.
constexpr int32_t kLanes = 16;

// Floor division and its non-negative remainder.
int64_t FloorDiv(int64_t n, int64_t d) { return n / d - (n % d < 0 ? 1 : 0); }
int64_t FloorMod(int64_t n, int64_t d) { return n - FloorDiv(n, d) * d; }

// One source axis: (offset + n / d truncated) mod d, for n growing by `step` (> 0) a
// pixel, given as `scale` × that value (the column itself, or its row's first pixel).
// With N = offset × d + n, floor(N / d) mod d and N mod d follow by additions alone;
// n / d truncated is floor(n / d) plus 1 where n is negative and not a multiple.
struct Axis {
  int64_t d, step, scale;
  int32_t limit;  // d × scale
  int32_t laneQ, laneR;    // scale × ((step / d) mod d), step mod d: one pixel on
  int32_t chunkQ, chunkR;  // the same for kLanes pixels on

  Axis(int64_t d, int64_t step, int64_t scale)
      : d(d), step(step), scale(scale), limit(int32_t(d * scale)),
        laneQ(int32_t(step / d % d * scale)), laneR(int32_t(step % d)),
        chunkQ(int32_t(kLanes * step / d % d * scale)), chunkR(int32_t(kLanes * step % d)) {}
};

// Where one axis of kLanes neighbouring pixels stands.
struct AxisLanes {
  int32_t at[kLanes];    // scale × (floor(N / d) mod d)
  int32_t rest[kLanes];  // N mod d
  int32_t negativeUntil;  // pixels of the row before this one have n < 0

  AxisLanes(const Axis& a, int64_t offset, int64_t n, int32_t width) {
    const int64_t first = FloorMod(offset, a.d) * a.d + n;
    int32_t q = int32_t(FloorMod(FloorDiv(first, a.d), a.d) * a.scale), r = int32_t(FloorMod(first, a.d));
    for (int32_t l = 0; l < kLanes; ++l) {
      at[l] = q;
      rest[l] = r;
      Step(q, r, a.laneQ, a.laneR, a);
    }
    negativeUntil = n >= 0 ? 0 : int32_t(std::min<int64_t>(width, (a.step - 1 - n) / a.step));
  }

  static void Step(int32_t& q, int32_t& r, int32_t byQ, int32_t byR, const Axis& a) {
    r += byR;
    const bool carry = r >= a.d;
    r -= carry ? int32_t(a.d) : 0;
    q += byQ + (carry ? int32_t(a.scale) : 0);
    q -= q >= a.limit ? a.limit : 0;
  }
};

// The source pixel of every frame pixel of a row (rounded up to whole chunks of lanes).
KSX_VECTOR_LOOPS void SourcePixels(const Axis& ax, AxisLanes across, const Axis& ay, AxisLanes down,
                                               int32_t* __restrict at, int32_t chunks) {
  const int32_t dx = int32_t(ax.d), sx = int32_t(ax.scale), lx = ax.limit, qx = ax.chunkQ, rx = ax.chunkR;
  const int32_t dy = int32_t(ay.d), sy = int32_t(ay.scale), ly = ay.limit, qy = ay.chunkQ, ry = ay.chunkR;
  for (int32_t c = 0; c < chunks; ++c)
    for (int32_t l = 0; l < kLanes; ++l) {
      const int32_t j = c * kLanes + l;
      int32_t x = across.at[l] + (j < across.negativeUntil && across.rest[l] != 0 ? sx : 0);
      int32_t y = down.at[l] + (j < down.negativeUntil && down.rest[l] != 0 ? sy : 0);
      at[j] = (x >= lx ? x - lx : x) + (y >= ly ? y - ly : y);
      int32_t r = across.rest[l] + rx;
      bool carry = r >= dx;
      across.rest[l] = carry ? r - dx : r;
      x = across.at[l] + qx + (carry ? sx : 0);
      across.at[l] = x >= lx ? x - lx : x;
      r = down.rest[l] + ry;
      carry = r >= dy;
      down.rest[l] = carry ? r - dy : r;
      y = down.at[l] + qy + (carry ? sy : 0);
      down.at[l] = y >= ly ? y - ly : y;
    }
}

class RotoZoom : public EffectKind {
 public:
  explicit RotoZoom(const EffectState& s) : at_(size_t((s.width + kLanes - 1) / kLanes * kLanes)) {}

  void advance(EffectState& s) override {
    const int64_t sv = sine_[size_t(s.phase[1])], cv = cosine_[size_t(s.phase[1])];
    const int64_t p = cv + cosine_[size_t(sv)], q = sine_[size_t(sv)];  // 2 … 510 and 1 … 255
    const int64_t ox = 2 * cv - 256, oy = 2 * sv - 256;
    const int64_t hw = s.width / 2, hh = s.height / 2;
    const DibFrame& source = *s.source;
    // Column j: x from ((j − hw) p − (i − hh) q) / pw, y from ((i − hh) p + (j − hw) q) / ph.
    const Axis across(source.width, p, 1), down(source.height, q, source.width);
    const int32_t chunks = int32_t(at_.size()) / kLanes;
    for (int32_t i = 0; i < s.height; ++i) {
      SourcePixels(across, AxisLanes(across, ox, -hw * p - (i - hh) * q, s.width), down,
                   AxisLanes(down, oy, (i - hh) * p - hw * q, s.width), at_.data(), chunks);
      uint32_t* out = s.frame.row(i);
      const uint32_t* pixels = source.pixels.data();
      for (int32_t j = 0; j < s.width; ++j) out[j] = pixels[at_[size_t(j)]];
    }
    s.phase[1] = s.phase[1] == 255 ? 0 : s.phase[1] + 1;
  }

 private:
  const std::array<int32_t, 256> cosine_ = ByteCosine(), sine_ = ByteSine();
  std::vector<int32_t> at_;  // a row's source pixels
};

}  // namespace

std::unique_ptr<EffectKind> MakeRotoZoom(EffectState& s) {
  s.frame = *DibFrame::Make(s.width, s.height);
  s.phase[1] = s.phase[2] = 0;
  return std::make_unique<RotoZoom>(s);
}

}  // namespace ksx
