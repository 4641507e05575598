#pragma once
// What page and object operations need from the running player: timers, hosted
// windows, fades, cached bitmaps and exit scripts. The player window implements it;
// code that only edits the model passes no host.
#include <cstdint>

namespace ksx {

struct Page;
struct PageObject;

class PageHost {
 public:
  virtual ~PageHost() = default;

  // Leaving a page: stop its object timers (frame timers, timer objects, timer 100),
  // close scroll bars, hosted windows, effect windows, media and videos, and free the
  // pixels of linked images.
  virtual void closePage(Page& page) = 0;
  // Drop the page's cached device bitmap of its background.
  virtual void releaseBackgroundCache(Page& page) = 0;
  // Drop everything the running player keeps for the page: background cache and
  // palette, fades, the moving object, hover and press bookkeeping.
  virtual void resetTransientState(Page& page) = 0;
  // The page being left runs its exit script.
  virtual void runExitScript(Page& page) = 0;

  // Showing an object ends its fade-out if one runs: its saved opacity comes back and
  // the page's count of running effects goes down.
  virtual void cancelFade(Page& page, PageObject& object) = 0;
  // Window timers by id.
  virtual void setTimer(int32_t id, int32_t milliseconds) = 0;
  virtual void killTimer(int32_t id) = 0;
  // An animated picture was rewound to frame 0: start its timer `timerId` from the
  // first frame's delay and its speed.
  virtual void startFrameTimer(PageObject& animation) = 0;
  // Scroll bars and hosted windows (panorama viewer, video, program host, HTML view,
  // Flash, list) follow the object's hidden state.
  virtual void showHostedWindows(Page& page, PageObject& object, bool visible) = 0;
  // Scroll bars and hosted windows follow the object's new rectangle.
  virtual void moveHostedWindows(Page& page, PageObject& object) = 0;
};

}  // namespace ksx
