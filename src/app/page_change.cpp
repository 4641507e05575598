/*
 * Carries the player from page to page. Each change notes the page change to the scripts, stops
 * timers, and lets the page manager, given this object, leave and enter pages. It then starts the
 * new page's objects through StartObjectOfKind and the participants, and finally runs the enter
 * script. pageStarted starts the master pages once, tracked by the manager's mastersStarted flag.
 * Enter scripts that use window commands wait on a timer until the display is visible.
 */
#include "app/page_change.h"

#include <algorithm>
#include <iterator>

#include "app/message_loop.h"
#include "app/object_life.h"
#include "app/page_timers.h"
#include "app/player_app.h"
#include "app/player_context.h"
#include "app/page_participant.h"
#include "app/player_services.h"
#include "app/script_bridge.h"
#include "base/numbers.h"
#include "document/document.h"
#include "input/fades.h"
#include "render/animated_gif_draw.h"
#include "script/command_table.h"
#include "script/script_engine.h"
#include "script/support.h"
#include "script/variable_store.h"

namespace ksx {
namespace {

bool HoldsPage(const CPageManager& pages, const Page* page) {
  // Whether the page is still one the manager holds: the master page, the master layer or a listed
  // page. A pointer taken before the exit script may no longer be one.
  return page && (page == pages.masterPage.get() || page == pages.masterLayer.get() ||
                  std::any_of(pages.pages.begin(), pages.pages.end(),
                              [page](const auto& held) { return held.get() == page; }));
}

}  // namespace

bool NeedsVisibleWindow(const Script& script) {
  // The command ids are looked up by name once, on the first call.
  static const int32_t kIds[] = {CommandTable::FindByName("VideoPlay")->id, CommandTable::FindByName("Minimize")->id,
                                 CommandTable::FindByName("MoveTo")->id, CommandTable::FindByName("Refresh")->id};
  return std::any_of(script.statements.begin(), script.statements.end(), [](const ScriptStatement& st) {
    return std::find(std::begin(kIds), std::end(kIds), st.kind) != std::end(kIds);
  });
}

// keepMasterTimers is passed on to killScriptTimers; changePage keeps the master timers,
// goToPageByCommand does not.
void PageChange::leaveTimers(bool keepMasterTimers) {
  p_.timers.cancelPending();
  p_.timers.killScriptTimers(keepMasterTimers);
}

bool PageChange::prepareTransition() {
  Page* page = p_.doc.pages.currentPage;
  if (page && page->transitionEffect > 0 && !TransitionSupported(page->transitionEffect))
    p_.scripts.unsupported(UnsupportedTransitionName(page->transitionEffect));
  return page && p_.participants.prepareTransition(*page);
}

bool PageChange::transitionPlaying() const { return p_.participants.transitionPlaying(); }

bool PageChange::changePage(int32_t kind, std::string_view name, std::optional<Point> pointer, uint32_t mouseFlags) {
  p_.scripts.notePageChange();
  leaveTimers(true);
  prepareTransition();
  CPageManager& pages = p_.doc.pages;
  Page* left = pages.currentPage;
  bool changed = false;
  // Kinds 0 to 3 are steps through the pages. Any other kind changes nothing, yet the current page
  // is still started again below.
  if (kind == kPageByName) {
    changed = pages.GoToPageNamed(name, true, this);
  } else if (kind >= 0 && kind <= 3) {
    changed = pages.GoToPage(PageStep(kind), this);
  }
  // The exit script ran in between; only a page that is still there is touched.
  if (changed && HoldsPage(pages, left)) resetPage(*left);
  // A page that was not left was closed all the same: it starts again.
  pageStarted();
  if (!transitionPlaying()) {
    // Participants hear of the pointer only when one was given with a y that is not negative and
    // no transition is playing.
    if (pointer && pointer->y >= 0)
      p_.participants.each([&](PageParticipant& part) { part.pageShownUnderPointer(*pointer, mouseFlags); });
    p_.scripts.invalidateWindow();
  }
  // The enter script runs only when the page really changed.
  if (changed) enterPage(1);
  return changed;
}

bool PageChange::goToPageByCommand(std::string_view name) {
  if (name.empty()) return false;
  p_.scripts.notePageChange();
  leaveTimers(false);
  CPageManager& pages = p_.doc.pages;
  Page* left = pages.currentPage;
  if (!pages.GoToPageNamed(name, true, this)) return false;
  if (HoldsPage(pages, left)) resetPage(*left);
  pageStarted();
  if (!transitionPlaying()) p_.scripts.invalidateWindow();
  enterPage(1);
  return true;
}

bool PageChange::showNamedPage(std::string_view name) {
  // No timers are stopped here, and page-change waits end only once the named page is found.
  prepareTransition();
  CPageManager& pages = p_.doc.pages;
  Page* left = pages.currentPage;
  if (!pages.GoToPageNamed(name, true, this)) {
    // A later start of this page must not play the picture taken for this change.
    p_.participants.each([](PageParticipant& part) { part.dropTransition(); });
    return false;
  }
  // Waits in progress end as they do for every other page change.
  p_.scripts.notePageChange();
  if (HoldsPage(pages, left)) resetPage(*left);
  pageStarted();
  if (!transitionPlaying()) p_.scripts.invalidateWindow();
  enterPage(1);
  return true;
}

void PageChange::restartPage() {
  pageStarted();
  enterPage(1);
  p_.scripts.invalidateWindow();
}

void PageChange::pageStarted() {
  CPageManager& pages = p_.doc.pages;
  Page* page = pages.currentPage;
  if (!page) return;
  // A trace record is written only when the page differs from the last one traced, so restarting
  // the same page writes none.
  if (page != tracedPage_) {
    p_.services.trace.record("page", {{"name", page->name}});
    tracedPage_ = page;
  }
  // The master page and layer are started once; the flag stays set across later changes.
  if (!pages.mastersStarted) {
    pages.mastersStarted = true;
    reportUnsupportedKinds(*pages.masterPage);
    reportUnsupportedKinds(*pages.masterLayer);
    p_.participants.each([&](PageParticipant& part) {
      part.startMasters(*pages.masterPage);
      part.startMasters(*pages.masterLayer);
    });
  }
  reportUnsupportedKinds(*page);
  // By position: what a kind's start does must not shift the walk.
  for (size_t i = 0; i < page->objects.size(); ++i) {
    PageObject& object = *page->objects[i];
    // Each start resets hidden to initiallyHidden, so Show and Hide do not carry over to the next
    // visit.
    object.hidden = object.initiallyHidden;
    startObject(*page, object);
  }
  p_.variables.setText("CBK_PageName", page->name);
  showInObject("CBK_PageName", page->name);
  const double error = p_.variables.getNumber("CBK_Error").value_or(0);
  // CBK_Error is shown as a whole number clamped to the int32 range; an unset variable shows 0.
  showInObject("CBK_Error", std::to_string(SaturateTo<int32_t>(error)));
  showInObject("CBK_AppFileName", p_.app.exeFileName);
  p_.participants.each([&](PageParticipant& part) { part.pageStarted(*page); });
}

void PageChange::startObject(Page& page, PageObject& object) {
  StartObjectOfKind(p_, object);
  p_.participants.each([&](PageParticipant& part) { part.startObject(page, object); });
}

// Hidden objects, media and timers are never painted: what they miss is told when
// their page starts.
void PageChange::reportUnsupportedKinds(const Page& page) {
  for (const auto& object : page.objects)
    if (!ObjectKindSupported(object->kind)) p_.scripts.unsupported(ObjectKindLabel(object->kind));
}

void PageChange::closePage(Page& page) {
  for (size_t i = 0; i < page.objects.size(); ++i) {
    PageObject& object = *page.objects[i];
    CloseObjectOfKind(p_, object);
    p_.participants.each([&](PageParticipant& part) { part.closeObject(page, object); });
  }
  // The effects timer is stopped once all objects are closed.
  p_.loop.killTimer(kTimerEffects);
}

void PageChange::enterPage(int64_t delayMs) {
  Page* page = p_.doc.pages.currentPage;
  if (!page || page->enterScript.empty()) return;
  if (NeedsVisibleWindow(page->enterScript)) {
    // Deferred to a timer so the script's window commands run on a shown window; other scripts run
    // at once.
    p_.loop.setTimer(kTimerEnterScript, delayMs);
  } else {
    p_.scripts.runScript(page->enterScript, *page, nullptr);
  }
}

void PageChange::enterScriptTick() {
  // While the display is hidden the timer is left running, so the next tick tries again.
  if (!p_.services.display.isVisible()) return;
  p_.loop.killTimer(kTimerEnterScript);
  if (Page* page = p_.doc.pages.currentPage) p_.scripts.runScript(page->enterScript, *page, nullptr);
}

void PageChange::showInObject(std::string_view name, const std::string& text) {
  PageObject* object = p_.engine.findObject(name, true);
  if (!object) return;
  object->caption = text;
  // Only the object's rectangle is repainted.
  p_.loop.invalidate(object->rect);
}

void PageChange::releaseBackgroundCache(Page& page) { page.cachedBackground.reset(); }

void PageChange::resetTransientState(Page& page) {
  // The cached background is dropped before the participants reset the page.
  page.cachedBackground.reset();
  resetPage(page);
}

void PageChange::runExitScript(Page& page) { p_.scripts.runScript(page.exitScript, page, nullptr); }

void PageChange::cancelFade(Page& page, PageObject& object) { CancelFade(page, object); }
void PageChange::setTimer(int32_t id, int32_t ms) { p_.loop.setTimer(id, ms); }
void PageChange::killTimer(int32_t id) { p_.loop.killTimer(id); }

void PageChange::startFrameTimer(PageObject& animation) {
  p_.timers.startFrameTimer(animation, StartInterval(animation));
}

void PageChange::showHostedWindows(Page& page, PageObject& object, bool visible) {
  p_.participants.each([&](PageParticipant& part) { part.showHostedViews(page, object, visible); });
}

void PageChange::moveHostedWindows(Page& page, PageObject& object) {
  p_.participants.each([&](PageParticipant& part) { part.moveHostedViews(page, object); });
}

void PageChange::resetPage(Page& page) {
  p_.participants.each([&](PageParticipant& part) { part.resetPage(page); });
}

}  // namespace ksx
