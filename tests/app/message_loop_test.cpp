/*
 * Drives MessageLoop under a VirtualClock that the loop and handlers advance, and records every
 * delivery through Recorder as a line stamped with the virtual millisecond. Each test sets timers,
 * posts messages or input, invalidates rectangles or schedules calls at absolute times. It then
 * runs the loop to a limit and compares the log with the exact expected lines. Hooks inside
 * handlers reenter the loop through run, pumpPending, setTimer or killTimer, which exercises
 * nesting, the order between queues, timer restarts and the ways a run ends. One test uses
 * SteadyClock and a wait callback to check real waiting.
 */
#include "app/message_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace ksx {
namespace {

// Logs every delivery as "<virtual ms> <what>" and lets a test act inside handlers.
class Recorder : public MessageSink {
 public:
  // The recorder registers itself as the loop's sink on construction, so building a Recorder is
  // all a test needs to receive deliveries.
  explicit Recorder(MessageLoop& loop) : loop_(loop) { loop_.setSink(this); }

  std::vector<std::string> log;
  std::function<void(int32_t)> onTimerHook;
  std::function<void(const Message&)> onMessageHook;
  std::function<void(const Rect&)> onPaintHook;
  std::vector<const void*> names;  // object pointers, logged by their index here

  void onMessage(Message message) override {
    add("msg " + std::to_string(message.id) + (message.text.empty() ? "" : " " + message.text));
    if (onMessageHook) onMessageHook(message);
  }
  void onInput(const InputEvent& e) override {
    add("input " + std::to_string(int(e.kind)) + " b" + std::to_string(int(e.button)) + " " + std::to_string(e.x) +
        "," + std::to_string(e.y) + " m" + std::to_string(e.modifiers) + " k" + std::to_string(e.key) + e.text);
  }
  void onPaint(const Rect& clip) override {
    add("paint " + std::to_string(clip.left) + "," + std::to_string(clip.top) + "," + std::to_string(clip.right) +
        "," + std::to_string(clip.bottom));
    if (onPaintHook) onPaintHook(clip);
  }
  void onTimer(int32_t id) override {
    add("timer " + std::to_string(id));
    if (onTimerHook) onTimerHook(id);
  }
  void onObjectTimer(const ObjectKey& key) override {
    // An object not found in names logs the index names.size(), so unknown objects still show up
    // in the log.
    size_t index = 0;
    while (index < names.size() && names[index] != key.object) ++index;
    add("object " + std::to_string(index) + ":" + std::to_string(key.id));
  }

