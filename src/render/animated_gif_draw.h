#pragma once
// `AnimatedGif`: the current frame drawn with its keying after the disposal of the frame
// before it, and the frame stepping its timer drives.
#include <cstdint>

#include "render/draw_context.h"

namespace ksx {

// Draws the current frame (`param2`, set back to 0 when past the last frame) of the
// decoded animation at the object's top-left; nothing without frames. Frames are not
// accumulated: each paint shows the page beneath and then one or two frames.
void DrawAnimatedGif(DrawContext& context, PageObject& object);

// What one tick of the frame timer leads to.
struct FrameStep {
  int32_t nextInterval = 0;  // ms until the next tick, when not stopped
  bool stopped = false;      // kill the timer (the last frame stays, or there are no frames)
  bool hide = false;         // hide the object (hide-at-end flag)
  bool runScript = false;    // run the object's main script (script-at-end flag)
};

// Moves to the next frame: past the last one it wraps to 0 with the loop flag, and
// otherwise stays on the last frame and stops.
FrameStep AdvanceAnimation(PageObject& object);

// The interval the timer starts with: frame 0's delay at the object's speed.
int32_t StartInterval(const PageObject& object);

}  // namespace ksx
