#pragma once
// What takes part in a page's life beside the page itself: the mouse and key routing
// with its fades and edit boxes now, and later media, list boxes, HTML views, Flash,
// panoramas, effects and transitions. Each part registers with the window's list and
// is told, in the order of registration, what happens to pages and objects; a call it
// does not override does nothing.
#include <cstdint>
#include <vector>

#include "base/geometry.h"

namespace ksx {

class Canvas;
struct InputEvent;
struct Page;
struct PageObject;

// A timer tick handed to the parts: timer 100 (effects), 502 (videos) and the fade
// steps 1, 5 and 6, with the message loop's time. Fades tick once for each page they
// may run on; the others once with the current page.
struct PageTick {
  int32_t timerId;
  int64_t nowMs;
  Page& page;
};

class PageParticipant {
 public:
  virtual ~PageParticipant() = default;

  // Once per window, for the master page and then the master layer, before the first
  // page starts: their own views (scroll bars, hosted windows) come up.
  virtual void startMasters(Page&) {}
  // Each object of a page that starts, after its hidden flag was reset.
  virtual void startObject(Page&, PageObject&) {}
  // Each object of a page that closes (it was left, or it restarts).
  virtual void closeObject(Page&, PageObject&) {}
  // After the page's objects started and its CBK_ objects were filled.
  virtual void pageStarted(Page&) {}
  // The bookkeeping kept about a page goes: it was left, or its document is replaced.
  virtual void resetPage(Page&) {}
  // The object is about to be destroyed: nothing may keep pointing at it.
  virtual void objectRemoved(Page&, PageObject&) {}
  // A click changed the page and no transition plays: the new page lies under the
  // pointer (client pixels) with the event's mouse flags.
  virtual void pageShownUnderPointer(Point, uint32_t) {}

  // The page being left is about to change: true when this part will play a transition
  // to the next one. It then repaints the window itself while transitionPlaying().
  virtual bool prepareTransition(Page&) { return false; }
  virtual bool transitionPlaying() const { return false; }
  // The page change that was prepared did not happen: what was taken for it goes.
  virtual void dropTransition() {}

  virtual void tick(const PageTick&) {}

  // An object was shown, hidden or moved: the child views it owns follow it.
  virtual void showHostedViews(Page&, PageObject&, bool) {}
  virtual void moveHostedViews(Page&, PageObject&) {}
  // Paints what lies over the page (child views, menus) after the page was painted.
  virtual void paintOver(Canvas&) {}
  // Views over the page get the window's input before the page does: true when this
  // part used the event, which then goes no further.
  virtual bool takeInput(const InputEvent&) { return false; }
};

// The window's parts in the order they registered; each call goes to all of them.
class PageParticipants {
 public:
  void add(PageParticipant& participant) { list_.push_back(&participant); }

  template <class Call>
  void each(Call&& call) {
    for (PageParticipant* participant : list_) call(*participant);
  }
  // The first part that takes the transition plays it; the others are not asked.
  bool prepareTransition(Page& leaving) {
    for (PageParticipant* participant : list_)
      if (participant->prepareTransition(leaving)) return true;
    return false;
  }
  // The first part that uses the event ends its way.
  bool takeInput(const InputEvent& event) {
    for (PageParticipant* participant : list_)
      if (participant->takeInput(event)) return true;
    return false;
  }
  bool transitionPlaying() const {
    for (const PageParticipant* participant : list_)
      if (participant->transitionPlaying()) return true;
    return false;
  }

 private:
  std::vector<PageParticipant*> list_;
};

}  // namespace ksx
