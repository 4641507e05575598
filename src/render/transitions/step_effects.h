#pragma once
// The frames of the step effects (1–12): at step s = N − k of N, rows and columns of
// the new picture replace those of the frame, and the frame keeps everything else, so
// the change accumulates from tick to tick.
#include <cstdint>

#include "render/dib_frame.h"
#include "render/transitions/transition_settings.h"

namespace ksx {

struct StepPictures {
  DibFrame& frame;
  const DibFrame& oldPicture;
  const DibFrame& newPicture;
  const TransitionMask* mask;  // null: the dissolve has no mask data
};

inline bool IsStepEffect(int32_t effect) { return effect >= 1 && effect < kFirstContinuousEffect; }

// Composes the frame of `effect` for k of N steps remaining; returns the screen
// rectangle (rows counted from the top) that may have changed.
Rect ComposeStep(int32_t effect, const StepPictures& pictures, int64_t steps, int64_t remaining);

}  // namespace ksx
