/*
 * Paints a panorama viewer's current frame at a client point. When the view marks a link, it also
 * writes the link text in the device font at the same corner.
 */
#include "render/panorama/panorama_draw.h"

#include "render/device_font.h"
#include "render/fonts/font_cache.h"
#include "render/text_out.h"

namespace ksx {

void DrawPanorama(Canvas& canvas, FontCache& fonts, PanoramaViewer& viewer, Point at) {
  if (!viewer.view) return;
  const PanoramaView& view = *viewer.view;
  // Nothing is painted or copied when the view's rectangle lies outside the clip.
  if (!canvas.isVisible({at.x, at.y, at.x + view.width(), at.y + view.height()})) return;
  view.paint(viewer.frame);
  canvas.copySurface(viewer.frame, {0, 0, view.width(), view.height()}, at);
  if (const auto mark = view.markText()) TextOut(canvas, fonts.get(DeviceFont()), at, *mark, kTaLeft | kTaTop, 0);
}

}  // namespace ksx
