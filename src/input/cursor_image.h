#pragma once
// A cursor picture ready for the display: opacity in each pixel's spare byte
// (0 transparent, 255 opaque) and the hot spot, the pixel that points.
#include "base/geometry.h"
#include "base/pixels.h"

namespace ksx {

struct CursorImage {
  Surface32 picture;
  Point hotSpot;
};

}  // namespace ksx
