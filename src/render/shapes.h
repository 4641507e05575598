#pragma once
// The drawn shapes: `Rectangle`, `Circle`, `Line` and `Polygon`.
#include "render/draw_context.h"

namespace ksx {

// Border types of the three filled shapes (`param1`).
enum class BorderType : int32_t { Line = 0, Raised = 1, Sunken = 2, None = 3 };

void DrawRectangle(DrawContext& context, PageObject& object);
// The raised or sunken frame of a `Rectangle`: on `r` and on `r` shrunk by 1.
void DrawFrame3D(Canvas& canvas, const Rect& r, bool raised);
void DrawCircle(DrawContext& context, PageObject& object);
void DrawLine(DrawContext& context, PageObject& object);
void DrawPolygon(DrawContext& context, PageObject& object);

}  // namespace ksx
