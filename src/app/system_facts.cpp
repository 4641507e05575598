#include "app/system_facts.h"

#include <sys/sysinfo.h>

#include <fstream>
#include <string>

namespace ksx {
namespace {

// MemAvailable counts the caches the system would give back, as users mean "free".
std::optional<uint64_t> AvailableFromMeminfo() {
  std::ifstream in("/proc/meminfo");
  std::string key;
  uint64_t kib = 0;
  std::string unit;
  while (in >> key >> kib >> unit) {
    if (key == "MemAvailable:") return kib << 10;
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
