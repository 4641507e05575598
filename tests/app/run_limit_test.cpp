#include "app/run_limit.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace ksx {
namespace {

using namespace std::chrono_literals;

TEST(RunLimit, TurnsOnceTheTimeIsUpAndWakesTheLoop) {
  std::atomic<int> wakes = 0;
  RunLimit limit(50ms, 3, [&] { ++wakes; });
  EXPECT_FALSE(limit.reached());
  const auto start = std::chrono::steady_clock::now();
  while (!limit.reached() && std::chrono::steady_clock::now() - start < 5s) std::this_thread::sleep_for(1ms);
  EXPECT_TRUE(limit.reached());
  EXPECT_GE(std::chrono::steady_clock::now() - start, 40ms);
  EXPECT_EQ(wakes, 1);
}

TEST(RunLimit, ARunThatEndsInTimeIsNeverStopped) {
  std::atomic<int> wakes = 0;
  {
    RunLimit limit(60s, 3, [&] { ++wakes; });
  }  // ends at once, without waiting for the limit
  EXPECT_EQ(wakes, 0);
}

// Stuck where nothing looks at the flag, the run is ended from outside all the same.
TEST(RunLimitDeathTest, AStuckRunEndsWithTheLimitsStatus) {
  EXPECT_EXIT(
      {
        RunLimit limit(20ms, 3, {}, 50ms);
        for (;;) pause();
      },
      ::testing::ExitedWithCode(3), "did not stop at its time limit");
}

}  // namespace
}  // namespace ksx
