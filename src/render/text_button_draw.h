#pragma once
// The `TextBTN` kind: a labelled button, flat or in the classic 3D look.
#include "render/draw_context.h"

namespace ksx {

// The label's font: the object's own when its custom-font flag is set, else the
// classic dialog font.
FontRecord TextButtonFont(const PageObject& object);

void DrawTextButton(DrawContext& context, PageObject& object);

}  // namespace ksx
