#pragma once
// What scripts read of the machine through winver() and getmemory().
#include <optional>

#include "script/evaluator_host.h"

namespace ksx {

// The system version the player reports, always the same: documents compare it with
// versions of the system they were made for, which no version of this machine's
// system would match in meaning.
inline constexpr SystemVersion kReportedSystemVersion{5, 1, 2600};

// Headless runs give the same answer on every machine.
inline constexpr MemoryStatus kHeadlessMemory{uint64_t(2048) << 20, uint64_t(1024) << 20};

// The machine's physical memory and how much of it is available; none when the
// system does not say.
std::optional<MemoryStatus> ReadPhysicalMemory();

}  // namespace ksx
