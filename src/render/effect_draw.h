#pragma once
// An `Effect` on the page: its renderer is made on the first draw and kept with the
// object; timer 100 moves it on.
#include "render/draw_context.h"

namespace ksx {

void DrawEffect(DrawContext& context, PageObject& object);
// One frame further, for a shown `Effect` that has a renderer and is not frozen; true
// when it moved, so its rectangle needs painting.
bool AdvanceEffect(PageObject& object);

}  // namespace ksx
