/*
 * Dispatches every window timer of the player: some ids are handled whole here, while others are
 * also handed on through forward() to the master layer, the current page and the master page. The
 * deferred action lives in pendingAction_ and pendingTarget_; setPending sets it and timer 0 uses
 * it up once. Script timers are one-shot: each keeps an object name in slots_ and runs that
 * object's main script when it fires. Frame timers find their animation by its timerId, and fades
 * and videos reach the participants as PageTick values.
 */
#include "app/page_timers.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <ctime>
#include <string>

#include "app/message_loop.h"
#include "app/object_life.h"
#include "app/page_change.h"
#include "app/player_context.h"
#include "app/page_participant.h"
#include "app/project_session.h"
#include "app/script_bridge.h"
#include "base/ansi.h"
#include "document/document.h"
#include "document/object_operations.h"
#include "document/page_manager.h"
#include "render/animated_gif_draw.h"
#include "script/script_engine.h"
#include "script/variable_store.h"

namespace ksx {
namespace {

// As a pending target, IF_IDLE goes to the next page just as an empty target does, but a click
// cancels it through cancelIfIdle.
constexpr std::string_view kIfIdle = "IF_IDLE";
constexpr std::string_view kThisScript = "THIS_SCRIPT";
constexpr std::string_view kThisPage = "THIS_PAGE";

bool IsScriptTimer(int32_t id) {
  return id == kTimerScriptSlot0 || (id >= kFirstScriptTimer && id <= kLastScriptTimer);
}

// Only valid for ids IsScriptTimer accepts: 4 gives 0, 1001 gives 1, and 2000 gives 1000, the last
// index of slots_.
size_t SlotIndex(int32_t id) { return id == kTimerScriptSlot0 ? 0 : size_t(id - 1000); }

// What a clock object shows: a formatted text, or a number taken from the time.
struct ClockItem {
  std::string_view name;
  const char* format;         // strftime format, or none for a number
  int (*number)(const std::tm&);
};

// Each row names both the clock object and the variable it sets. CBK_DayNum counts Sunday as 1 and
// Saturday as 7; CBK_MonthNum counts January as 1.
const ClockItem kClockItems[] = {
    {"CBK_TimeHMS", "%I:%M:%S %p", nullptr},
    {"CBK_Time24", "%H:%M:%S", nullptr},
    {"CBK_Hour", nullptr, [](const std::tm& t) { return t.tm_hour; }},
    {"CBK_Minute", nullptr, [](const std::tm& t) { return t.tm_min; }},
    {"CBK_Second", nullptr, [](const std::tm& t) { return t.tm_sec; }},
    {"CBK_Year", nullptr, [](const std::tm& t) { return t.tm_year + 1900; }},
    {"CBK_Month", "%B", nullptr},
    {"CBK_MonthNum", nullptr, [](const std::tm& t) { return t.tm_mon + 1; }},
    {"CBK_Day", "%A", nullptr},
    {"CBK_DayNum", nullptr, [](const std::tm& t) { return t.tm_wday + 1; }},
    {"CBK_DateNum", nullptr, [](const std::tm& t) { return t.tm_mday; }},
    {"CBK_DateShort", "%d/%m/%y", nullptr},
    {"CBK_DateLong", "%B %d, %Y", nullptr},
};

// Time texts in the user's language (or the neutral one), as Windows-1252.
class TimeFormatter {
 public:
  explicit TimeFormatter(bool userLocale) {
    // An empty locale name takes the user's settings from the environment. When that fails, or no
    // user locale is asked for, the C locale is used.
    if (userLocale) locale_ = newlocale(LC_TIME_MASK | LC_CTYPE_MASK, "", locale_t(nullptr));
    if (!locale_) locale_ = newlocale(LC_TIME_MASK | LC_CTYPE_MASK, "C", locale_t(nullptr));
    // With neither locale, utf8_ stays false and format falls back to strftime in the process's
    // global locale.
    if (locale_) utf8_ = std::string_view(nl_langinfo_l(CODESET, locale_)) == "UTF-8";
  }
  ~TimeFormatter() {
    if (locale_) freelocale(locale_);
  }
  TimeFormatter(const TimeFormatter&) = delete;
  TimeFormatter& operator=(const TimeFormatter&) = delete;

