#pragma once
// Where the parts that arrive after the page and timer core plug in: mouse and key
// routing, transitions, fades, effects, media, hosted windows and edit boxes. A hook
// left empty is skipped, so every page change and timer tick works without them.
#include <cstdint>
#include <functional>
#include <optional>

#include "base/geometry.h"
#include "base/region.h"

namespace ksx {

struct Page;
struct PageObject;

struct PlayerHooks {
  // Page changes.
  // The hover and press bookkeeping of a page is dropped: the page was left, or the
  // document it belongs to is being replaced.
  std::function<void(Page&)> resetInteraction;
  // After a page change without a transition, the hover state is worked out again at the
  // pointer (client pixels) with the mouse flags of the event that changed the page.
  std::function<void(Point, uint32_t)> rehover;
  // The transition from the page being left is set up; true when one will play.
  std::function<bool(Page&)> prepareTransition;
  // A transition is playing and repaints the window itself.
  std::function<bool()> transitionPlaying;
  // Once per window: scroll bars and hosted windows of the master page and master layer.
  std::function<void(Page&)> startMasters;
  // Each object of a page that starts (after its hidden flag was reset), and of a page
  // that closes: media, hosted windows, scroll bars, effect windows, videos.
  std::function<void(Page&, PageObject&)> startObject;
  std::function<void(Page&, PageObject&)> closeObject;
  // Edit boxes copy their texts into their bound variables.
  std::function<void()> copyEditBoxes;

  // Timer ticks.
  std::function<void()> videoUpdate;                    // timer 502
  std::function<std::optional<Region>(Page&)> effectArea;  // timer 100: what the effects changed
  std::function<void(Page&)> fadeStep;                  // timers 1, 5, 6: one step of each fade

  // Objects.
  // Called before the object is destroyed: nothing may keep pointing at it.
  std::function<void(Page&, PageObject&)> objectRemoved;
  // A script set the text of an edit box; its edit engine takes the new text.
  std::function<void(PageObject&)> editTextChanged;
  // A script showed an edit box that was already visible: it takes the keyboard focus.
  std::function<void(Page&, PageObject&)> focusEditBox;
};

}  // namespace ksx
