#pragma once
// `BitmapButton`: a picture button in one of three styles (framed, picture, shaped),
// its look following the mouse state.
#include "render/draw_context.h"

namespace ksx {

void DrawBitmapButton(DrawContext& context, PageObject& object);

}  // namespace ksx