  std::string format(const char* pattern, const std::tm& time) const {
    char buffer[256];
    // strftime returns 0 when the text does not fit in 256 bytes, so an over-long text comes back
    // empty.
    const size_t length = locale_ ? strftime_l(buffer, sizeof buffer, pattern, &time, locale_)
                                  : std::strftime(buffer, sizeof buffer, pattern, &time);
    const std::string_view text(buffer, length);
    return utf8_ ? Utf8ToAnsi(text) : std::string(text);
  }

 private:
  locale_t locale_ = locale_t(nullptr);
  bool utf8_ = false;
};

// The local time the clock objects show, and whether month and day names follow the
// user's language.
struct ClockReading {
  std::tm time{};
  bool userLocale = false;
};

// Headless runs repeat exactly: their clock objects show a fixed day, Monday 1 January
// 2001, from midnight on, in the neutral language.
ClockReading ReadClock(const MessageLoop& loop) {
  ClockReading reading;
  if (loop.isVirtual()) {
    constexpr time_t kHeadlessStart = 978307200;  // 2001-01-01 00:00:00 UTC
    // Whole seconds are taken from the loop's milliseconds, and gmtime_r keeps the time free of
    // time zones: now() at 90500 shows 00:01:30.
    const time_t at = kHeadlessStart + time_t(loop.now() / 1000);
    gmtime_r(&at, &reading.time);
    return reading;
  }
  const time_t now = std::time(nullptr);
  localtime_r(&now, &reading.time);
  reading.userLocale = true;
  return reading;
}

}  // namespace

// The enter-script, effects and pending branches return early. The clock, video, frame, script and
// reopen ticks, and any id not matched, also go on to forward().
void PageTimers::onTimer(int32_t id) {
  if (id == kTimerClock) {
    fillClockObjects();
  } else if (id == kTimerEnterScript) {
    p_.pageChange.enterScriptTick();
    return;
  } else if (id == kTimerVideo) {
    if (Page* page = p_.doc.pages.currentPage) tick(id, *page);
  } else if (id == kTimerEffects) {
    if (Page* page = p_.doc.pages.currentPage) {
      tick(id, *page);
    } else {
      // With no current page there is nothing to advance, so the effects timer stops instead of
      // ticking on.
      p_.loop.killTimer(kTimerEffects);
    }
    return;
  } else if (id >= kFirstFrameTimer && id <= kLastFrameTimer) {
    frameTick(id);
  } else if (IsScriptTimer(id)) {
    scriptSlotTick(id);
  } else if (id == kTimerReopen) {
    // A document is only replaced once no run of the old one is left.
    if (!p_.engine.running()) p_.session.reopen();
  } else if (id == kTimerPending && pendingAction_ != PendingAction::None) {
    // Only a set action is used up here; timer 0 with no action falls through to forward, where no
    // page step matches it.
    pendingTick();
    return;
  }
  forward(id);
}

void PageTimers::pendingTick() {
  // The action and target are taken and the state cleared before any page change runs. A pending
  // action set by the new page's scripts therefore survives.
  const PendingAction action = pendingAction_;
  const std::string target = std::move(pendingTarget_);
  p_.loop.killTimer(kTimerPending);
  killScriptTimers(false);
  pendingAction_ = PendingAction::None;
  pendingTarget_.clear();
  if (action == PendingAction::Exit) {
    p_.session.CloseNow();
    return;
  }
  // An empty target or IF_IDLE goes to the next page. THIS_SCRIPT re-enters the current page after
  // 1 ms, THIS_PAGE restarts it, and any other text is a page name.
  if (target.empty() || target == kIfIdle) {
    p_.pageChange.changePage(int32_t(PageStep::Next), {});
  } else if (target == kThisScript) {
    p_.pageChange.enterPage(1);
  } else if (target == kThisPage) {
    p_.pageChange.restartPage();
  } else {
    p_.pageChange.showNamedPage(target);
  }
}

void PageTimers::frameTick(int32_t id) {
  CPageManager& pages = p_.doc.pages;
  // A frame timer with no current page, or with no animation holding its id, stops for good.
  if (!pages.currentPage) {
    p_.loop.killTimer(id);
    return;
  }
  Page* holder = nullptr;
  PageObject* animation = nullptr;
  // The master page is searched first, then the master layer, then the current page. The first
  // object whose kind has a frame timer and whose timerId matches is advanced.
  for (Page* page : {pages.masterPage.get(), pages.masterLayer.get(), pages.currentPage}) {
    for (const auto& object : page->objects) {
      if (HasFrameTimer(object->kind) && object->timerId == id) {
        holder = page;
        animation = object.get();
        break;
      }
    }
    if (animation) break;
  }
  if (!animation) {
    p_.loop.killTimer(id);
    return;
  }
  const FrameStep step = AdvanceAnimation(*animation);
  const Rect area = animation->rect;
  // A running animation repaints and re-arms the same id with the interval its next frame asks
  // for.
  if (!step.stopped) {
    p_.loop.invalidate(area);
    p_.loop.setTimer(id, step.nextInterval);
    return;
  }
  p_.loop.killTimer(id);
  if (step.hide) SetHidden(&p_.pageChange, *holder, *animation, true, false);
  p_.loop.invalidate(area);
  // Last: the script may pump messages, and the object may be gone when it returns.
  if (step.runScript) p_.scripts.runScript(animation->script(2), *holder, animation);
}

void PageTimers::scriptSlotTick(int32_t id) {
  // Killing the timer first makes each script timer fire once; it runs again only if
  // startScriptTimer arms it again.
  p_.loop.killTimer(id);
  const std::string& name = slots_[SlotIndex(id)];
  if (name.empty()) return;
  // The name is resolved when the timer fires, so an object that is gone runs nothing; the slot
  // keeps the name.
  PageObject* object = p_.engine.findObject(name, true);
  if (!object) return;
  if (Page* page = p_.doc.pages.PageOf(object)) p_.scripts.runScript(object->script(2), *page, object);
}

void PageTimers::forward(int32_t id) {
  CPageManager& pages = p_.doc.pages;
  bool paragraphHeld = false;
  // paragraphHeld carries across the pages, so only the first page that has a paragraph clock
  // object re-arms timer 200; a missing master is skipped.
  for (Page* page : {pages.masterLayer.get(), pages.currentPage, pages.masterPage.get()}) {
    if (page) pageStep(*page, id, paragraphHeld);
  }
  if (id == kTimerParagraph && !paragraphHeld) p_.loop.killTimer(kTimerParagraph);
}

void PageTimers::tick(int32_t id, Page& page) {
  const PageTick tick{id, p_.loop.now(), page};
  p_.participants.each([&](PageParticipant& part) { part.tick(tick); });
}

void PageTimers::pageStep(Page& page, int32_t id, bool& paragraphHeld) {
  if (id == kTimerFadePage || id == kTimerFadeMasterPage || id == kTimerFadeMasterLayer) {
    // A page with no running effects stops the fade timer that belongs to it, whichever of the
    // three ids ticked.
    if (page.runningEffects == 0) {
      const int32_t own = &page == p_.doc.pages.masterPage.get()    ? kTimerFadeMasterPage
                          : &page == p_.doc.pages.masterLayer.get() ? kTimerFadeMasterLayer
                                                                : kTimerFadePage;
      p_.loop.killTimer(own);
    }
    // A tick of any of the three steps the fades of every page.
    tick(id, page);
    return;
  }
  if (id == kTimerParagraph && !paragraphHeld) {
    for (const auto& object : page.objects) {
      if (HoldsParagraphClock(*object)) {
        paragraphHeld = true;
        // Timer 200 re-arms at 50 ms, and only the first holding object's rectangle is repainted.
        p_.loop.setTimer(kTimerParagraph, 50);
        p_.loop.invalidate(object->rect);
        return;
      }
    }
  }
}

void PageTimers::setPending(PendingAction action, std::string target, int64_t delayMs) {
  // Any earlier pending action is replaced. A delay of 0 or less, or None, leaves nothing pending.
  cancelPending();
  if (delayMs < 1 || action == PendingAction::None) return;
  pendingAction_ = action;
  pendingTarget_ = std::move(target);
  p_.loop.setTimer(kTimerPending, delayMs);
}

void PageTimers::cancelPending() {
  p_.loop.killTimer(kTimerPending);
  pendingAction_ = PendingAction::None;
  pendingTarget_.clear();
}

void PageTimers::cancelIfIdle() {
  // Only a pending page change whose target is IF_IDLE is cancelled; an exit or a named change
  // survives a click.
  if (pendingAction_ == PendingAction::ChangePage && pendingTarget_ == kIfIdle) cancelPending();
}

void PageTimers::startScriptTimer(int32_t id, std::string objectName, int64_t delayMs) {
  // startScriptTimer(3, ...) falls back to timer 4, so it shares slot 0 and replaces that slot's
  // object. A negative delay runs at 0.
  if (!IsScriptTimer(id)) id = kTimerScriptSlot0;
  slots_[SlotIndex(id)] = std::move(objectName);
  p_.loop.setTimer(id, std::max<int64_t>(delayMs, 0));
}

void PageTimers::killScriptTimers(bool keepMasters) {
  auto stop = [&](int32_t id) {
    const std::string& name = slots_[SlotIndex(id)];
    // The name in the slot decides which timers keep running. Names stay in their slots after
    // their timers are killed.
    if (keepMasters && (name.starts_with("Master Layer::") || name.starts_with("Master Page::"))) return;
    p_.loop.killTimer(id);
  };
  stop(kTimerScriptSlot0);
  for (int32_t id = kFirstScriptTimer; id <= kLastScriptTimer; ++id) stop(id);
}

const std::string& PageTimers::scriptSlot(int32_t id) const {
  // Any id that is not a script timer gets this static empty string, so the reference stays valid.
  static const std::string kNone;
  return IsScriptTimer(id) ? slots_[SlotIndex(id)] : kNone;
}

void PageTimers::startFrameTimer(const PageObject& animation, int32_t intervalMs) {
  if (animation.timerId < kFirstFrameTimer || animation.timerId > kLastFrameTimer) return;
  p_.loop.setTimer(animation.timerId, intervalMs);
}

void PageTimers::stopFrameTimer(const PageObject& animation) {
  if (animation.timerId < kFirstFrameTimer || animation.timerId > kLastFrameTimer) return;
  p_.loop.killTimer(animation.timerId);
}

void PageTimers::fillClockObjects() {
  // One reading and one formatter serve every item, so all clock objects of a tick show the same
  // moment.
  const ClockReading reading = ReadClock(p_.loop);
  const TimeFormatter formatter(reading.userLocale);
  for (const ClockItem& item : kClockItems) {
    // Without its object a clock value is not kept up to date either.
    PageObject* object = p_.engine.findObject(item.name, true);
    if (!object) continue;
    if (item.number) {
      const int value = item.number(reading.time);
      p_.variables.setNumber(item.name, value);
      object->caption = std::to_string(value);
    } else {
      std::string text = formatter.format(item.format, reading.time);
      // An empty formatted text leaves the variable and the caption as they were, but the object
      // is still repainted.
      if (!text.empty()) {
        p_.variables.setText(item.name, text);
        object->caption = std::move(text);
      }
    }
    p_.loop.invalidate(object->rect);
  }
}

}  // namespace ksx
