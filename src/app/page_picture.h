#pragma once
// The current page as the window shows it, painted into a picture of the page's size:
// what a transition starts from and what a printed page shows.
#include "base/pixels.h"

namespace ksx {

struct PlayerContext;

Surface32 PictureOfPage(PlayerContext& player);

}  // namespace ksx
