/*
 * Runs fade-outs tick by tick on each object's `FadeState`, keeping the page's `runningEffects`
 * count equal to the fades started and not yet ended. `StartFade` begins a fade, or for a group
 * one fade per non-group member. `StepFades` calls `FadeStep` for each fading object on every
 * timer tick, shrinking the level until it is no more than `kFadeEnd`. The fade then hides the
 * object and restores the saved opacity. `CancelFade` ends a fade early without hiding.
 */
#include "input/fades.h"

#include "document/object_operations.h"

namespace ksx {
namespace {

// From 1.0 the levels are 0.714, 0.510, 0.364, 0.260, 0.186, 0.133 and 0.095. The eighth tick sees
// 0.095, which is at most 0.1, and hides the object.
constexpr double kFadeFactor = 5.0 / 7.0;
constexpr double kFadeEnd = 0.1;

bool StartOne(Page& page, PageObject& object, double level) {
  FadeState& fade = object.run.fade;
  // A running fade is not restarted, so the count is raised only once per fade.
  if (fade.running) return false;
  // The current opacity is saved so that either way of ending can restore it.
  fade = {true, level, object.opacity};
  ++page.runningEffects;
  return true;
}

void EndOne(Page& page, PageObject& object) {
  object.opacity = object.run.fade.savedOpacity;
  object.run.fade.running = false;
  // The count never goes below zero.
  if (page.runningEffects > 0) --page.runningEffects;
}

}  // namespace

int32_t FadeTimerId(const CPageManager& pages, const Page& page) {
  if (&page == pages.masterLayer.get()) return 6;
  if (&page == pages.masterPage.get()) return 5;
  return 1;
}

bool StartFade(Page& page, PageObject& object, double startLevel) {
  if (object.kind != ObjectKind::Group) return StartOne(page, object, startLevel);
  bool started = false;
  for (const std::string& name : object.members) {
    PageObject* member = page.find(name, false);
    // Members that are groups themselves are not followed: a group may name itself.
    if (member && member != &object && member->kind != ObjectKind::Group)
      started |= StartOne(page, *member, member->opacity);
  }
  return started;
}

bool FadeStep(PageHost* host, Page& page, PageObject& object) {
  FadeState& fade = object.run.fade;
  if (!fade.running) return false;
  if (fade.level > kFadeEnd) {
    fade.level *= kFadeFactor;
    object.opacity = fade.level;
    return false;
  }
  SetHidden(host, page, object, true, false);
  EndOne(page, object);
  return true;
}

void StepFades(PageHost* host, Page& page, const std::function<void(PageObject&)>& repaint) {
  // Hiding never changes the list, so the objects can be walked while they fade.
  for (const auto& held : page.objects) {
    PageObject& object = *held;
    if (!object.run.fade.running) continue;
    FadeStep(host, page, object);
    if (repaint) repaint(object);
  }
}

void CancelFade(Page& page, PageObject& object) {
  if (object.run.fade.running) EndOne(page, object);
}

}  // namespace ksx
