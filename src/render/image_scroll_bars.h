#pragma once
// The scroll bars of an image view, drawn as pictures beside the view: below it when the
// picture's width differs from the view's, right of it when the heights differ.
#include "render/canvas.h"
#include "document/page_object.h"

namespace ksx {

// The cells of the built-in strip, left to right.
enum class ScrollBarCell { LeftArrow, RightArrow, UpArrow, DownArrow, Track };

// The side of a cell: the strip's height and the thickness of a bar.
inline constexpr int32_t kScrollBarSide = 16;

// Five square cells side by side.
const PixelBuffer& ScrollBarStrip();

struct ImageScrollBars {
  bool horizontal = false;
  bool vertical = false;
};

// Which bars the object shows: only a view (not drawn through a reference, not centred,
// with the scroll-bar flag) whose picture differs from it in width or height.
ImageScrollBars ImageScrollBarsOf(const PageObject& object);

// Draws the bars beside `view`.
void DrawImageScrollBars(Canvas& canvas, ImageScrollBars bars, const Rect& view);

}  // namespace ksx
