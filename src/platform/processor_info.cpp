/*
 * Identifies the processor from CPUID and times its speed. IdentifyProcessor asks the probe for
 * function 0 (vendor text) and function 1 (family, model, stepping, counter flag). It then takes
 * the speed from the time-stamp counter, or from a timed instruction loop when there is no
 * counter. The name comes from the brand string when the vendor and family allow the extended
 * functions to be asked, and otherwise from the first matching row of the name table. MachineProbe
 * supplies the real instructions on x86 and "cannot tell" answers elsewhere, and ThisProcessor
 * runs the identification once and keeps the result.
 */
#include "platform/processor_info.h"

#include <time.h>

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define KSX_X86 1
#endif

namespace ksx {
namespace {

// The first extended function; its eax answer is the highest extended function the processor
// gives.
constexpr uint32_t kExtendedBase = 0x80000000u;

struct VendorRow {
  std::string_view text;
  ProcessorVendor vendor;
};

// Compared with the 12 vendor bytes exactly, letter case included; AMD and Transmeta each appear
// under two texts.
constexpr VendorRow kVendors[] = {
    {"AuthenticAMD", ProcessorVendor::Amd},     {"AMD ISBETTER", ProcessorVendor::Amd},
    {"GenuineIntel", ProcessorVendor::Intel},   {"Geode By NSC", ProcessorVendor::Geode},
    {"UMC UMC UMC ", ProcessorVendor::Umc},     {"CyrixInstead", ProcessorVendor::Cyrix},
    {"NexGenDriven", ProcessorVendor::NexGen},  {"CentaurHauls", ProcessorVendor::Centaur},
    {"RiseRiseRise", ProcessorVendor::Rise},    {"GenuineTMx86", ProcessorVendor::Transmeta},
    {"TransmetaCPU", ProcessorVendor::Transmeta},
};

// Any family, extended family or model: the row is the "else" of the rows before it.
constexpr int kAny = -1;

// A field set to kAny matches any value; any other value matches only that exact base family,
// extended family or model.
struct NameRow {
  ProcessorVendor vendor;
  int family;
  int extendedFamily;
  int model;
  const char* name;  // Windows-1252: \x99 trade mark, \xAE registered, \xB5 micro
};

using V = ProcessorVendor;

// The first row that matches names the processor; each vendor ends with its catch-all.
constexpr NameRow kNames[] = {
    {V::Amd, 4, kAny, 3, "80486DX2"},
    {V::Amd, 4, kAny, 7, "80486DX2 WriteBack"},
    {V::Amd, 4, kAny, 8, "80486DX4"},
    {V::Amd, 4, kAny, 9, "80486DX4 WriteBack"},
    {V::Amd, 4, kAny, 14, "5x86"},
    {V::Amd, 4, kAny, 15, "5x86WB"},
    {V::Amd, 4, kAny, kAny, "Unknown 80486 family"},
    {V::Amd, 5, kAny, 0, "SSA5 (PR75, PR90, PR100)"},
    {V::Amd, 5, kAny, 1, "5k86 (PR120, PR133)"},
    {V::Amd, 5, kAny, 2, "5k86 (PR166)"},
    {V::Amd, 5, kAny, 3, "5k86 (PR200)"},
    {V::Amd, 5, kAny, 6, "K6 (0.30 \xB5m)"},
    {V::Amd, 5, kAny, 7, "K6 (0.25 \xB5m)"},
    {V::Amd, 5, kAny, 8, "K6-2"},
    {V::Amd, 5, kAny, 9, "K6-III"},
    {V::Amd, 5, kAny, 13, "K6-2+ or K6-III+ (0.18 \xB5m)"},
    {V::Amd, 5, kAny, kAny, "Unknown 80586 family"},
    {V::Amd, 6, kAny, 1, "Athlon\x99 (0.25 \xB5m)"},
    {V::Amd, 6, kAny, 2, "Athlon\x99 (0.18 \xB5m)"},
    {V::Amd, 6, kAny, 3, "Duron\x99 (SF core)"},
    {V::Amd, 6, kAny, 4, "Athlon\x99 (Thunderbird core)"},
    {V::Amd, 6, kAny, 6, "Athlon\x99 (Palomino core)"},
    {V::Amd, 6, kAny, 7, "Duron\x99 (Morgan core)"},
    // Nothing tells a multi-processor part apart here; the single-processor name it is.
    {V::Amd, 6, kAny, 8, "Athlon\x99 XP (Thoroughbred core)"},
    {V::Amd, 6, kAny, kAny, "Unknown K7 family"},
    {V::Amd, kAny, kAny, kAny, "Unknown AMD family"},

    {V::Intel, 3, kAny, kAny, "Newer i80386 family"},
    {V::Intel, 4, kAny, 0, "i80486DX-25/33"},
    {V::Intel, 4, kAny, 1, "i80486DX-50"},
    {V::Intel, 4, kAny, 2, "i80486SX"},
    {V::Intel, 4, kAny, 3, "i80486DX2"},
    {V::Intel, 4, kAny, 4, "i80486SL"},
    {V::Intel, 4, kAny, 5, "i80486SX2"},
    {V::Intel, 4, kAny, 7, "i80486DX2 WriteBack"},
    {V::Intel, 4, kAny, 8, "i80486DX4"},
    {V::Intel, 4, kAny, 9, "i80486DX4 WriteBack"},
    {V::Intel, 4, kAny, kAny, "Unknown 80486 family"},
    {V::Intel, 5, kAny, 0, "P5 A-Step"},
    {V::Intel, 5, kAny, 1, "P5"},
    {V::Intel, 5, kAny, 2, "P54C"},
    {V::Intel, 5, kAny, 3, "P24T OverDrive"},
    {V::Intel, 5, kAny, 4, "P55C"},
    {V::Intel, 5, kAny, 7, "P54C"},
    {V::Intel, 5, kAny, 8, "P55C (0.25\xB5m)"},
    {V::Intel, 5, kAny, kAny, "Unknown Pentium\xAE family"},
    {V::Intel, 6, kAny, 0, "P6 A-Step"},
    {V::Intel, 6, kAny, 1, "P6"},
    {V::Intel, 6, kAny, 3, "Pentium\xAE II (0.28 \xB5m)"},
    {V::Intel, 6, kAny, 5, "Pentium\xAE II (0.25 \xB5m)"},
    {V::Intel, 6, kAny, 6, "Pentium\xAE II With On-Die L2 Cache"},
    {V::Intel, 6, kAny, 7, "Pentium\xAE III (0.25 \xB5m)"},
    {V::Intel, 6, kAny, 8, "Pentium\xAE III (0.18 \xB5m) With 256 KB On-Die L2 Cache "},
    {V::Intel, 6, kAny, 10, "Pentium\xAE III (0.18 \xB5m) With 1 Or 2 MB On-Die L2 Cache "},
    {V::Intel, 6, kAny, 11, "Pentium\xAE III (0.13 \xB5m) With 256 Or 512 KB On-Die L2 Cache "},
    {V::Intel, 6, kAny, kAny, "Unknown P6 family"},
    {V::Intel, 7, kAny, kAny, "Intel Merced (IA-64)"},
    {V::Intel, 15, 0, 0, "Pentium\xAE IV (0.18 \xB5m)"},
    {V::Intel, 15, 0, 1, "Pentium\xAE IV (0.18 \xB5m)"},
    {V::Intel, 15, 0, 2, "Pentium\xAE IV (0.13 \xB5m)"},
    {V::Intel, 15, 0, kAny, "Unknown Pentium 4 family"},
    {V::Intel, 15, 1, kAny, "Intel McKinley (IA-64)"},
    {V::Intel, 15, kAny, kAny, ""},  // later extended families: nothing names them
    {V::Intel, kAny, kAny, kAny, "Unknown Intel family"},

    {V::Geode, kAny, kAny, kAny, "Cx486SLC \\ DLC \\ Cx486S A-Step"},

    {V::Umc, 4, kAny, 1, "U5D"},
    {V::Umc, 4, kAny, 2, "U5S"},
    {V::Umc, kAny, kAny, kAny, "Unknown UMC family"},

    {V::Cyrix, 4, kAny, 4, "MediaGX GX, GXm"},
    {V::Cyrix, 4, kAny, 9, "5x86"},
    {V::Cyrix, 4, kAny, kAny, "Unknown Cx5x86 family"},
    {V::Cyrix, 5, kAny, 2, "Cx6x86"},
    {V::Cyrix, 5, kAny, 4, "MediaGX GXm"},
    {V::Cyrix, 5, kAny, kAny, "Unknown Cx6x86 family"},
    {V::Cyrix, 6, kAny, 0, "6x86MX"},
    {V::Cyrix, 6, kAny, 5, "Cyrix M2 Core"},
    {V::Cyrix, 6, kAny, 6, "WinChip C5A Core"},
    {V::Cyrix, 6, kAny, 7, "WinChip C5B\\C5C Core"},
    {V::Cyrix, 6, kAny, 8, "WinChip C5C-T Core"},
    {V::Cyrix, 6, kAny, kAny, "Unknown 6x86MX\\Cyrix III family"},
    {V::Cyrix, kAny, kAny, kAny, "Unknown Cyrix family"},

    {V::NexGen, 5, kAny, 0, "Nx586 or Nx586FPU"},
    {V::NexGen, kAny, kAny, kAny, "Unknown NexGen family"},

    {V::Centaur, 5, kAny, 4, "C6"},
    {V::Centaur, 5, kAny, 8, "C2"},
    {V::Centaur, 5, kAny, 9, "C3"},
    {V::Centaur, 6, kAny, 6, "VIA Cyrix III - Samuel"},
    {V::Centaur, kAny, kAny, kAny, "Unknown IDT\\Centaur family"},

    {V::Rise, 5, kAny, 0, "mP6 (0.25 \xB5m)"},
    {V::Rise, 5, kAny, 2, "mP6 (0.18 \xB5m)"},
    {V::Rise, kAny, kAny, kAny, "Unknown Rise family"},

    {V::Transmeta, 5, kAny, 4, "Crusoe TM3x00 and TM5x00"},
    {V::Transmeta, 5, kAny, kAny, "Unknown Crusoe family"},
    {V::Transmeta, kAny, kAny, kAny, "Unknown Transmeta family"},

    {V::Other, kAny, kAny, kAny, "Unknown family"},
};

bool Matches(int row, int value) { return row == kAny || row == value; }

// Old parts hang or answer garbage on the extended functions, so they are not asked.
bool ExtendedFunctionsAllowed(const ProcessorInfo& p) {
  // Example: an AMD part of family 5 model 6 may be asked and one of family 5 model 3 may not.
  // Intel parts are asked only from family 15 up, so every Intel P6 is named from the table.
  // Vendors without a case, Other included, are always asked.
  const int f = p.family, m = p.model;
  switch (p.vendor) {
    case V::Amd: return !(f < 5 || (f == 5 && m < 6));
    case V::Intel: return f >= 15;
    case V::Cyrix: return !(f < 5 || (f == 5 && m < 4) || (f == 6 && m < 5));
    case V::Centaur: return !(f < 5 || (f == 5 && m < 8));
    case V::Transmeta: return f >= 5;
    default: return true;
  }
}

// Both sides drop the top bit, so a top answer of 0x80000004 allows offsets 0 through 4 above the
// base. No answer to the base function means nothing extended is available.
bool ExtendedAvailable(const ProcessorInfo& p, const ProcessorProbe& probe, uint32_t function) {
  if (!ExtendedFunctionsAllowed(p)) return false;
  const std::optional<CpuidRegisters> top = probe.cpuid(kExtendedBase);
  return top && (function & 0x7FFFFFFFu) <= (top->eax & 0x7FFFFFFFu);
}

std::optional<std::string> BrandString(const ProcessorInfo& p, const ProcessorProbe& probe) {
  char text[49] = {};
  for (uint32_t i = 0; i < 3; ++i) {
    // Functions base+2 to base+4 each give 16 bytes of the name, in eax, ebx, ecx, edx order, laid
    // end to end. If any one is missing there is no brand string at all, and the table names the
    // processor.
    const uint32_t function = kExtendedBase + 2 + i;
    if (!ExtendedAvailable(p, probe, function)) return std::nullopt;
    const std::optional<CpuidRegisters> r = probe.cpuid(function);
    if (!r) return std::nullopt;
    const uint32_t words[4] = {r->eax, r->ebx, r->ecx, r->edx};
    std::memcpy(text + 16 * i, words, 16);
  }
  size_t start = 0;
  // Intel pads its brand strings in front; other makers' names keep their blanks.
  if (p.vendor == V::Intel) {
    while (start < 48 && (text[start] == ' ' || text[start] == '\0')) ++start;
  }
  return std::string(text + start, strnlen(text + start, 48 - start));
}

#ifdef KSX_X86
// Monotonic time, so changes to the wall clock during the wait neither stretch nor shrink it.
int64_t NowNanoseconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

constexpr int64_t kWaitNanoseconds = 50 * 1000000;

// Counter ticks per microsecond over a 50 ms busy wait, less what the clock reads
// themselves cost.
int32_t MeasureMhz() {
  auto ticks = [](auto&& work) {
    const uint64_t before = __rdtsc();
    work();
    return int64_t(__rdtsc() - before);
  };
  const int64_t waited = ticks([] {
    const int64_t start = NowNanoseconds();
    while (NowNanoseconds() - start < kWaitNanoseconds) {
    }
  });
  // The ticks that the clock reads themselves take, subtracted so they do not count as waited
  // time.
  const int64_t overhead = ticks([] {
    int64_t first = 0, second = 0;
    do {
      first = NowNanoseconds();
      second = NowNanoseconds();
    } while (second - first == kWaitNanoseconds);
  });
  // Dividing the ticks over 50 ms by 50 and then by 1000 gives ticks per microsecond, which is
  // MHz: 150 000 000 ticks give 3000.
  return int32_t(uint32_t(uint64_t((waited - overhead) / 50 / 1000)));
}

// Cycles ten million bit scans take, by family; later families are taken as the last known.
double BitScanLoopCycles(int32_t family) {
  if (family == 3) return 1.15e9;
  if (family == 4) return 4.7e8;
  return 4.3e8;
}

int32_t EstimateMhz(int32_t family) {
  const int64_t start = NowNanoseconds();
  // Ten million scans of a value whose only set bit is 31; because the asm is volatile, the
  // compiler does not remove the loop body.
  for (int i = 0; i < 10000000; ++i) {
    uint32_t bit = 0;
    asm volatile("bsf %1, %0" : "=r"(bit) : "r"(0x80000000u));
  }
  // Example: family 6 takes 4.3e8 cycles; done in 0.5 s that is 8.6e8 Hz, and times 2^-20 it is
  // about 820.
  const double seconds = double(NowNanoseconds() - start) * 1e-9;
  // A clock that shows no time passed gives 0 instead of a division by zero.
  if (seconds <= 0) return 0;
  // The unit is 2^20 Hz, as the speed was always reported without a counter.
  return int32_t(BitScanLoopCycles(family) / seconds * 9.5367431640625e-7);
}

std::optional<CpuidRegisters> MachineCpuid(uint32_t function) {
  // __get_cpuid_max gives 0 when the processor has no CPUID instruction; then nothing is asked.
  if (__get_cpuid_max(0, nullptr) == 0) return std::nullopt;
  CpuidRegisters r;
  __cpuid(function, r.eax, r.ebx, r.ecx, r.edx);
  return r;
}
#endif

}  // namespace

// Any text not in the table, blank or cut-short ones included, gives Other.
ProcessorVendor VendorOf(std::string_view vendorText) {
  for (const VendorRow& row : kVendors) {
    if (row.text == vendorText) return row.vendor;
  }
  return V::Other;
}

// Rows are tried in order, so a family's specific models must come before its kAny row. For
// example, Intel family 15, extended family 0, model 1 stops at the second Pentium IV row.
// Extended family 3 reaches the row with an empty name and returns empty.
std::string ProcessorNameFromTable(const ProcessorInfo& p) {
  for (const NameRow& row : kNames) {
    if (row.vendor == p.vendor && Matches(row.family, p.family) && Matches(row.extendedFamily, p.extendedFamily) &&
        Matches(row.model, p.model))
      return row.name;
  }
  return {};
}

ProcessorInfo IdentifyProcessor(const ProcessorProbe& probe) {
  ProcessorInfo p;
  const std::optional<CpuidRegisters> zero = probe.cpuid(0);
  if (!zero) return p;  // no CPUID: speed -1, no name

  // CPUID 0 gives the vendor bytes in ebx, edx, ecx order; copied in that order they read as texts
  // such as GenuineIntel.
  const uint32_t vendorWords[3] = {zero->ebx, zero->edx, zero->ecx};
  char vendor[12];
  std::memcpy(vendor, vendorWords, sizeof vendor);
  p.vendorText.assign(vendor, sizeof vendor);
  p.vendor = VendorOf(p.vendorText);

  // When function 1 gives no answer, every field is 0 and there is no counter, so the speed is
  // estimated for family 0.
  const CpuidRegisters one = probe.cpuid(1).value_or(CpuidRegisters{});
  // Example: eax 0x00000683 gives type 0, family 6, model 8, stepping 3 and extended fields 0.
  // With no brand string, an AMD part of this kind is named Athlon XP (Thoroughbred core). Bit 4
  // of edx flags the time-stamp counter.
  p.processorType = int32_t(one.eax >> 12 & 0xF);
  p.family = int32_t(one.eax >> 8 & 0xF);
  p.model = int32_t(one.eax >> 4 & 0xF);
  p.stepping = int32_t(one.eax & 0xF);
  p.extendedFamily = int32_t(one.eax >> 20 & 0xFF);
  p.extendedModel = int32_t(one.eax >> 16 & 0xF);
  p.hasTimeStampCounter = (one.edx >> 4 & 1) != 0;

  // Only one of the two speeds is filled; speed() prefers measuredSpeed and otherwise falls back
  // to estimatedSpeed.
  if (p.hasTimeStampCounter)
    p.measuredSpeed = probe.measureWithTimeStampCounter();
  else
    p.estimatedSpeed = probe.estimateWithoutCounter(p.family);

  p.name = BrandString(p, probe).value_or(ProcessorNameFromTable(p));
  return p;
}

ProcessorProbe MachineProbe() {
#ifdef KSX_X86
  return {MachineCpuid, MeasureMhz, EstimateMhz};
#else
  // Without CPUID the answers are the "cannot tell" ones.
  return {[](uint32_t) { return std::optional<CpuidRegisters>(); }, [] { return -1; }, [](int32_t) { return -1; }};
#endif
}

const ProcessorInfo& ThisProcessor() {
  // A function-local static is initialised once, on the first call, even when several threads call
  // together, so the 50 ms wait happens only then.
  static const ProcessorInfo info = IdentifyProcessor(MachineProbe());
  return info;
}

}  // namespace ksx
