#pragma once
// The one way pages change while the player runs: the page left is closed and its exit
// script runs, the new page starts (visibility, frame and effect timers, linked images,
// the CBK_ objects) and its enter script runs, at once or, when it needs a visible
// window, on timer 105. Script commands, links, click actions and timers all come here.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/geometry.h"

namespace ksx {

class MessageLoop;
class ScriptEngine;
class VariableStore;
class PageHost;
class PageTimers;
class TraceSink;
struct Document;
struct Page;
struct PageObject;
struct PlayerHooks;
struct Script;

// Kind of a page change by position; -1 picks the page by name.
inline constexpr int32_t kPageByName = -1;

// An enter script that moves, minimises or repaints the window, or plays a video,
// waits until the window shows.
bool NeedsVisibleWindow(const Script& script);

class PageChange {
 public:
  struct Parts {
    MessageLoop& loop;
    Document& doc;
    ScriptEngine& engine;
    VariableStore& variables;
    PageHost& pageHost;
    PlayerHooks& hooks;
    TraceSink& trace;
    std::function<void()> notePageChange;  // pumps in progress report a page change
    std::function<bool()> windowVisible;
    std::function<void()> invalidateWindow;
    std::function<std::string()> exeFileName;
    // Where the linked picture named `caption` lies on this machine; none when nowhere.
    std::function<std::optional<std::filesystem::path>(std::string_view caption)> linkedImage;
    // An object kind or a transition this player does not do yet came into play.
    std::function<void(std::string_view what)> unsupported;
  };

  PageChange(Parts parts, PageTimers& timers);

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
  // Leaving a page: frame, timer-object and effect timers stop, objects close, linked
  // pictures are let go.
  void closePage(Page& page);
  // Timer 105: the waiting enter script runs once the window shows.
  void enterScriptTick();
  // A new document replaced the pages: its first page is traced as entered.
  void documentReplaced() { tracedPage_ = nullptr; }

 private:
  void leaveTimers(bool keepMasterTimers);
  bool prepareTransition();
  bool transitionPlaying() const;
  void startObject(Page& page, PageObject& object);
  void reportUnsupportedKinds(const Page& page);
  void loadLinkedImage(PageObject& object);
  void showInObject(std::string_view name, const std::string& text);

  Parts p_;
  PageTimers& timers_;
  const Page* tracedPage_ = nullptr;
};

}  // namespace ksx
