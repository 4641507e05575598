// Effect 13: the new page shows where the height map lies below a level that rises with
// the progress, behind a glowing edge of three colours.
#include <cmath>
#include <cstring>

#include "render/transitions/continuous_effects.h"
#include "render/transitions/height_map.h"

namespace ksx {
namespace {

constexpr uint32_t kEmber = 0xFF800000u;   // 128, 0, 0
constexpr uint32_t kYellow = 0xFFFFFF00u;  // 255, 255, 0
constexpr uint32_t kOrange = 0xFFFF6000u;  // 255, 96, 0

class BurningEdge : public ContinuousEffect {
 public:
  BurningEdge(const DibFrame& oldPicture, const DibFrame& newPicture, const RandomDraw& random)
      : old_(oldPicture), new_(newPicture), map_(MakeHeightMap(oldPicture.width, oldPicture.height, random)) {}

  void compose(Progress p, DibFrame& frame) override {
    const double e = (double(map_.max) - map_.min + 30) * p.now + map_.min;
    // A whole value v lies below x exactly when it lies below x rounded up.
    auto below = [](double x) { return int64_t(std::ceil(x)); };
    const int64_t toNew = below(e - 30), toEmber = below(e - 20), toYellow = below(e - 10), toOrange = below(e);
    const size_t n = map_.values.size();
    const int32_t* v = map_.values.data();
    const uint32_t* o = old_.pixels.data();
    const uint32_t* q = new_.pixels.data();
    uint32_t* out = frame.pixels.data();
    for (size_t i = 0; i < n; ++i) {
      const int64_t h = v[i];
      out[i] = h < toNew ? q[i] : h < toEmber ? kEmber : h < toYellow ? kYellow : h < toOrange ? kOrange : o[i];
    }
  }

 private:
  const DibFrame& old_;
  const DibFrame& new_;
  HeightMap map_;
};

}  // namespace

std::unique_ptr<ContinuousEffect> MakeBurningEdge(const DibFrame& oldPicture, const DibFrame& newPicture,
                                                  const RandomDraw& random) {
  return std::make_unique<BurningEdge>(oldPicture, newPicture, random);
}

}  // namespace ksx
