// Effects 16 and 17: a fold along a diagonal moves across the page. Pixels before the
// fold stay in place, those on its curve are moved by the curve's tables and shaded,
// those past it land mirrored on the other side.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

#include "render/transitions/continuous_effects.h"

namespace ksx {
namespace {

constexpr int32_t kCurve = 250;

struct CurveTables {
  std::array<int32_t, kCurve> x{}, y{};
  std::array<std::array<uint8_t, 256>, kCurve> shade{};  // channel × S[i], whole part
  CurveTables() {
    for (int32_t i = 0; i < kCurve; ++i) {
      const double theta = 3 * std::numbers::pi / 2 + i * std::numbers::pi / 500;
      x[size_t(i)] = int32_t(125 * std::cos(theta));
      y[size_t(i)] = int32_t(125 * (std::sin(theta) + 1));
      const double s = std::min(1.0, i < 125 ? 1 - 2.0 * i / 250 : i / 250.0);
      for (int v = 0; v < 256; ++v) shade[size_t(i)][size_t(v)] = uint8_t(v * s);
    }
  }
};

class Fold : public ContinuousEffect {
 public:
  Fold(const DibFrame& oldPicture, const DibFrame& newPicture, bool curlIn)
      : lower_(curlIn ? oldPicture : newPicture),
        upper_(curlIn ? newPicture : oldPicture),
        curlIn_(curlIn) {}

  void compose(Progress p, DibFrame& frame) override {
    std::memcpy(frame.pixels.data(), lower_.pixels.data(), lower_.pixels.size() * 4);
    const int64_t w = frame.width, h = frame.height, b = foldAt(p.before);
    for (int64_t r = h - 1; r >= 0; --r) {
      const uint32_t* from = upper_.row(int32_t(r));
      // t = c − r up to b: in place.
      const int64_t flat = std::clamp<int64_t>(r + b + 1, 0, w);
      std::memcpy(frame.row(int32_t(r)), from, size_t(flat) * 4);
      // b < t < b + 250: along the curve.
      for (int64_t c = flat, end = std::clamp<int64_t>(r + b + kCurve, 0, w); c < end; ++c) {
        const size_t i = size_t(c - r - b);
        const int64_t y = r + kTables.y[i], x = r + b + kTables.x[i];
        if (y < 0 || y >= h || x < 0 || x >= w) continue;
        const auto& s = kTables.shade[i];
        const uint32_t v = from[c];
        frame.row(int32_t(y))[x] =
            (v & 0xFF000000u) | uint32_t(s[v >> 16 & 0xFF]) << 16 | uint32_t(s[v >> 8 & 0xFF]) << 8 | s[v & 0xFF];
      }
      // t > b + 250: mirrored, into column r + b + 125 at row c − b − 125.
      const int64_t x = r + b + 125;
      if (x < 0 || x >= w) continue;
      const int64_t first = std::max<int64_t>(r + b + kCurve + 1, b + 125);
      const int64_t end = std::min<int64_t>(w, b + 125 + h);
      for (int64_t c = std::max<int64_t>(first, 0); c < end; ++c) frame.row(int32_t(c - b - 125))[x] = from[c];
    }
  }

 private:
  // The fold b moves after each frame, so a frame draws it where the progress of the
  // tick before put it (H, or −2H, before the first).
  int64_t foldAt(double p) const {
    const double h = double(lower_.height), travel = 3 * h * p;
    return curlIn_ ? int64_t(travel - 2 * h) : int64_t(h - travel);
  }

  static inline const CurveTables kTables;
  const DibFrame& lower_;
  const DibFrame& upper_;
  bool curlIn_;
};

}  // namespace

std::unique_ptr<ContinuousEffect> MakeFold(const DibFrame& oldPicture, const DibFrame& newPicture, bool curlIn) {
  return std::make_unique<Fold>(oldPicture, newPicture, curlIn);
}

}  // namespace ksx