 private:
  // Each entry is stamped with the loop's current time, so the expected logs encode both the order
  // and the virtual millisecond of each delivery.
  void add(const std::string& what) { log.push_back(std::to_string(loop_.now()) + " " + what); }
  MessageLoop& loop_;
};

using Log = std::vector<std::string>;

// Members are declared in dependency order: the loop takes the clock and the recorder takes the
// loop. Reordering them would hand a constructor an object that is not yet built.
class MessageLoopTest : public ::testing::Test {
 protected:
  VirtualClock clock_;
  MessageLoop loop_{clock_};
  Recorder sink_{loop_};
};

TEST(VirtualClockTest, MovesOnlyForward) {
  // advanceTo an earlier time and advanceBy a negative step leave the clock unchanged. Adding
  // kNeverMs at 15 yields kNeverMs itself, so the clock saturates instead of overflowing.
  VirtualClock clock(5);
  clock.advanceTo(3);
  EXPECT_EQ(clock.nowMs(), 5);
  clock.advanceBy(-4);
  EXPECT_EQ(clock.nowMs(), 5);
  clock.advanceBy(10);
  EXPECT_EQ(clock.nowMs(), 15);
  clock.advanceBy(kNeverMs);
  EXPECT_EQ(clock.nowMs(), kNeverMs);
}

struct TimerCase {
  const char* name;
  std::function<void(MessageLoop&, Recorder&, VirtualClock&)> setup;
  int64_t runUntil;
  Log expected;
};

// Each case gets a fresh clock, loop and recorder. The run limit is exclusive, so limits such as
// 61 or 36 sit one past the last tick the expected log includes.
TEST(MessageLoopTimers, Semantics) {
  // These are static so the captureless setup lambda of the object-timer case can take their
  // addresses.
  static int objects[2];
  const std::vector<TimerCase> cases = {
      {"due time, then id",
       [](MessageLoop& loop, Recorder&, VirtualClock&) {
         // Timers 7 and 3 share the due time 30 and fire in id order, 3 first, although 7 was set
         // first. At 60 all three coincide and again go by id.
         loop.setTimer(7, 30);
         loop.setTimer(3, 30);
         loop.setTimer(5, 20);
       },
       61,
       {"20 timer 5", "30 timer 3", "30 timer 7", "40 timer 5", "60 timer 3", "60 timer 5", "60 timer 7"}},
      {"below 10 ms runs at 10; a negative period never comes",
       [](MessageLoop& loop, Recorder&, VirtualClock&) {
         // A period of 0 is raised to 10, giving ticks at 10, 20 and 30 before the limit 35. The
         // negative period registers nothing that ever fires.
         loop.setTimer(1, 0);
         loop.setTimer(2, -5);
       },
       35,
       {"10 timer 1", "20 timer 1", "30 timer 1"}},
      {"setTimer on a running id restarts it with the new period",
       [](MessageLoop& loop, Recorder&, VirtualClock&) {
         loop.setTimer(1, 50);
         // scheduleCall takes an absolute time. At 30 the 50 ms timer restarts with period 40
         // counted from 30, so the tick at 50 never happens and ticks fall at 70, 110 and 150.
         loop.scheduleCall(30, [&loop] { loop.setTimer(1, 40); });
       },
       160,
       {"70 timer 1", "110 timer 1", "150 timer 1"}},
      {"a restart drops the tick that was due",
       [](MessageLoop& loop, Recorder& sink, VirtualClock&) {
         loop.setTimer(1, 10);
         loop.setTimer(2, 10);
         // At 10, timer 1 fires first because of its lower id and restarts timer 2. Timer 2's tick
         // due at that same instant is dropped, and it next comes at 10 + 25 = 35.
         sink.onTimerHook = [&loop, ticks = 0](int32_t id) mutable {
           if (id == 1 && ++ticks == 1) loop.setTimer(2, 25);
         };
       },
       36,
       {"10 timer 1", "20 timer 1", "30 timer 1", "35 timer 2"}},
      {"kill inside its own tick",
       [](MessageLoop& loop, Recorder& sink, VirtualClock&) {
         loop.setTimer(1, 10);
         sink.onTimerHook = [&loop, ticks = 0](int32_t) mutable {
           // Killing the timer from its own second tick stops it, though its period would bring
           // more ticks before 100.
           if (++ticks == 2) loop.killTimer(1);
         };
       },
       100,
       {"10 timer 1", "20 timer 1"}},
      {"kill of another timer due in the same instant",
       [](MessageLoop& loop, Recorder& sink, VirtualClock&) {
         loop.setTimer(2, 10);
         loop.setTimer(1, 10);
         sink.onTimerHook = [&loop](int32_t id) {
           // Timer 1 runs first at 10 and kills timer 2, which was already due then, so timer 2
           // never fires.
           if (id == 1) loop.killTimer(2);
         };
       },
       25,
       {"10 timer 1", "20 timer 1"}},
      {"setTimer inside its own tick restarts from then",
       [](MessageLoop& loop, Recorder& sink, VirtualClock&) {
         loop.setTimer(1, 10);
         sink.onTimerHook = [&loop, ticks = 0](int32_t) mutable {
           // Restarting with period 100 at 10 moves the next tick to 110, not to 100.
           if (++ticks == 1) loop.setTimer(1, 100);
         };
       },
       250,
       {"10 timer 1", "110 timer 1", "210 timer 1"}},
      {"missed periods collapse into one tick and the phase stays",
       [](MessageLoop& loop, Recorder& sink, VirtualClock& clock) {
         loop.setTimer(1, 100);
         loop.setTimer(2, 30);
         // Timer 1's first handler moves the clock from 100 to 450. Timer 2's overdue ticks from
         // 120 to 450 collapse into one tick at 450, and so do timer 1's from 200 to 400. Timer 2
         // goes first because it has been overdue longer. Both keep their phase: timer 2 returns
         // at 480 and 510, timer 1 at 500.
         sink.onTimerHook = [&clock, ticks = 0](int32_t id) mutable {
           if (id == 1 && ++ticks == 1) clock.advanceBy(350);  // a long handler
         };
       },
       511,
       {"30 timer 2", "60 timer 2", "90 timer 2", "100 timer 1", "450 timer 2", "450 timer 1", "480 timer 2",
        "500 timer 1", "510 timer 2"}},
      {"object timers keep their own namespace, ordered by id, then creation",
       [](MessageLoop& loop, Recorder& sink, VirtualClock&) {
         sink.names = {&objects[0], &objects[1]};
         // Object timers and plain timers share one order. At 20, id 4 comes first, then both id 7
         // object timers in the order they were set, then timer 600 before object timer 600. At 25
         // only object 1's id 7 is removed, since no plain timer 7 and no object timer 4 exist.
         loop.setTimer(600, 20);
         loop.setObjectTimer({&objects[1], 7}, 20);
         loop.setObjectTimer({&objects[0], 7}, 20);
         loop.setObjectTimer({&objects[0], 600}, 20);
         loop.setTimer(4, 20);
         // Neither kill reaches into the other namespace.
         loop.scheduleCall(25, [&loop] {
           loop.killTimer(7);
           loop.killObjectTimer({&objects[0], 4});
           loop.killObjectTimer({&objects[1], 7});
         });
       },
       41,
       {"20 timer 4", "20 object 1:7", "20 object 0:7", "20 timer 600", "20 object 0:600", "40 timer 4",
        "40 object 0:7", "40 timer 600", "40 object 0:600"}},
  };
  for (const TimerCase& c : cases) {
    SCOPED_TRACE(c.name);
    VirtualClock clock;
    MessageLoop loop(clock);
    Recorder sink(loop);
    c.setup(loop, sink, clock);
    EXPECT_EQ(loop.run(c.runUntil), LoopResult::TimeReached);
    EXPECT_EQ(sink.log, c.expected);
  }
}

TEST_F(MessageLoopTest, TimerStateFollowsSetAndKill) {
  int object = 0;
  loop_.setTimer(999, 100);
  loop_.setObjectTimer({&object, 10}, 100);
  loop_.setObjectTimer({&object, 11}, 100);
  EXPECT_TRUE(loop_.hasTimer(999));
  // Id 10 exists only as an object timer, so hasTimer(10) is false.
  EXPECT_FALSE(loop_.hasTimer(10));
  EXPECT_TRUE(loop_.hasObjectTimer({&object, 10}));
  // killObjectTimers removes every timer of that object and leaves plain timers alone.
  loop_.killObjectTimers(&object);
  EXPECT_FALSE(loop_.hasObjectTimer({&object, 10}));
  EXPECT_FALSE(loop_.hasObjectTimer({&object, 11}));
  EXPECT_TRUE(loop_.hasTimer(999));
  // killTimer reports whether a timer was there, so the second call returns false.
  EXPECT_TRUE(loop_.killTimer(999));
  EXPECT_FALSE(loop_.killTimer(999));
  loop_.setTimer(1, 10);
  loop_.killAllTimers();
  // With no timers, posts or paints left, run without a limit returns Idle instead of waiting.
  EXPECT_EQ(loop_.run(), LoopResult::Idle);
  EXPECT_TRUE(sink_.log.empty());
}

TEST_F(MessageLoopTest, PostedThenInputThenPaintThenTimers) {
  loop_.setTimer(1, 10);
  loop_.setTimer(2, 10);
  // Within one dispatch step, posted messages go first in posting order, then input, then the
  // paint. Only after these does timer 2, also due at 10, fire.
  sink_.onTimerHook = [this](int32_t id) {
    if (id != 1) return;
    loop_.invalidate({0, 0, 5, 5});
    loop_.postInput({InputKind::MouseDown, MouseButton::Left, 3, 4, kModShift, 0, false, ""});
    loop_.post({PM_DELETEATOM, 5, 0, "", {}});
    loop_.post({PM_RUNSCRIPTTEXT, 1, 0, "Show", {}});
    loop_.killTimer(1);
  };
  loop_.run(15);
  EXPECT_EQ(sink_.log, (Log{"10 timer 1", "10 msg 2249", "10 msg 2247 Show", "10 input 1 b1 3,4 m1 k0", "10 paint 0,0,5,5",
                            "10 timer 2"}));
}

TEST_F(MessageLoopTest, PaintClipIsTheUnionOfInvalidatedRects) {
  loop_.invalidate({0, 0, 10, 10});
  loop_.invalidate({20, 5, 30, 15});
  loop_.invalidate({50, 50, 50, 60});  // empty: adds nothing
  // The clip is the bounding union: {0,0,10,10} and {20,5,30,15} give {0,0,30,15}. The zero-width
  // rectangle changes nothing.
  EXPECT_EQ(loop_.pendingPaint(), (Rect{0, 0, 30, 15}));
  sink_.onPaintHook = [this](const Rect& clip) {
    if (clip.left == 0) loop_.invalidate({40, 40, 41, 41});  // asks for one more paint
  };
  // The paint handler's invalidation produces a second paint in the same run, and run returns Idle
  // once nothing is left.
  EXPECT_EQ(loop_.run(), LoopResult::Idle);
  EXPECT_EQ(sink_.log, (Log{"0 paint 0,0,30,15", "0 paint 40,40,41,41"}));
  EXPECT_TRUE(loop_.pendingPaint().isEmpty());
  // paintNow paints at once and returns true only when something was invalidated.
  EXPECT_FALSE(loop_.paintNow());
  loop_.invalidate({1, 2, 3, 4});
  EXPECT_TRUE(loop_.paintNow());
  EXPECT_EQ(sink_.log.back(), "0 paint 1,2,3,4");
}

TEST_F(MessageLoopTest, ScheduledInputComesAtItsTimeBeforeTimersDueThen) {
  // Input is scheduled at absolute times, like calls. At 50 the key input, scheduled first, comes
  // first. The call then runs and posts a message, which is delivered before the close request
  // still queued. Timer 1, also due at 50, comes last.
  loop_.setTimer(1, 50);
  loop_.scheduleInput(50, {InputKind::KeyDown, MouseButton::None, 0, 0, kModCtrl, 0x41, false, ""});
  loop_.scheduleInput(20, {InputKind::Text, MouseButton::None, 0, 0, 0, 0, false, "h\xE9"});
  loop_.scheduleCall(50, [this] { loop_.post({PM_OPENLINK, 0, 0, "page:Two", {}}); });
  loop_.scheduleInput(50, {InputKind::CloseRequest, MouseButton::None, 0, 0, 0, 0, false, ""});
  EXPECT_EQ(loop_.run(60), LoopResult::TimeReached);
  // The call's message outranks the input still queued behind it.
  EXPECT_EQ(sink_.log, (Log{"20 input 6 b0 0,0 m0 k0h\xE9", "50 input 4 b0 0,0 m2 k65", "50 msg 2245 page:Two",
                            "50 input 7 b0 0,0 m0 k0", "50 timer 1"}));
}

TEST_F(MessageLoopTest, NestedPumpSkipsTheTimerBeingHandled) {
  loop_.setTimer(1, 10);
  loop_.setTimer(2, 30);
  std::vector<LoopResult> results;
  sink_.onTimerHook = [&](int32_t id) {
    // The log-size check limits the nested pump to timer 1's first tick at 10.
    if (id != 1 || sink_.log.size() > 1) return;
    clock_.advanceBy(40);  // timer 1 is due again, timer 2 too
    loop_.post({PM_DEFERREDMOVE, 0, 0, "", {}});
    loop_.invalidate({0, 0, 1, 1});
    // The pump delivers what was ready, which is the message, the paint and the overdue timer 2.
    // It skips timer 1, whose handler is still running. Timer 1's overdue ticks arrive as one
    // after the handler returns, and at 60 both timers fire in id order.
    results.push_back(loop_.pumpPending());
  };
  loop_.run(65);
  EXPECT_EQ(results, std::vector<LoopResult>{LoopResult::Done});
  // The pump itself costs 1 ms of virtual time; timer 1 comes once its handler is over.
  EXPECT_EQ(sink_.log, (Log{"10 timer 1", "51 msg 2324", "51 paint 0,0,1,1", "51 timer 2", "51 timer 1",
                            "60 timer 1", "60 timer 2"}));
}

TEST_F(MessageLoopTest, PumpHandlesOnlyWhatWasReadyWhenCalled) {
  // A message that posts itself and a paint that invalidates itself would never let
  // an unbounded pump return.
  sink_.onMessageHook = [this](const Message& m) { loop_.post({m.id + 1, 0, 0, "", {}}); };
  sink_.onPaintHook = [this](const Rect&) { loop_.invalidate({0, 0, 1, 1}); };
  loop_.post({1, 0, 0, "", {}});
  loop_.invalidate({0, 0, 1, 1});
  // Each pump advances virtual time by 1 ms and takes only the message and paint present at its
  // start. The reposted message and the new invalidation wait for the second pump.
  EXPECT_EQ(loop_.pumpPending(), LoopResult::Done);
  EXPECT_EQ(loop_.pumpPending(), LoopResult::Done);
  EXPECT_EQ(sink_.log, (Log{"1 msg 1", "1 paint 0,0,1,1", "2 msg 2", "2 paint 0,0,1,1"}));
}

TEST_F(MessageLoopTest, NestingIsBounded) {
  loop_.setMaxDepth(5);
  int deepest = 0;
  std::vector<LoopResult> results;
  sink_.onMessageHook = [&](const Message& m) {
    // depth counts the pumps active around the handler. With maxDepth 5, the handler at depth 5
    // gets TooDeep from its pump, which is recorded first. The four pumps below it then return
    // Done, five results in all.
    deepest = std::max(deepest, loop_.depth());
    loop_.post({m.id + 1, 0, 0, "", {}});
    results.push_back(loop_.pumpPending());
  };
  loop_.post({1, 0, 0, "", {}});
  EXPECT_EQ(loop_.pumpPending(), LoopResult::Done);
  EXPECT_EQ(deepest, 5);
  EXPECT_EQ(results.front(), LoopResult::TooDeep);
  EXPECT_EQ(results.size(), 5u);
  EXPECT_EQ(loop_.depth(), 0);
  // A nested run at the bound does not start either.
  sink_.onMessageHook = [&](const Message&) { results.push_back(loop_.run(loop_.now() + 10)); };
  // With maxDepth 1 the outer run fills the only level, so the handler's nested run returns
  // TooDeep.
  loop_.setMaxDepth(1);
  loop_.post({100, 0, 0, "", {}});
  loop_.run(loop_.now() + 1);
  EXPECT_EQ(results.back(), LoopResult::TooDeep);
}

TEST_F(MessageLoopTest, NestedRunWaitsInVirtualTime) {
  loop_.setTimer(1, 30);
  loop_.setTimer(2, 20);
  std::vector<LoopResult> results;
  sink_.onTimerHook = [&](int32_t id) {
    // The nested run waits until 80 like a pause. Timer 2 keeps ticking inside it, while timer 1
    // is held back because its handler is still running.
    if (id == 1 && results.empty()) results.push_back(loop_.run(loop_.now() + 50));  // a Pause
  };
  // Timer 2's tick due at 100 falls on the exclusive limit and is not delivered, yet the clock
  // ends at 100.
  EXPECT_EQ(loop_.run(100), LoopResult::TimeReached);
  EXPECT_EQ(results, std::vector<LoopResult>{LoopResult::TimeReached});
  // Timer 1 waits for its handler, then the longer overdue goes first; what is due at
  // 100 falls outside the run.
  EXPECT_EQ(sink_.log,
            (Log{"20 timer 2", "30 timer 1", "40 timer 2", "60 timer 2", "80 timer 1", "80 timer 2", "90 timer 1"}));
  EXPECT_EQ(loop_.now(), 100);
}

TEST_F(MessageLoopTest, NestedRunEndsWithConditionOrOuterLimit) {
  std::vector<LoopResult> results;
  bool flag = false;
  loop_.scheduleCall(30, [&] { flag = true; });
  loop_.scheduleCall(10, [&] {
    // The nested run ends with Done at 30, when the condition turns true. The next run asks for
    // 1000 ms past now but stops at the outer limit 200 with Halted, and the pump after it also
    // returns Halted.
    results.push_back(loop_.run(kNeverMs, [&] { return flag; }));
    results.push_back(loop_.run(loop_.now() + 1000));  // beyond the outer end
    results.push_back(loop_.pumpPending());
  });
  EXPECT_EQ(loop_.run(200), LoopResult::TimeReached);
  EXPECT_EQ(results, (std::vector<LoopResult>{LoopResult::Done, LoopResult::Halted, LoopResult::Halted}));
  EXPECT_EQ(loop_.now(), 200);
  // ending() is false once the outer run has returned, so the halt does not carry into later runs.
  EXPECT_FALSE(loop_.ending());
  // The loop runs again afterwards.
  loop_.setTimer(3, 10);
  EXPECT_EQ(loop_.run(215), LoopResult::TimeReached);
  EXPECT_EQ(sink_.log, Log{"210 timer 3"});
}

TEST_F(MessageLoopTest, EndlessPumpingMeetsTheRunLimit) {
  loop_.setTimer(2, 100);
  int pumps = 0;
  LoopResult last = LoopResult::Done;
  loop_.scheduleCall(5, [&] {
    while ((last = loop_.pumpPending()) == LoopResult::Done) ++pumps;  // an endless For loop
  });
  EXPECT_EQ(loop_.run(250), LoopResult::TimeReached);
  EXPECT_EQ(last, LoopResult::Halted);
  EXPECT_EQ(pumps, 244);
  EXPECT_EQ(sink_.log, (Log{"100 timer 2", "200 timer 2"}));
}

TEST_F(MessageLoopTest, QuitUnwindsEveryRun) {
  loop_.setTimer(1, 10);
  std::vector<LoopResult> results;
  sink_.onTimerHook = [&](int32_t) {
    if (!results.empty()) return;
    // The quit at 15 ends the nested run with Quit. Every later pump in the same handler also
    // returns Quit, without delivering the message posted between them.
    loop_.scheduleCall(loop_.now() + 5, [&] { loop_.quit(); });
    results.push_back(loop_.run(loop_.now() + 100));
    results.push_back(loop_.pumpPending());
    loop_.post({1, 0, 0, "", {}});  // never delivered while quitting
    results.push_back(loop_.pumpPending());
  };
  // The outer run also returns Quit and the clock stays at 15, but the next run starts normally.
  EXPECT_EQ(loop_.run(), LoopResult::Quit);
  EXPECT_EQ(results, (std::vector<LoopResult>{LoopResult::Quit, LoopResult::Quit, LoopResult::Quit}));
  EXPECT_EQ(sink_.log, Log{"10 timer 1"});
  EXPECT_EQ(loop_.now(), 15);
  EXPECT_EQ(loop_.run(16), LoopResult::TimeReached);  // the quit was for that run only
}

// The run's time limit: once the flag turns every run and pump ends, the outermost
// one included, and none starts again.
TEST_F(MessageLoopTest, InterruptHaltsEveryRunForGood) {
  std::atomic<bool> interrupt = false;
  loop_.setInterrupt(&interrupt);
  loop_.setTimer(1, 10);
  std::vector<LoopResult> results;
  sink_.onTimerHook = [&](int32_t) {
    if (!results.empty()) return;
    loop_.scheduleCall(loop_.now() + 5, [&] { interrupt = true; });
    results.push_back(loop_.run());
    results.push_back(loop_.pumpPending());
  };
  EXPECT_EQ(loop_.run(), LoopResult::Halted);
  EXPECT_EQ(results, (std::vector<LoopResult>{LoopResult::Halted, LoopResult::Halted}));
  EXPECT_EQ(sink_.log, Log{"10 timer 1"});
  // Even a later run with a limit returns Halted, and the clock stays at 15.
  EXPECT_EQ(loop_.run(1000), LoopResult::Halted);
  EXPECT_EQ(loop_.now(), 15);
}

TEST(MessageLoopRealClock, WaitsForTheNextEvent) {
  SteadyClock clock;
  std::vector<int> timeouts;
  MessageLoop* loopPtr = nullptr;
  // The wait callback receives the timeout until the next event, and on its first call it posts a
  // mouse move that must be the first delivery. loopPtr is set after construction because the
  // callback is built before the loop exists.
  MessageLoop loop(clock, [&](int timeoutMs) {
    timeouts.push_back(timeoutMs);
    if (timeouts.size() == 1) loopPtr->postInput({InputKind::MouseMove, MouseButton::None, 7, 8, 0, 0, false, ""});
    if (timeoutMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
  });
  loopPtr = &loop;
  Recorder sink(loop);
  std::vector<int64_t> ticks;
  sink.onTimerHook = [&](int32_t) { ticks.push_back(loop.now()); };
  const int64_t start = loop.now();
  loop.setTimer(1, 20);
  EXPECT_EQ(loop.run(start + 120), LoopResult::TimeReached);
  EXPECT_GE(loop.now(), start + 120);
  ASSERT_FALSE(sink.log.empty());
  EXPECT_NE(sink.log.front().find("input 0 b0 7,8"), std::string::npos);
  // Ticks keep their period however late the machine wakes us.
  ASSERT_GE(ticks.size(), 2u);
  // Tick i lands no earlier than start + 20 × (i + 1), so a late wake-up never makes ticks bunch
  // up ahead of their period.
  for (size_t i = 0; i < ticks.size(); ++i) EXPECT_GE(ticks[i] - start, int64_t(20 * (i + 1)));
  int longest = 0;
  for (int t : timeouts) longest = std::max(longest, t);
  EXPECT_GT(longest, 0);   // it did wait
  EXPECT_LE(longest, 20);  // but never past the next tick
}

}  // namespace
}  // namespace ksx
