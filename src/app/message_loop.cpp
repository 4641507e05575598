/*
 * Dispatches everything the window handles. deliverOne hands over a single item in a fixed
 * priority: posted messages, then input, then one paint of the accumulated clip, then the earliest
 * due timer. run and pumpPending call it repeatedly. When nothing is ready, run either advances
 * the virtual clock to the next deadline or waits for platform input until that deadline.
 * pumpPending delivers only what was queued before it began, through a PumpBudget of sequence
 * bounds, a single paint and a list of timers it already fired. Nesting keeps the depth and run
 * counts; handling_ keeps a timer from firing again while its own handler runs.
 */
#include "app/message_loop.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <thread>
#include <tuple>
#include <utility>

namespace ksx {
namespace {

// A negative period or one above the maximum becomes the longest period; others are raised to at
// least the minimum, so 3 ms becomes 10 ms and 50 ms stays 50 ms.
int64_t TimerPeriod(int64_t ms) {
  if (ms < 0 || ms > MessageLoop::kMaxTimerMs) return MessageLoop::kMaxTimerMs;
  return std::max(ms, MessageLoop::kMinTimerMs);
}

// Adds without passing kNeverMs: when a + b would exceed it, the result is kNeverMs. Every caller
// here passes a non-negative b.
int64_t AddSaturated(int64_t a, int64_t b) { return a > kNeverMs - b ? kNeverMs : a + b; }

// The first period boundary after `now`: ticks missed while the loop was busy collapse
// into the one being delivered, and the timer keeps its phase.
int64_t NextBoundary(int64_t due, int64_t period, int64_t now) {
  // A boundary not yet reached is kept as it is.
  if (due > now) return due;
  // Example: due 100, period 30, now 175 gives (175 - 100) % 30 = 15, so 190; the missed ticks at
  // 130 and 160 fold into that one. With now 160 the remainder is 0, giving 190, so the result is
  // always strictly after now.
  return AddSaturated(now, period - (now - due) % period);
}

}  // namespace

// Counts one nesting level for as long as a run or a pump is active; the outermost
// run's end clears the ending state so the loop can run again.
class MessageLoop::Nesting {
 public:
  // outermost_ is decided before runs_ is incremented, so only a run entered while no other run is
  // active resets the ending state on exit; pumps never do.
  Nesting(MessageLoop& loop, bool isRun) : loop_(loop), isRun_(isRun), outermost_(isRun && loop.runs_ == 0) {
    ++loop_.depth_;
    if (isRun_) ++loop_.runs_;
  }
  // Undoing the counts in the destructor covers every return path of run and pumpPending.
  ~Nesting() {
    --loop_.depth_;
    if (isRun_) --loop_.runs_;
    if (outermost_) {
      loop_.quit_ = false;
      loop_.halted_ = false;
      loop_.outerUntil_ = kNeverMs;
    }
  }
  Nesting(const Nesting&) = delete;
  Nesting& operator=(const Nesting&) = delete;

 private:
  MessageLoop& loop_;
  bool isRun_;
  bool outermost_;
};

bool MessageLoop::TimerKeyLess::operator()(const TimerKey& a, const TimerKey& b) const {
  // Player timers (owned false) sort before object timers, then by id, then by object address;
  // std::less gives a total order even for unrelated pointers.
  if (a.owned != b.owned) return b.owned;
  if (a.id != b.id) return a.id < b.id;
  return std::less<const void*>()(a.object, b.object);
}

// The virtual clock is both the clock read and the one advanced; no wait function is stored, and
// neither run nor pumpPending calls one on this path.
MessageLoop::MessageLoop(VirtualClock& clock) : clock_(clock), virtualClock_(&clock) {}

MessageLoop::MessageLoop(Clock& clock, WaitForInput waitForInput)
    : clock_(clock), waitForInput_(std::move(waitForInput)) {
  if (!waitForInput_) {
    // No platform input to wait for: just let the time pass.
    waitForInput_ = [](int timeoutMs) {
      // An unlimited wait (-1) sleeps only 10 ms, so run comes back to check its conditions; 0
      // returns at once.
      if (timeoutMs != 0) std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs < 0 ? 10 : timeoutMs));
    };
  }
}

// Restarting an existing key keeps its serial, so its creation-order tie-break stays. Its period
// is reset and its due time is recomputed from now, so a tick that was due is dropped.
void MessageLoop::startTimer(const TimerKey& key, int64_t ms) {
  const int64_t period = TimerPeriod(ms);
  const int64_t due = AddSaturated(now(), period);
  // try_emplace default-constructs the Timer only for a new key.
  auto [it, added] = timers_.try_emplace(key);
  if (added) it->second.serial = nextTimerSerial_++;
  it->second.period = period;
  it->second.due = due;
}

void MessageLoop::setTimer(int32_t id, int64_t ms) { startTimer(TimerKey{false, nullptr, id}, ms); }
// Player timers are keyed with owned false and a null object, so they never match an object timer
// with the same id.
bool MessageLoop::killTimer(int32_t id) { return timers_.erase(TimerKey{false, nullptr, id}) > 0; }
bool MessageLoop::hasTimer(int32_t id) const { return timers_.count(TimerKey{false, nullptr, id}) > 0; }

