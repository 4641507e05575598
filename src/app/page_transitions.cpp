/*
 * Plays the page transition as a page participant. While the old page still shows,
 * prepareTransition takes a picture of it when the leaving page's settings name an effect of 1 or
 * more. pageStarted then takes a picture of the new page and starts the transition from the two.
 * Its timer advances it by elapsed time, paintOver lays the current frame over the page, and
 * takeInput keeps mouse input from the page until the transition ends.
 */
#include "app/page_transitions.h"

#include <algorithm>

#include "app/message_loop.h"
#include "app/page_picture.h"
#include "app/player_app.h"
#include "app/player_context.h"
#include "render/canvas.h"
#include "script/expression_evaluator.h"
#include "script/script_engine.h"

namespace ksx {

PageTransitions::PageTransitions(PlayerContext& context) : p_(context) { context.participants.add(*this); }

PageTransitions::~PageTransitions() { p_.loop.killTimer(kTimerTransition); }

bool PageTransitions::prepareTransition(Page& leaving) {
  // A change asked for while one plays cuts to the next page.
  if (transition_) return false;
  TransitionSettings settings = TransitionSettingsOf(leaving);
  settings.pluginFile = p_.app.expandPath(settings.pluginFile);
  if (settings.effect < 1) {
    prepared_.reset();
    return false;
  }
  prepared_ = Prepared{settings, PictureOfPage(p_)};
  return true;
}

void PageTransitions::pageStarted(Page&) {
  if (!prepared_) return;
  Prepared prepared = std::move(*prepared_);
  prepared_.reset();
  const Surface32 newPage = PictureOfPage(p_);
  ExpressionEvaluator& evaluator = p_.engine.evaluator();
  const RandomDraw random = [&evaluator] { return evaluator.drawRandom(); };
  transition_ =
      StartTransition(prepared.settings, prepared.oldPage, newPage, random, pluginLoader_ ? &pluginLoader_ : nullptr)
          .transition;
  // If no transition could start, the new page shows at once; the prepared picture has already
  // been dropped.
  if (!transition_) return;
  startMs_ = p_.loop.now();
  p_.loop.setTimer(kTimerTransition, transition_->intervalMs());
  p_.loop.invalidate({0, 0, newPage.width, newPage.height});
}

void PageTransitions::onTimer() {
  if (!transition_) {
    p_.loop.killTimer(kTimerTransition);
    return;
  }
  // Advancing by the time since the start, not by tick count, keeps the transition's length fixed
  // when ticks come late.
  p_.loop.invalidate(transition_->advanceTo(p_.loop.now() - startMs_));
  if (transition_->done()) stop();
}

void PageTransitions::stop() {
  p_.loop.killTimer(kTimerTransition);
  const DibFrame& frame = transition_->frame();
  // The whole frame area is repainted so the page itself shows again once the transition is gone.
  p_.loop.invalidate({0, 0, frame.width, frame.height});
  transition_.reset();
}

void PageTransitions::paintOver(Canvas& canvas) {
  if (!transition_) return;
  const DibFrame& frame = transition_->frame();
  DrawDib(canvas, frame, {0, 0, frame.width, frame.height});
}

bool PageTransitions::takeInput(const InputEvent& event) {
  if (!transition_) return false;
  switch (event.kind) {
    case InputKind::MouseDown:
      // A left press skips only when the transition allows it; any press is used up either way.
      if (event.button == MouseButton::Left && transition_->canSkip()) stop();
      return true;
    case InputKind::MouseMove:
    case InputKind::MouseUp:
    case InputKind::MouseDoubleClick:
      // The transition covers the page: the pointer is over it, not over the objects.
      return true;
    default:
      return false;
  }
}

}  // namespace ksx
