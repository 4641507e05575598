#pragma once
// What scripts read of the machine through winver(), getmemory(), procfreq() and proctype().
#include <cstdint>
#include <optional>
#include <string_view>

#include "script/evaluator_host.h"

namespace ksx {

// The system version the player reports, always the same: documents compare it with
// versions of the system they were made for, which no version of this machine's
// system would match in meaning.
inline constexpr SystemVersion kReportedSystemVersion{5, 1, 2600};

// Headless runs give the same answer on every machine.
inline constexpr MemoryStatus kHeadlessMemory{uint64_t(2048) << 20, uint64_t(1024) << 20};
inline constexpr int32_t kHeadlessProcessorMhz = 2400;
// What any later Intel processor of base family 6 is called when its base model is not
// one of the old ones.
inline constexpr std::string_view kHeadlessProcessorName = "Unknown P6 family";

// The machine's physical memory and how much of it is available; none when the
// system does not say.
std::optional<MemoryStatus> ReadPhysicalMemory();

}  // namespace ksx
