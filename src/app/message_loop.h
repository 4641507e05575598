#pragma once
// The player's one message loop, with the queue semantics of a Win32 window: posted
// messages first (FIFO), then input, then one paint of the accumulated clip box, then
// timers, lowest priority and coalesced. Commands that wait pump it re-entrantly.
//
// It runs on the machine's clock, sleeping in a wait function the front end supplies,
// or on a VirtualClock that it moves straight to the next due event: a headless run
// never sleeps and repeats exactly.
#include <any>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "base/geometry.h"
#include "platform/clock.h"
#include "platform/input_event.h"

namespace ksx {

// Private window messages the player posts to itself.
inline constexpr uint32_t PM_OPENLINK = 0x8C5;
inline constexpr uint32_t PM_FLASHSCRIPT = 0x8C6;
inline constexpr uint32_t PM_RUNSCRIPTTEXT = 0x8C7;
inline constexpr uint32_t PM_DELETEATOM = 0x8C9;
inline constexpr uint32_t PM_DELETEOBJECT = 0x8CA;
inline constexpr uint32_t PM_DEFERREDMOVE = 0x914;
inline constexpr uint32_t PM_REDRAWBORDER = 0x916;
// A media device's notify completion: `text` the device alias, wParam the code.
inline constexpr uint32_t MM_MCINOTIFY = 0x3B9;

struct Message {
  uint32_t id = 0;
  int64_t wParam = 0;
  int64_t lParam = 0;
  std::string text;  // script texts, link targets
  std::any data;     // anything else the poster hands over (e.g. the object to delete)
};

// A timer owned by a document object (animated picture, timer object): the object and
// the id the document gave it. These live apart from the player's own timer ids, so a
// document can never fire one of those.
struct ObjectKey {
  const void* object = nullptr;
  int32_t id = 0;
  friend bool operator==(const ObjectKey&, const ObjectKey&) = default;
};

// What the window implements. Handlers may post, set and kill timers, invalidate and
// pump the loop again.
class MessageSink {
 public:
  virtual ~MessageSink() = default;
  virtual void onMessage(Message message) = 0;
  virtual void onInput(const InputEvent& event) = 0;
  // `clip` is the union of everything invalidated since the last paint.
  virtual void onPaint(const Rect& clip) = 0;
  virtual void onTimer(int32_t id) = 0;
  virtual void onObjectTimer(const ObjectKey& key) = 0;
};

enum class LoopResult {
  Done,         // run: the condition holds; pumpPending: what was ready has been handled
  TimeReached,  // run: its end time came
  Idle,         // run on the virtual clock: nothing is left that could ever happen
  Quit,         // quit() was called; every run unwinds
  Halted,       // the outermost run's end time passed inside a nested run; unwind
  TooDeep,      // the nesting bound was reached; nothing was handled
};

// Quit and Halted: the caller should stop what it is doing and return.
inline bool IsEnding(LoopResult result) { return result == LoopResult::Quit || result == LoopResult::Halted; }

class MessageLoop {
 public:
  // Blocks until platform input arrives (handed over with postInput) or `timeoutMs`
  // passes; -1 waits without limit, 0 only collects what is there.
  using WaitForInput = std::function<void(int timeoutMs)>;

  static constexpr int64_t kMinTimerMs = 10;
  static constexpr int64_t kMaxTimerMs = 0x7FFFFFFF;
  static constexpr int kDefaultMaxDepth = 32;

  explicit MessageLoop(VirtualClock& clock);
  MessageLoop(Clock& clock, WaitForInput waitForInput);
  MessageLoop(const MessageLoop&) = delete;
  MessageLoop& operator=(const MessageLoop&) = delete;

  // Without a sink everything is consumed unseen.
  void setSink(MessageSink* sink) { sink_ = sink; }
  int64_t now() const { return clock_.nowMs(); }
  bool isVirtual() const { return virtualClock_ != nullptr; }

  // Periodic until killed; setting a running id restarts it with the new period and
  // drops a tick that is due. Periods below 10 ms run at 10 ms; a negative period is
  // the longest one, as an unsigned interval would be.
  void setTimer(int32_t id, int64_t ms);
  bool killTimer(int32_t id);  // false when no such timer runs
  bool hasTimer(int32_t id) const;
  void setObjectTimer(ObjectKey key, int64_t ms);
  bool killObjectTimer(ObjectKey key);
  bool hasObjectTimer(ObjectKey key) const;
  void killObjectTimers(const void* object);  // every timer of an object going away
  void killAllTimers();

