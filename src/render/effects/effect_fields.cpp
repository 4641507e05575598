#include "render/effects/effect_fields.h"

#include <algorithm>

#include "render/object_pictures.h"

namespace ksx {

EffectFields EffectFieldsOf(const PageObject& o) {
  EffectFields f;
  f.width = int32_t(std::clamp<int64_t>(std::min<int64_t>(o.rect.width(), o.option3), INT32_MIN, INT32_MAX));
  f.height = int32_t(std::clamp<int64_t>(std::min<int64_t>(o.rect.height(), o.option4), INT32_MIN, INT32_MAX));
  f.kind = o.param1;
  f.mode = o.param4;
  f.colourA = o.colourA;
  f.colourB = o.colourB;
  // Three steps in each of three fields, one a byte from the lowest up.
  const uint32_t packed[] = {o.colourC, uint32_t(o.hoverAction), uint32_t(o.pressAction)};
  for (size_t i = 0; i < f.steps.size(); ++i) f.steps[i] = int32_t(packed[i / 3] >> (8 * (i % 3)) & 0xFF);
  f.intervalMs = o.param2;
  f.frozen = o.param3 != 0;
  f.picture = ShownPicture(o.picture1);
  return f;
}

}  // namespace ksx
