/*
 * Advances every Effect object of the page handed with timer 100 by one frame, and repaints the
 * visual rectangle of each one whose frame changed; other timer ids are ignored.
 */
#include "app/page_effects.h"

#include "app/message_loop.h"
#include "app/page_timers.h"
#include "app/player_context.h"
#include "document/page.h"
#include "render/draw_context.h"
#include "render/effect_draw.h"

namespace ksx {

PageEffects::PageEffects(PlayerContext& context) : p_(context) { context.participants.add(*this); }

void PageEffects::tick(const PageTick& tick) {
  if (tick.timerId != kTimerEffects) return;
  for (auto& object : tick.page.objects)
    if (object->kind == ObjectKind::Effect && AdvanceEffect(*object)) p_.loop.invalidate(VisualRect(*object));
}

}  // namespace ksx
