/*
 * Plays a page object's metafile into its visual rectangle, mirrored as its mirror field asks.
 */
#include "render/metafile_draw.h"

#include <utility>

#include "document/object_fields/shape_fields.h"
#include "render/metafile_player.h"

namespace ksx {

void DrawMetafile(DrawContext& context, PageObject& object) {
  const MetafilePictureFields fields{object};
  if (!object.metafile) return;
  Rect r = VisualRect(object);
  const int32_t mirror = fields.mirror();
  // Swapped sides give the player's transform a negative scale on that axis; 3 flips both.
  if (mirror == 1 || mirror == 3) std::swap(r.top, r.bottom);
  if (mirror == 2 || mirror == 3) std::swap(r.left, r.right);
  PlayMetafile(context.canvas, context.fonts, *object.metafile, r);
}

}  // namespace ksx
