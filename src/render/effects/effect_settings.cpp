/*
 * Reads an Effect object's fields once into EffectSettings. The size is the object's rectangle,
 * capped by the width and height fields and narrowed to int32.
 */
#include "render/effects/effect_settings.h"

#include <algorithm>

#include "document/object_fields/effect_fields.h"
#include "render/object_pictures.h"

namespace ksx {

EffectSettings EffectSettingsOf(const PageObject& o) {
  const EffectFields fields{o};
  EffectSettings f;
  // For example, a rectangle 500 wide under a largest width of 320 gives 320.
  const auto within = [](int64_t side, int32_t largest) {
    return int32_t(std::clamp<int64_t>(std::min<int64_t>(side, largest), INT32_MIN, INT32_MAX));
  };
  f.width = within(o.rect.width(), fields.largestWidth());
  f.height = within(o.rect.height(), fields.largestHeight());
  f.kind = fields.effectKind();
  f.mode = fields.colourMode();
  f.colourA = fields.colourA();
  f.colourB = fields.colourB();
  for (size_t i = 0; i < f.steps.size(); ++i) f.steps[i] = fields.step(int32_t(i + 1));
  f.intervalMs = fields.intervalMs();
  f.frozen = fields.frozen() != 0;
  f.picture = ShownPicture(fields.picture());
  return f;
}

}  // namespace ksx