  void post(Message message);
  void postInput(InputEvent event);
  // Delivered as input once the clock reaches `timeMs`, before timers due then; entries
  // of the same time keep their order. Calls are front-end actions (screenshots,
  // dialog answers) that must happen at their place among the input.
  void scheduleInput(int64_t timeMs, InputEvent event);
  void scheduleCall(int64_t timeMs, std::function<void()> call);

  // Empty rectangles add nothing.
  void invalidate(const Rect& rect);
  const Rect& pendingPaint() const { return clip_; }
  // Delivers a pending paint at once; false when none was pending.
  bool paintNow();

  // Handles messages until `untilMs` comes, `done` holds, or the loop ends; what is due
  // exactly at `untilMs` is left for later. Nested runs (Pause, MoveTo) are bounded by
  // the outermost run's end time, which ends them with Halted. On the virtual clock,
  // waiting advances the clock to the next event.
  LoopResult run(int64_t untilMs = kNeverMs, const std::function<bool()>& done = {});
  // Handles what is ready now: the messages and input queued before the call, at most
  // one paint and each due timer at most once; never waits. On the virtual clock each
  // call first costs `pumpCostMs` (1 by default), so a script that pumps in an endless
  // loop still lets time pass and meets the run's end.
  LoopResult pumpPending();
  // Ends every active run; the flag clears when the outermost run returns.
  void quit() { quit_ = true; }
  // Once `flag` turns (from any thread), every run and pump ends with Halted and
  // none starts again: the run's time limit.
  void setInterrupt(const std::atomic<bool>* flag) { interrupt_ = flag; }
  bool ending() const { return quit_ || halted_; }

  // Active run and pumpPending calls.
  int depth() const { return depth_; }
  void setMaxDepth(int depth) { maxDepth_ = depth; }
  void setPumpCostMs(int64_t ms) { pumpCostMs_ = ms < 0 ? 0 : ms; }

 private:
  struct TimerKey {
    bool owned = false;  // an object timer
    const void* object = nullptr;
    int32_t id = 0;
    bool operator==(const TimerKey&) const = default;
  };
  struct TimerKeyLess {
    bool operator()(const TimerKey& a, const TimerKey& b) const;
  };
  struct Timer {
    int64_t period = 0;
    int64_t due = 0;
    uint64_t serial = 0;  // creation order, the last tie-breaker
  };
  using TimerMap = std::map<TimerKey, Timer, TimerKeyLess>;
  using InputItem = std::variant<InputEvent, std::function<void()>>;
  struct Queued {
    uint64_t seq = 0;
    Message message;
  };
  struct QueuedInput {
    uint64_t seq = 0;
    InputItem item;
  };
  // What one pumpPending call may still deliver.
  struct PumpBudget {
    uint64_t postedBefore = 0;
    uint64_t inputBefore = 0;
    bool painted = false;
    std::vector<TimerKey> fired;
  };
  class Nesting;

  void startTimer(const TimerKey& key, int64_t ms);
  TimerMap::iterator nextDueTimer(int64_t now, const PumpBudget* budget);
  int64_t nextTimerDue() const;
  bool inHandler(const TimerKey& key) const;
  bool interrupted() const { return interrupt_ && interrupt_->load(std::memory_order_relaxed); }
  void fireTimer(TimerMap::iterator it, PumpBudget* budget);
  void releaseScheduled(int64_t now);
  bool deliverOne(PumpBudget* budget);
  void deliverPaint();

  Clock& clock_;
  VirtualClock* virtualClock_ = nullptr;
  WaitForInput waitForInput_;
  MessageSink* sink_ = nullptr;

  TimerMap timers_;
  uint64_t nextTimerSerial_ = 0;
  std::vector<TimerKey> handling_;  // timers whose handler runs, never re-delivered meanwhile

  std::deque<Queued> posted_;
  uint64_t nextPostSeq_ = 0;
  std::deque<QueuedInput> input_;
  uint64_t nextInputSeq_ = 0;
  std::multimap<int64_t, InputItem> scheduled_;
  Rect clip_;

  int depth_ = 0;
  int runs_ = 0;
  int maxDepth_ = kDefaultMaxDepth;
  int64_t outerUntil_ = kNeverMs;
  int64_t pumpCostMs_ = 1;
  bool quit_ = false;
  bool halted_ = false;
  const std::atomic<bool>* interrupt_ = nullptr;
};

}  // namespace ksx
