/*
 * SteadyClock counts from its construction. VirtualClock moves only forward and stops at kNeverMs.
 */
#include "platform/clock.h"

namespace ksx {

SteadyClock::SteadyClock() : origin_(std::chrono::steady_clock::now()) {}

int64_t SteadyClock::nowMs() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - origin_).count();
}

void VirtualClock::advanceTo(int64_t ms) {
  if (ms > now_) now_ = ms;
}

void VirtualClock::advanceBy(int64_t ms) {
  if (ms <= 0) return;
  // Comparing with kNeverMs - ms catches overflow before the addition happens.
  now_ = now_ > kNeverMs - ms ? kNeverMs : now_ + ms;
}

}  // namespace ksx
