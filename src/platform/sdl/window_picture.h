#pragma once
// A picture copied into a window of our own (pop-up, viewer, backdrop) at its top-left.
#include <SDL.h>

#include "base/pixels.h"

namespace ksx {

void DrawPictureIn(SDL_Window* window, const Surface32& picture);

}  // namespace ksx
