#pragma once
// What the page shows of kinds whose real look comes from something they host: a
// plug-in, an external program's window, a video.
#include "render/draw_context.h"

namespace ksx {

// The placeholder of a plug-in: "PlugIn (empty)" on pink for an empty caption, else
// the plug-in that could not be found, on the page beneath.
void DrawPlugIn(DrawContext& context, PageObject& object);
// The button-face area an external program's window is placed over.
void DrawAppWindow(DrawContext& context, PageObject& object);
// A video: the picture of its window while it stands there, else its still picture.
void DrawVideo(DrawContext& context, PageObject& object);

}  // namespace ksx
