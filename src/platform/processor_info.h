#pragma once
// Which processor the player runs on and how fast it is, for procfreq() and proctype():
// read from CPUID and timed with the time-stamp counter against the monotonic clock.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ksx {

struct CpuidRegisters {
  uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
};

// Vendor codes, in the order documents of the time compared them.
enum class ProcessorVendor : int32_t {
  Amd = 0, Intel, Geode, Umc, Cyrix, NexGen, Centaur, Rise, Transmeta, Other,
};

struct ProcessorInfo {
  ProcessorVendor vendor = ProcessorVendor::Other;
  int32_t processorType = 0;
  int32_t family = 0;  // the 4-bit base fields: the extended ones are never folded in
  int32_t model = 0;
  int32_t stepping = 0;
  int32_t extendedFamily = 0;
  int32_t extendedModel = 0;
  bool hasTimeStampCounter = false;
  std::string name;        // Windows-1252, as documents show it
  std::string vendorText;  // the 12 bytes CPUID gives
  int32_t estimatedSpeed = -1;
  std::optional<int32_t> measuredSpeed;

  // procfreq(): MHz, -1 when the processor could not be asked.
  int32_t speed() const { return measuredSpeed.value_or(estimatedSpeed); }
};

// What the identification reads from the machine; tests give it other processors.
struct ProcessorProbe {
  // CPUID of one function; none when the instruction is not there.
  std::function<std::optional<CpuidRegisters>(uint32_t function)> cpuid;
  // MHz counted with the time-stamp counter over a busy wait of 50 ms.
  std::function<int32_t()> measureWithTimeStampCounter;
  // MHz estimated from a timed instruction loop, for processors without the counter.
  std::function<int32_t(int32_t family)> estimateWithoutCounter;
};

ProcessorVendor VendorOf(std::string_view vendorText);
// The name by vendor, family and model, for processors that give no brand string;
// empty where nothing names them.
std::string ProcessorNameFromTable(const ProcessorInfo& info);

ProcessorInfo IdentifyProcessor(const ProcessorProbe& probe);
// This machine, asked once (the speed takes a 50 ms busy wait) on first use.
const ProcessorInfo& ThisProcessor();
ProcessorProbe MachineProbe();

}  // namespace ksx
