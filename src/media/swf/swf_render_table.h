#pragma once
// The entry table of the swf module: the cairo renderer of scenes.
#include "base/pixels.h"
#include "media/swf/swf_scene.h"

namespace ksx::swf {

struct SwfRenderTable {
  void* (*create)();  // a renderer with its own caches (bitmaps as cairo surfaces)
  void (*destroy)(void* renderer);
  // Paints the scene over the whole target, background first.
  void (*render)(void* renderer, const Scene& scene, Surface32& target);
};

}  // namespace ksx::swf
