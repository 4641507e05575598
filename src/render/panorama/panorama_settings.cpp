/*
 * Builds the settings a panorama viewer is made from. The size comes from the object's rectangle,
 * saturated to 32 bits, and the picture, view and link values are read through the PanoramaFields
 * accessors.
 */
#include "render/panorama/panorama_settings.h"

#include "base/numbers.h"
#include "document/object_fields/panorama_fields.h"

namespace ksx {

PanoramaSettings PanoramaSettingsOf(const PageObject& o) {
  const PanoramaFields fields{o};
  PanoramaSettings f;
  f.width = SaturateTo<int32_t>(o.rect.width());
  f.height = SaturateTo<int32_t>(o.rect.height());
  f.file = fields.file();
  f.fieldOfView = fields.fieldOfView();
  f.columnWarp = fields.columnWarp();
  f.linkTarget = fields.linkTarget();
  f.linkColumn = fields.linkColumn();
  f.linkWidth = fields.linkWidth();
  f.hidden = o.hidden != 0;
  return f;
}

}  // namespace ksx
