#pragma once
// A panorama's viewer window as the compositor paints it over the page.
#include <optional>

#include "base/pixels.h"
#include "render/canvas.h"
#include "render/panorama/panorama_view.h"

namespace ksx {

class FontCache;

// Made once per object, when its page first starts; it keeps its pan for the object's
// life. Without a view when the picture could not be read: the window stays empty.
struct PanoramaViewer {
  std::optional<PanoramaView> view;
  Surface32 frame;  // the view's pixels, kept between paints
};

// The view with its top-left at `at` (client pixels), with the author's link marks.
void DrawPanorama(Canvas& canvas, FontCache& fonts, PanoramaViewer& viewer, Point at);

}  // namespace ksx
