#pragma once
// What every object's draw routine gets: the canvas of the back buffer and the fonts.
#include <functional>
#include <string_view>

#include "document/page_object.h"
#include "render/canvas.h"
#include "render/random_draw.h"

namespace ksx {

class FontCache;

struct DrawContext {
  Canvas& canvas;
  FontCache& fonts;
  // Told about what the player cannot draw yet (an object kind), so it is never silent.
  std::function<void(std::string_view what)> reportUnsupported = {};
  // The player's seeded source, for what a drawing chooses at random (effects); none:
  // a fixed sequence.
  RandomDraw random = {};
};

// Where an object is drawn right now: its rectangle moved by its display offset.
inline Rect VisualRect(const PageObject& o) {
  return o.rect.offset(o.run.displayOffset.x, o.run.displayOffset.y);
}

}  // namespace ksx
