#pragma once
// Milliseconds on a steady time line. Everything timed in the player reads one Clock,
// so a headless run can swap in a VirtualClock that moves only when told to.
#include <chrono>
#include <cstdint>
#include <limits>

namespace ksx {

inline constexpr int64_t kNeverMs = std::numeric_limits<int64_t>::max();

class Clock {
 public:
  virtual ~Clock() = default;
  // Never goes backwards.
  virtual int64_t nowMs() const = 0;
};

// The machine's monotonic clock, counted from construction.
class SteadyClock final : public Clock {
 public:
  SteadyClock();
  int64_t nowMs() const override;

 private:
  std::chrono::steady_clock::time_point origin_;
};

// Time that passes only when advanced; nothing waits on it.
class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(int64_t startMs = 0) : now_(startMs) {}
  int64_t nowMs() const override { return now_; }
  // A time in the past leaves the clock where it is.
  void advanceTo(int64_t ms);
  // Negative steps do nothing; the clock saturates instead of wrapping.
  void advanceBy(int64_t ms);

 private:
  int64_t now_;
};

}  // namespace ksx