void MessageLoop::setObjectTimer(ObjectKey key, int64_t ms) { startTimer(TimerKey{true, key.object, key.id}, ms); }
bool MessageLoop::killObjectTimer(ObjectKey key) { return timers_.erase(TimerKey{true, key.object, key.id}) > 0; }
bool MessageLoop::hasObjectTimer(ObjectKey key) const {
  return timers_.count(TimerKey{true, key.object, key.id}) > 0;
}

void MessageLoop::killObjectTimers(const void* object) {
  // Removes only object timers of this object; player timers are never matched.
  std::erase_if(timers_, [object](const auto& entry) { return entry.first.owned && entry.first.object == object; });
}

void MessageLoop::killAllTimers() { timers_.clear(); }

// The sequence number lets pumpPending tell messages queued before it began from those posted by
// handlers during it.
void MessageLoop::post(Message message) { posted_.push_back({nextPostSeq_++, std::move(message)}); }

void MessageLoop::postInput(InputEvent event) { input_.push_back({nextInputSeq_++, std::move(event)}); }

// The multimap keeps insertion order among equal times, which keeps same-time entries in order.
void MessageLoop::scheduleInput(int64_t timeMs, InputEvent event) { scheduled_.emplace(timeMs, std::move(event)); }

void MessageLoop::scheduleCall(int64_t timeMs, std::function<void()> call) {
  scheduled_.emplace(timeMs, std::move(call));
}

void MessageLoop::invalidate(const Rect& rect) { clip_ = clip_.unite(rect); }

bool MessageLoop::paintNow() {
  if (clip_.isEmpty()) return false;
  deliverPaint();
  return true;
}

void MessageLoop::deliverPaint() {
  // Cleared before the handler runs, so what it invalidates asks for a new paint.
  const Rect clip = std::exchange(clip_, Rect{});
  if (sink_) sink_->onPaint(clip);
}

// A linear scan; handling_ holds one entry per timer handler currently nested.
bool MessageLoop::inHandler(const TimerKey& key) const {
  return std::find(handling_.begin(), handling_.end(), key) != handling_.end();
}

// Picks the due timer with the smallest due time, then the lower id, then a player timer before an
// object timer, then the lower serial. It skips timers whose handler is running and, within a
// pump, timers that pump already fired. Returns end() when none qualifies.
MessageLoop::TimerMap::iterator MessageLoop::nextDueTimer(int64_t now, const PumpBudget* budget) {
  auto best = timers_.end();
  for (auto it = timers_.begin(); it != timers_.end(); ++it) {
    const Timer& t = it->second;
    if (t.due > now || inHandler(it->first)) continue;
    if (budget && std::find(budget->fired.begin(), budget->fired.end(), it->first) != budget->fired.end()) continue;
    if (best == timers_.end() ||
        std::tie(t.due, it->first.id, it->first.owned, t.serial) <
            std::tie(best->second.due, best->first.id, best->first.owned, best->second.serial)) {
      best = it;
    }
  }
  return best;
}

// Timers whose handler is running are left out, so run does not set a deadline for a timer it
// cannot fire. Returns kNeverMs when no timer counts.
int64_t MessageLoop::nextTimerDue() const {
  int64_t next = kNeverMs;
  for (const auto& [key, timer] : timers_) {
    if (!inHandler(key)) next = std::min(next, timer.due);
  }
  return next;
}

void MessageLoop::fireTimer(TimerMap::iterator it, PumpBudget* budget) {
  const TimerKey key = it->first;
  // The next due time is set before the handler runs. A handler that restarts the timer overwrites
  // it, and one that pumps sees the timer as not due.
  it->second.due = NextBoundary(it->second.due, it->second.period, now());
  if (budget) budget->fired.push_back(key);
  handling_.push_back(key);
  // Unmark pops the entry on every exit, including the early return without a sink and an
  // exception from the handler.
  struct Unmark {
    std::vector<TimerKey>& handling;
    ~Unmark() { handling.pop_back(); }  // handlers nest, so ours is the last entry
  } unmark{handling_};
  // The handler may kill or restart this timer; `it` is not used past this point.
  if (!sink_) return;
  if (key.owned) {
    sink_->onObjectTimer(ObjectKey{key.object, key.id});
  } else {
    sink_->onTimer(key.id);
  }
}

// Moves each scheduled entry due at or before now onto the input queue in time order. That places
// it after input already queued, and since deliverOne takes input before timers, ahead of timers
// due then.
void MessageLoop::releaseScheduled(int64_t now) {
  while (!scheduled_.empty() && scheduled_.begin()->first <= now) {
    input_.push_back({nextInputSeq_++, std::move(scheduled_.begin()->second)});
    scheduled_.erase(scheduled_.begin());
  }
}

