#include "render/hosted_kinds_draw.h"

#include <string>

#include "document/object_fields/video_fields.h"
#include "render/device_font.h"
#include "render/fonts/font_cache.h"
#include "render/image_draw.h"
#include "render/text_out.h"

namespace ksx {
namespace {

constexpr ColorRef kEmptyPlugIn = Rgb(255, 200, 255);

void WriteCentred(DrawContext& context, const Rect& r, std::string_view text) {
  DrawText(context.canvas, context.fonts.get(DeviceFont()), r, text, kDtCenter | kDtWordBreak, 0);
}

}  // namespace

void DrawPlugIn(DrawContext& context, PageObject& object) {
  const Rect r = VisualRect(object);
  if (object.caption.empty()) {
    context.canvas.fillRect(r, kEmptyPlugIn);
    WriteCentred(context, r, "PlugIn (empty)");
    return;
  }
  // Plug-ins do not load in this player yet, so every named one is missing.
  if (context.reportUnsupported) context.reportUnsupported(ObjectKindLabel(ObjectKind::PlugIn));
  // Nothing is filled first, so the page beneath shows around the message.
  WriteCentred(context, r, "Can't find " + object.caption);
}

void DrawAppWindow(DrawContext& context, PageObject& object) {
  const Rect r = VisualRect(object);
  context.canvas.fillRect(r, kButtonFace);
  // Inflating by -2 keeps the text 2 pixels inside each edge of the filled area.
  WriteCentred(context, r.inflate(-2), "Open");
}

void DrawVideo(DrawContext& context, PageObject& object) {
  const Rect r = VisualRect(object);
  // A live frame wins over the still and is stretched to the whole rectangle.
  if (object.run.videoPicture) {
    context.canvas.stretchPixels(*object.run.videoPicture, r);
    return;
  }
  const VideoFields video{object};
  // With no still, or a still holding no pixels, nothing is drawn.
  if (!video.still() || video.still()->pixels.empty()) return;
  // The still keeps its own size at the rectangle's top-left and follows the object's key and
  // blending settings.
  DrawObjectPicture(context.canvas, object, video.still()->pixels, {r.left, r.top});
}

}  // namespace ksx
