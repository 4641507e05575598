#pragma once
// Drawing an `EditBox`: the box sized to its font, the text window scrolled to the
// caret, the caret placed where the mouse went, then background, border, text and the
// inverted selection or caret.
#include <cstdint>

#include "render/draw_context.h"
#include "render/edit_state.h"
#include "render/fonts/font.h"

namespace ksx {

// Makes the object's engine from its caption on the first draw. The window's client
// width, which a box that widens with its text must not pass, is the right edge of the
// surface the canvas draws on.
void DrawEditBox(DrawContext& context, PageObject& object);

// Where the text of a box drawn with its left edge at `boxLeft` puts characters: the
// position whose boundary lies nearest to client x (a point in a character's left half
// counts to its left) — the caret a press places; and the first position from the
// first visible character whose boundary reaches x — the caret a drag places. Both
// give the text's end past it and the first visible character before it.
int32_t EditNearestPosition(const Font& font, const EditState& e, int32_t boxLeft, int32_t x);
int32_t EditReachedPosition(const Font& font, const EditState& e, int32_t boxLeft, int32_t x);

}  // namespace ksx
