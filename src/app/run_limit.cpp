/*
 * A watchdog thread, started by the constructor, waits on ended_ for up to the limit. Unless done_
 * turns true first, it sets expired_, calls wake_, then waits the grace period again before
 * writing a note to standard error and exiting with exitStatus. The destructor sets done_ under
 * the mutex, notifies, and joins.
 */
#include "app/run_limit.h"

#include <unistd.h>

#include <cstdio>

namespace ksx {

RunLimit::RunLimit(std::chrono::milliseconds limit, int exitStatus, std::function<void()> wake,
                   std::chrono::milliseconds grace)
    : wake_(std::move(wake)), thread_([this, limit, exitStatus, grace] { watch(limit, exitStatus, grace); }) {}

RunLimit::~RunLimit() {
  {
    std::lock_guard lock(mutex_);
    done_ = true;
  }
  ended_.notify_all();
  thread_.join();
}

void RunLimit::watch(std::chrono::milliseconds limit, int exitStatus, std::chrono::milliseconds grace) {
  std::unique_lock lock(mutex_);
  if (ended_.wait_for(lock, limit, [this] { return done_; })) return;
  expired_ = true;
  if (wake_) wake_();
  if (ended_.wait_for(lock, grace, [this] { return done_; })) return;
  static const char kMessage[] = "ksxplayer: the run did not stop at its time limit; ended without its outputs\n";
  (void)!::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  ::_exit(exitStatus);
}

}  // namespace ksx
