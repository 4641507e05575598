/*
 * Builds a transition from two page surfaces and moves it on tick by tick. The constructor turns
 * both pages into pictures and starts the frame as the old one. It then makes a plug-in through
 * the loader for effect 18, or a continuous effect object for 13–17. advanceTo works out how many
 * ticks are due and runs each through tick. tick either composes a step frame, or advances the
 * progress and passes it to the plug-in or the continuous effect; advanceTo unites the rectangles
 * they report.
 */
#include "render/transitions/transition.h"

#include "render/transitions/step_effects.h"

namespace ksx {

// frame_ may copy oldPicture_ here only because oldPicture_ is declared before it and is therefore
// built first.
Transition::Transition(const TransitionSettings& settings, const Surface32& oldPage, const Surface32& newPage,
                       const RandomDraw& random, const TransitionPluginLoader* pluginLoader)
    : effect_(settings.effect),
      timing_(TimingOf(settings.effect, settings.duration)),
      mask_(settings.mask),
      oldPicture_(DibFromSurface(oldPage)),
      newPicture_(DibFromSurface(newPage)),
      frame_(oldPicture_),
      remaining_(timing_.steps) {
  // If the loader finds nothing, plugin_ stays empty and ticks return no change until progress
  // passes 1, so the old page stays shown.
  if (effect_ == kPluginTransition && pluginLoader)
    plugin_ = (*pluginLoader)({frame_, oldPicture_, newPicture_, settings.pluginType, settings.pluginFile});
  else if (effect_ >= kFirstContinuousEffect)
    continuous_ = MakeContinuousEffect(effect_, oldPicture_, newPicture_, random);
}

TransitionStart StartTransition(const TransitionSettings& settings, const Surface32& oldPage,
                                const Surface32& newPage, const RandomDraw& random,
                                const TransitionPluginLoader* pluginLoader) {
  TransitionStart start;
  const int32_t effect = settings.effect;
  if (effect < 1 || effect > kPluginTransition) return start;
  if (effect == kPluginTransition && !pluginLoader) {
    start.unsupported = true;
    return start;
  }
  // A surface is used only if its pixel count is exactly width × height.
  const auto usable = [](const Surface32& s) {
    return PixelBlockBytes(s.width, s.height, 4) && s.pixels.size() == size_t(s.width) * size_t(s.height);
  };
  if (oldPage.width != newPage.width || oldPage.height != newPage.height || !usable(oldPage) || !usable(newPage))
    return start;
  start.transition = std::make_unique<Transition>(settings, oldPage, newPage, random, pluginLoader);
  return start;
}

Rect Transition::tick(bool compose) {
  const Rect whole{0, 0, frame_.width, frame_.height};
  if (IsStepEffect(effect_)) {
    // k is the value before the decrement. With N 4, ticks compose k = 4, 3, 2, 1, 0, and the
    // sixth tick ends the transition.
    const int64_t k = remaining_--;
    if (remaining_ < 0) {
      done_ = true;
      return whole;
    }
    // A tick that is not composed still counts down, so the next composed tick uses the right
    // step.
    if (!compose) return {};
    const TransitionMask* mask = mask_.usable() ? &mask_ : nullptr;
    return ComposeStep(effect_, {frame_, oldPicture_, newPicture_, mask}, timing_.steps, k);
  }
  const Progress p{progress_ + timing_.increment, progress_};
  progress_ = p.now;
  // Once progress passes 1 the effect object is freed, and the whole area is reported so the page
  // repaints.
  if (p.now > 1) {
    done_ = true;
    continuous_.reset();
    return whole;
  }
  // A plug-in may keep state of its own: it hears every tick.
  if (plugin_) {
    plugin_->next(float(p.now));
    return whole;
  }
  if (continuous_ && compose) {
    continuous_->compose(p, frame_);
    return whole;
  }
  return {};
}

Rect Transition::advanceTo(int64_t elapsedMs) {
  Rect changed;
  // intervalMs is at least 1. With an interval of 50 and 175 ms elapsed, 3 ticks are due, and only
  // the third composes its frame.
  const int64_t due = elapsedMs / timing_.intervalMs;
  while (!done_ && ticks_ < due) {
    ++ticks_;
    changed = changed.unite(tick(ticks_ == due));
  }
  return changed;
}

}  // namespace ksx
