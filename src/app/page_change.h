#pragma once
// The one way pages change while the player runs: the page left is closed and its exit
// script runs, the new page starts (visibility, frame and effect timers, linked images,
// the CBK_ objects) and its enter script runs, at once or, when it needs a visible
// window, on timer 105. Script commands, links, click actions and timers all come here.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/geometry.h"
#include "document/page_host.h"

namespace ksx {

struct Page;
struct PageObject;
struct PlayerContext;
struct Script;

// Kind of a page change by position; -1 picks the page by name.
inline constexpr int32_t kPageByName = -1;

// An enter script that moves, minimises or repaints the window, or plays a video,
// waits until the window shows.
bool NeedsVisibleWindow(const Script& script);

class PageChange final : public PageHost {
 public:
  explicit PageChange(PlayerContext& context) : p_(context) {}

  // ChangePage: kind 0 first, 1 last, 2 previous, 3 next, kPageByName by `name`
  // (letter case ignored). `pointer` is where the mouse was when a click changed the
  // page; none for scripts and timers. True when the current page changed.
  bool changePage(int32_t kind, std::string_view name, std::optional<Point> pointer = {}, uint32_t mouseFlags = 0);
  // The Page command: every script timer stops (master ones too), then the named page.
  bool goToPageByCommand(std::string_view name);
  // A named page (letter case ignored) made current by a timer, a link or a reopen; it
  // starts and is entered when the page changed.
  bool showNamedPage(std::string_view name);
  // The current page starts again and its enter script runs ("THIS_PAGE").
  void restartPage();

  void pageStarted();
  void enterPage(int64_t delayMs);
  // Timer 105: the waiting enter script runs once the window shows.
  void enterScriptTick();
  // A system variable's value shown as the caption of the object of its name, if any.
  void showInObject(std::string_view name, const std::string& text);
  // A new document replaced the pages: its first page is traced as entered.
  void documentReplaced() { tracedPage_ = nullptr; }

  // PageHost: the run-time side of the page and object operations.
  // Leaving a page: frame, timer-object and effect timers stop, objects close, linked
  // pictures are let go.
  void closePage(Page& page) override;
  void releaseBackgroundCache(Page& page) override;
  void resetTransientState(Page& page) override;
  void runExitScript(Page& page) override;
  void cancelFade(Page& page, PageObject& object) override;
  void setTimer(int32_t id, int32_t ms) override;
  void killTimer(int32_t id) override;
  void startFrameTimer(PageObject& animation) override;
  void showHostedWindows(Page& page, PageObject& object, bool visible) override;
  void moveHostedWindows(Page& page, PageObject& object) override;

 private:
  void leaveTimers(bool keepMasterTimers);
  bool prepareTransition();
  bool transitionPlaying() const;
  void resetPage(Page& page);
  void startObject(Page& page, PageObject& object);
  void reportUnsupportedKinds(const Page& page);

  PlayerContext& p_;
  const Page* tracedPage_ = nullptr;
};

}  // namespace ksx
