/*
 * Gives an Effect object its renderer on the first draw, keeps it with the object, and draws it at
 * the object's current visual rectangle. AdvanceEffect moves an existing renderer on one frame.
 */
#include "render/effect_draw.h"

#include <memory>
#include <random>

#include "document/object_fields/effect_fields.h"
#include "render/effects/effect_renderer.h"

namespace ksx {
namespace {

RandomDraw FixedSequence() {
  // Without the player's source, a default-seeded generator gives the same sequence every time.
  // The shared pointer lets every copy of the function draw from it, and the mask keeps values in
  // 0 … 32767.
  return [source = std::make_shared<std::minstd_rand>()] { return int32_t((*source)() & 0x7FFF); };
}

}  // namespace

void DrawEffect(DrawContext& context, PageObject& object) {
  if (!object.run.effect) {
    std::unique_ptr<EffectRenderer> made =
        EffectRenderer::Create(EffectSettingsOf(object), context.random ? context.random : FixedSequence());
    // When Create gives no renderer, nothing is drawn, and the next draw tries again.
    if (!made) return;
    object.run.effect = std::move(made);
  }
  object.run.effect->draw(context.canvas, VisualRect(object));
}

bool AdvanceEffect(PageObject& object) {
  if (!object.run.effect || object.hidden != 0 || EffectFields{object}.frozen() != 0) return false;
  object.run.effect->advance();
  return true;
}

}  // namespace ksx