// Delivers at most one item and reports whether it did. With a budget, only messages and input
// whose sequence is below the bounds taken at the pump's start are delivered, plus at most one
// paint and each timer once.
bool MessageLoop::deliverOne(PumpBudget* budget) {
  if (!posted_.empty() && (!budget || posted_.front().seq < budget->postedBefore)) {
    Message message = std::move(posted_.front().message);
    posted_.pop_front();
    if (sink_) sink_->onMessage(std::move(message));
    return true;
  }
  if (!input_.empty() && (!budget || input_.front().seq < budget->inputBefore)) {
    InputItem item = std::move(input_.front().item);
    input_.pop_front();
    if (const auto* event = std::get_if<InputEvent>(&item)) {
      if (sink_) sink_->onInput(*event);
    } else if (const auto& call = std::get<std::function<void()>>(item)) {
      call();
    }
    return true;
  }
  if (!clip_.isEmpty() && (!budget || !budget->painted)) {
    if (budget) budget->painted = true;
    deliverPaint();
    return true;
  }
  const auto timer = nextDueTimer(now(), budget);
  if (timer == timers_.end()) return false;
  fireTimer(timer, budget);
  return true;
}

LoopResult MessageLoop::run(int64_t untilMs, const std::function<bool()>& done) {
  // Refused before any state changes, so a run that is too deep handles nothing.
  if (depth_ >= maxDepth_) return LoopResult::TooDeep;
  const bool outermost = runs_ == 0;
  // Only the outermost run sets the end that bounds nested runs; Nesting resets it to kNeverMs
  // when that run returns.
  if (outermost) outerUntil_ = untilMs;
  const Nesting nesting(*this, true);
  for (;;) {
    if (quit_) return LoopResult::Quit;
    if (interrupted()) halted_ = true;
    // A nested run ends on halted_ alone. The outermost run ends here only while the interrupt
    // flag holds; otherwise it continues to its own time check.
    if (halted_ && (!outermost || interrupted())) return LoopResult::Halted;
    if (done && done()) return LoopResult::Done;
    int64_t now = clock_.nowMs();
    // The check uses >=, so what is due exactly at untilMs is left undelivered. For the outermost
    // run, outerUntil_ equals untilMs, so the Halted branch below is reached only by nested runs.
    if (now >= untilMs) return LoopResult::TimeReached;
    if (now >= outerUntil_) {
      halted_ = true;
      return LoopResult::Halted;
    }
    // Collects platform input without waiting before choosing what to deliver.
    if (!virtualClock_) waitForInput_(0);
    releaseScheduled(now);
    if (deliverOne(nullptr)) continue;

    // The wake-up time is the earliest of this run's end, the outer end, the next deliverable
    // timer and the next scheduled entry.
    int64_t deadline = std::min({untilMs, outerUntil_, nextTimerDue()});
    if (!scheduled_.empty()) deadline = std::min(deadline, scheduled_.begin()->first);
    now = clock_.nowMs();
    if (virtualClock_) {
      // With no timer, no scheduled entry and no end time, nothing can ever happen on the virtual
      // clock, so the run returns instead of advancing forever.
      if (deadline == kNeverMs) return LoopResult::Idle;
      // Advances at least 1 ms, so a deadline not after now still lets time pass and the loop
      // cannot spin in place.
      virtualClock_->advanceTo(std::max(deadline, now + 1));
    } else {
      // Example: deadline 1500 and now 1200 give a 300 ms wait; a past deadline clamps to 0, and a
      // span beyond INT_MAX clamps to INT_MAX.
      const int timeout = deadline == kNeverMs ? -1 : int(std::clamp<int64_t>(deadline - now, 0, INT_MAX));
      waitForInput_(timeout);
    }
  }
}

LoopResult MessageLoop::pumpPending() {
  // Unlike run, the ending state is checked before the depth limit.
  if (quit_) return LoopResult::Quit;
  if (halted_ || interrupted()) return LoopResult::Halted;
  if (depth_ >= maxDepth_) return LoopResult::TooDeep;
  const Nesting nesting(*this, false);
  if (virtualClock_) {
    // The cost is charged but never moves the clock past the outermost run's end. Example: now
    // 995, cost 1 and outer end 1000 give 996; at 999 the clock stops at 1000 and the check below
    // halts.
    virtualClock_->advanceTo(std::min(AddSaturated(now(), pumpCostMs_), outerUntil_));
  } else {
    waitForInput_(0);
  }
  const int64_t start = now();
  if (start >= outerUntil_) {
    halted_ = true;
    return LoopResult::Halted;
  }
  releaseScheduled(start);
  // The bounds are the next sequence numbers at this moment, so anything handlers post or queue
  // during this pump waits for a later pump or run.
  PumpBudget budget{nextPostSeq_, nextInputSeq_, false, {}};
  // Stops as soon as a handler quits or halts, the interrupt turns, or nothing within the budget
  // is left.
  while (!ending() && !interrupted() && deliverOne(&budget)) {
  }
  if (quit_) return LoopResult::Quit;
  return halted_ || interrupted() ? LoopResult::Halted : LoopResult::Done;
}

}  // namespace ksx
