/*
 * Reads physical memory for scripts: the total from sysinfo, and the available amount from the
 * MemAvailable line of /proc/meminfo or, if that line is absent or unparsable, free plus buffer
 * RAM. It returns none only when sysinfo itself fails.
 */
#include "app/system_facts.h"

#include <sys/sysinfo.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

namespace ksx {
namespace {

// MemAvailable counts the caches the system would give back, as users mean "free".
std::optional<uint64_t> AvailableFromMeminfo() {
  std::ifstream in("/proc/meminfo");
  constexpr std::string_view kKey = "MemAvailable:";
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with(kKey)) continue;
    unsigned long long kib = 0;
    if (std::sscanf(line.c_str() + kKey.size(), "%llu", &kib) != 1) return std::nullopt;
    // The file gives KiB, so shifting by 10 makes bytes; for example, 4 becomes 4096.
    return uint64_t(kib) << 10;
  }
  return std::nullopt;
}

}  // namespace

std::optional<MemoryStatus> ReadPhysicalMemory() {
  struct sysinfo info {};
  if (sysinfo(&info) != 0) return std::nullopt;
  const uint64_t unit = info.mem_unit ? info.mem_unit : 1;
  MemoryStatus status;
  status.totalBytes = uint64_t(info.totalram) * unit;
  status.availableBytes = AvailableFromMeminfo().value_or((uint64_t(info.freeram) + info.bufferram) * unit);
  return status;
}

}  // namespace ksx
