#pragma once
// The frames of the continuous effects (13–17), each for a progress p from 0 to 1, with
// the tables each builds once at its start.
#include <cstdint>
#include <memory>

#include "render/dib_frame.h"
#include "render/random_draw.h"

namespace ksx {

// The progress of this tick and of the one before (0 before the first).
struct Progress {
  double now = 0;
  double before = 0;
};

class ContinuousEffect {
 public:
  virtual ~ContinuousEffect() = default;
  virtual void compose(Progress progress, DibFrame& frame) = 0;
};

// None for a number that is not one of the built-in continuous effects. The pictures
// must outlive the effect and share the frame's size.
std::unique_ptr<ContinuousEffect> MakeContinuousEffect(int32_t effect, const DibFrame& oldPicture,
                                                       const DibFrame& newPicture, const RandomDraw& random);

}  // namespace ksx

namespace ksx {

// Each effect's own maker (the pictures as above).
std::unique_ptr<ContinuousEffect> MakeBurningEdge(const DibFrame& oldPicture, const DibFrame& newPicture,
                                                  const RandomDraw& random);
// Effect 15 mirrors both axes of effect 14: its pixels leave through the bottom.
std::unique_ptr<ContinuousEffect> MakeScatter(const DibFrame& oldPicture, const DibFrame& newPicture,
                                              const RandomDraw& random, bool down);
// Peel (16) folds the old picture away over the new one; curl in (17) folds the new one
// in over the old.
std::unique_ptr<ContinuousEffect> MakeFold(const DibFrame& oldPicture, const DibFrame& newPicture, bool curlIn);

}  // namespace ksx
