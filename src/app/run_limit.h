#pragma once
// A limit in real seconds on a whole run (--max-seconds), for untrusted documents in
// automation. A watchdog thread turns `expired` when the time is up; the message loop
// and the script executor look at it between messages and between statements, so the
// run stops wherever it is, even in a script loop that never yields. `wake` (called
// on the watchdog's thread) rouses a loop that sleeps waiting for input.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace ksx {

class RunLimit {
 public:
  // Should the run still not have ended `grace` after the limit (stuck where nothing
  // looks at the flag), the process ends with `exitStatus` from the watchdog.
  static constexpr std::chrono::milliseconds kGrace{10000};

  RunLimit(std::chrono::milliseconds limit, int exitStatus, std::function<void()> wake = {},
           std::chrono::milliseconds grace = kGrace);
  ~RunLimit();  // the run ended: the watchdog stops
  RunLimit(const RunLimit&) = delete;
  RunLimit& operator=(const RunLimit&) = delete;

  const std::atomic<bool>& expired() const { return expired_; }
  bool reached() const { return expired_.load(); }

 private:
  void watch(std::chrono::milliseconds limit, int exitStatus, std::chrono::milliseconds grace);

  std::atomic<bool> expired_ = false;
  std::function<void()> wake_;
  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
  std::thread thread_;
};

}  // namespace ksx
