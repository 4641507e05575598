#pragma once
// Drawing an `Image`, and the picture drawing it shares with other kinds.
#include "render/draw_context.h"

namespace ksx {

// Draws `picture` with its top-left at `at` as image-like objects draw their pictures
// (PictureLookFields): blended over the target when blending is on (at the opacity,
// through the coverage mask when there is one, leaving out the key colour when keyed);
// otherwise leaving out the key colour when keyed; otherwise plainly.
void DrawObjectPicture(Canvas& canvas, const PageObject& object, const PixelBuffer& picture,
                       Point at);

// The view onto the picture, clipped to the rectangle, over the background colour when
// asked for; then the scroll bars a view that differs from its picture shows.
void DrawImage(DrawContext& context, PageObject& object);

// The rectangle the object's invalidations use: its rectangle and, for an image view
// showing scroll bars, the bars beside it.
Rect ImageBoundingRect(const PageObject& object);

}  // namespace ksx
