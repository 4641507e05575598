/*
 * Fills a PanoramaFields from a page object: the size comes from its rectangle, saturated to 32
 * bits, and the panorama values come from its caption and generic parameter slots.
 */
#include "render/panorama/panorama_fields.h"

#include "base/numbers.h"

namespace ksx {

PanoramaFields PanoramaFieldsOf(const PageObject& o) {
  PanoramaFields f;
  f.width = SaturateTo<int32_t>(o.rect.width());
  f.height = SaturateTo<int32_t>(o.rect.height());
  f.file = o.caption;
  f.fieldOfView = o.param1;
  f.columnWarp = o.param2;
  f.linkTarget = o.hoverTarget;
  f.linkColumn = o.option3;
  f.linkWidth = o.option4;
  f.hidden = o.hidden != 0;
  return f;
}

}  // namespace ksx
