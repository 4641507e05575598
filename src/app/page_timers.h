#pragma once
// The window timers of the player and what each tick does: the page clock that fills
// the clock objects, the deferred page change or exit, the script-timer slots, the
// waiting enter script, animated-picture frames, the document reopen, and the steps
// handed on to the pages (fades, held paragraph arrows).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ksx {

struct Page;
struct PageObject;
struct PlayerContext;

inline constexpr int32_t kTimerPending = 0;
inline constexpr int32_t kTimerFadePage = 1;
inline constexpr int32_t kTimerScriptSlot0 = 4;
inline constexpr int32_t kTimerFadeMasterPage = 5;
inline constexpr int32_t kTimerFadeMasterLayer = 6;
inline constexpr int32_t kFirstFrameTimer = 10;
inline constexpr int32_t kLastFrameTimer = 99;
inline constexpr int32_t kTimerEffects = 100;
inline constexpr int32_t kTimerEnterScript = 105;
inline constexpr int32_t kTimerParagraph = 200;
inline constexpr int32_t kTimerVideo = 502;
inline constexpr int32_t kTimerClock = 600;
inline constexpr int32_t kTimerReopen = 999;
inline constexpr int32_t kFirstScriptTimer = 1001;
inline constexpr int32_t kLastScriptTimer = 2000;

// What the deferred action of timer 0 does.
enum class PendingAction : int32_t { None = 0, Exit = 2, ChangePage = 3 };

class PageTimers {
 public:
  explicit PageTimers(PlayerContext& context) : p_(context) {}

  // The handler of every window timer tick.
  void onTimer(int32_t id);

  // The deferred action: `delayMs` below 1 only stops the pending one.
  void setPending(PendingAction action, std::string target, int64_t delayMs);
  void cancelPending();
  // A click: a pending "IF_IDLE" page change does not happen.
  void cancelIfIdle();
  PendingAction pendingAction() const { return pendingAction_; }
  const std::string& pendingTarget() const { return pendingTarget_; }

  // Restarts script timer `id` (4 or 1001..2000) to run `objectName`'s main script once.
  void startScriptTimer(int32_t id, std::string objectName, int64_t delayMs);
  // Stops timer 4 and 1001..2000; with `keepMasters`, those that run an object of the
  // master layer or master page keep going (a page change).
  void killScriptTimers(bool keepMasters);
  const std::string& scriptSlot(int32_t id) const;

  // The frame timer of an animated picture; ids outside 10..99 never run, as they
  // would collide with the player's own timers.
  void startFrameTimer(const PageObject& animation, int32_t intervalMs);
  void stopFrameTimer(const PageObject& animation);

  // Clock objects get the time now (timer 600 and window initialisation).
  void fillClockObjects();

 private:
  void pendingTick();
  void frameTick(int32_t id);
  void scriptSlotTick(int32_t id);
  void forward(int32_t id);
  void pageStep(Page& page, int32_t id, bool& paragraphHeld);
  void tick(int32_t id, Page& page);

  PlayerContext& p_;
  PendingAction pendingAction_ = PendingAction::None;
  std::string pendingTarget_;
  std::array<std::string, 1001> slots_;  // [0] timer 4, [n] timer 1000 + n
};

}  // namespace ksx
