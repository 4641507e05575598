/*
 * Maps an effect number to its continuous effect: 13 burning edge, 14 and 15 scatter (15
 * downward), 16 peel and 17 curl in; any other number gives null.
 */
#include "render/transitions/continuous_effects.h"

namespace ksx {

std::unique_ptr<ContinuousEffect> MakeContinuousEffect(int32_t effect, const DibFrame& oldPicture,
                                                       const DibFrame& newPicture, const RandomDraw& random) {
  switch (effect) {
    case 13: return MakeBurningEdge(oldPicture, newPicture, random);
    case 14: return MakeScatter(oldPicture, newPicture, random, false);
    case 15: return MakeScatter(oldPicture, newPicture, random, true);
    case 16: return MakeFold(oldPicture, newPicture, false);
    case 17: return MakeFold(oldPicture, newPicture, true);
    default: return nullptr;
  }
}

}  // namespace ksx
