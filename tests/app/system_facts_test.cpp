// What winver() and getmemory() read of the machine in a window.
#include "app/system_facts.h"

#include <gtest/gtest.h>

namespace ksx {
namespace {

TEST(SystemFacts, PhysicalMemoryComesFromTheSystem) {
  const std::optional<MemoryStatus> memory = ReadPhysicalMemory();
  ASSERT_TRUE(memory);
  EXPECT_GE(memory->totalBytes, uint64_t(64) << 20);
  EXPECT_GT(memory->availableBytes, 0u);
  EXPECT_LE(memory->availableBytes, memory->totalBytes);
}

}  // namespace
}  // namespace ksx
