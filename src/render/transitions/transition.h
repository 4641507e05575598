#pragma once
// A page transition in progress: the old and new page pictures, the frame shown over the
// client area meanwhile, and its timer. The frame moves on in ticks of `intervalMs()`;
// the caller tells it the elapsed (virtual) time and repaints what changed.
#include <cstdint>
#include <memory>

#include "render/dib_frame.h"
#include "render/random_draw.h"
#include "render/transitions/continuous_effects.h"
#include "render/transitions/transition_plugin.h"
#include "render/transitions/transition_settings.h"

namespace ksx {

class Transition {
 public:
  // The pictures of the old and new page share one size (rows top to bottom); made by
  // StartTransition, which checks that.
  Transition(const TransitionSettings& settings, const Surface32& oldPage, const Surface32& newPage,
             const RandomDraw& random, const TransitionPluginLoader* pluginLoader);
  Transition(const Transition&) = delete;
  Transition& operator=(const Transition&) = delete;

  int32_t effect() const { return effect_; }
  int32_t intervalMs() const { return timing_.intervalMs; }
  const TransitionTiming& timing() const { return timing_; }
  // The picture to show over the client area (before the first tick, the old page).
  const DibFrame& frame() const { return frame_; }
  bool done() const { return done_; }
  // A click on the transition ends it, for as long as it runs.
  bool canSkip() const { return !done_; }
  void skip() { done_ = true; }

  // Runs the ticks due by `elapsedMs` since the start; returns the client rectangle whose
  // pixels changed (all of it when the transition ended: the page shows again).
  Rect advanceTo(int64_t elapsedMs);

 private:
  // One tick of the timer; only the last of several due at once composes its frame,
  // as every frame follows from its tick alone.
  Rect tick(bool compose);

  int32_t effect_;
  TransitionTiming timing_;
  TransitionMask mask_;
  DibFrame oldPicture_, newPicture_, frame_;
  int64_t remaining_ = 0;  // step effects: k
  double progress_ = 0;    // continuous effects: p
  int64_t ticks_ = 0;
  bool done_ = false;
  std::unique_ptr<ContinuousEffect> continuous_;
  std::unique_ptr<TransitionPlugin> plugin_;
};

struct TransitionStart {
  std::unique_ptr<Transition> transition;  // none: the page changes without animation
  bool unsupported = false;                // the effect is one this player does not do yet
};

// Starts the transition a page asks for when it is left. None for effect 0 (or any
// number that is no effect), for pictures that do not share one usable size, and for a
// plug-in transition (18) without a loader, which is reported unsupported; a loader
// that finds no library still animates, showing the old page until the end.
TransitionStart StartTransition(const TransitionSettings& settings, const Surface32& oldPage,
                                const Surface32& newPage, const RandomDraw& random,
                                const TransitionPluginLoader* pluginLoader = nullptr);

}  // namespace ksx
