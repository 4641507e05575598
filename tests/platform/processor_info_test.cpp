/*
 * Checks processor identification against a fake CPUID that answers from fields describing a
 * processor and counts each function asked. The probe also carries a measuring and an estimating
 * speed function whose results are distinct, so the speed shows which path IdentifyProcessor took.
 * The tests cover when the brand string is read versus the name table, that old processors are
 * never asked for extended functions, the order measured, estimated, unknown for speed, exact
 * vendor comparison, and on x86 that the real processor is identified and measured once.
 */
#include "platform/processor_info.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace ksx {
namespace {

// A processor made of the registers CPUID would give; speeds say which way was taken.
struct FakeProcessor {
  std::string vendor = "GenuineIntel";
  int family = 6, model = 10, extendedFamily = 0;
  bool counter = true;
  uint32_t extendedMax = 0x80000008;
  std::string brand;  // empty: the extended functions are not there
  // Counts calls per CPUID function, so a test can prove a function was never asked.
  std::map<uint32_t, int> asked;

  static uint32_t Word(const char* text) {
    uint32_t w;
    std::memcpy(&w, text, 4);
    return w;
  }

  ProcessorProbe probe() {
    return {[this](uint32_t function) -> std::optional<CpuidRegisters> {
              ++asked[function];
              // The 12-character vendor text is returned in the order EBX, EDX, ECX, which is why
              // its bytes 8 to 11 go before 4 to 7.
              if (function == 0) return CpuidRegisters{1, Word(&vendor[0]), Word(&vendor[8]), Word(&vendor[4])};
              if (function == 1)
                return CpuidRegisters{uint32_t(extendedFamily << 20 | family << 8 | model << 4 | 3), 0, 0,
                                      counter ? 0x10u : 0u};
              // With no brand the highest extended function is reported as 0x80000000 itself,
              // meaning none of the brand functions exist.
              if (function == 0x80000000) return CpuidRegisters{brand.empty() ? 0x80000000 : extendedMax, 0, 0, 0};
              if (function >= 0x80000002 && function <= 0x80000004) {
                char block[48] = {};
                std::memcpy(block, brand.data(), std::min<size_t>(brand.size(), 48));
                CpuidRegisters r;
                // Each of 0x80000002 to 0x80000004 returns the next 16 bytes of the zero-padded
                // 48-byte brand.
                std::memcpy(&r, block + 16 * (function - 0x80000002), 16);
                return r;
              }
              return CpuidRegisters{};
            },
            [] { return 2400; }, [](int32_t family) { return 100 + family; }};
  }
};

FakeProcessor Cpu(std::string vendor, int family, int model, std::string brand = "", int extendedFamily = 0) {
  FakeProcessor cpu;
  cpu.vendor = std::move(vendor);
  cpu.family = family;
  cpu.model = model;
  cpu.brand = std::move(brand);
  cpu.extendedFamily = extendedFamily;
  return cpu;
}

TEST(ProcessorInfo, NamesComeFromTheBrandStringOrTheTable) {
  struct Case {
    const char* what;
    FakeProcessor cpu;
    std::string name;
  };
  const std::string intel = "GenuineIntel", amdText = "AuthenticAMD";
  const std::string padded = "       Intel(R) Pentium(R) 4 CPU 2.40GHz";
  const std::string amd = "  AMD Athlon(tm) 64 Processor";
  const Case cases[] = {
      // Intel brand strings are read from family 15 on only: a later Intel reports 6.
      {"intel 6/10", Cpu(intel, 6, 10, "Modern Core"), "Pentium\xAE III (0.18 \xB5m) With 1 Or 2 MB On-Die L2 Cache "},
      {"intel 6/12", Cpu(intel, 6, 12, "Modern Core"), "Unknown P6 family"},
      {"intel 15 padded", Cpu(intel, 15, 0, padded), "Intel(R) Pentium(R) 4 CPU 2.40GHz"},
      {"intel 15 no brand", Cpu(intel, 15, 2), "Pentium\xAE IV (0.13 \xB5m)"},
      {"intel 15 ext 1", Cpu(intel, 15, 0, "", 1), "Intel McKinley (IA-64)"},
      {"intel 15 ext 2", Cpu(intel, 15, 0, "", 2), ""},
      {"intel 9", Cpu(intel, 9, 0), "Unknown Intel family"},
      {"amd keeps blanks", Cpu(amdText, 15, 0, amd), amd},
      {"amd 5/5 too old to ask", Cpu(amdText, 5, 5, amd), "Unknown 80586 family"},
      {"amd 6/8", Cpu(amdText, 6, 8), "Athlon\x99 XP (Thoroughbred core)"},
      {"geode", Cpu("Geode By NSC", 9, 9), "Cx486SLC \\ DLC \\ Cx486S A-Step"},
      {"umc", Cpu("UMC UMC UMC ", 4, 2), "U5S"},
      {"cyrix 6/4", Cpu("CyrixInstead", 6, 4, amd), "Unknown 6x86MX\\Cyrix III family"},
      {"centaur", Cpu("CentaurHauls", 6, 6), "VIA Cyrix III - Samuel"},
      {"transmeta", Cpu("TransmetaCPU", 6, 0), "Unknown Transmeta family"},
      {"other", Cpu("SomeoneElse!", 6, 0), "Unknown family"},
      {"other with brand", Cpu("SomeoneElse!", 6, 0, "Their Chip"), "Their Chip"},
  };
  // Case is copied because probe() is not const: it hands out a function that records into asked.
  for (Case c : cases) EXPECT_EQ(IdentifyProcessor(c.cpu.probe()).name, c.name) << c.what;
}

TEST(ProcessorInfo, OldProcessorsAreNeverAskedForExtendedFunctions) {
  FakeProcessor cpu = Cpu("GenuineIntel", 6, 10, "Modern Core");
  IdentifyProcessor(cpu.probe());
  EXPECT_EQ(cpu.asked.count(0x80000000), 0u);
  EXPECT_EQ(cpu.asked.count(0x80000002), 0u);

  FakeProcessor shortList = Cpu("AuthenticAMD", 15, 0, "Cut Off");
  shortList.extendedMax = 0x80000003;
  // Brand text needs functions up to 0x80000004; with 0x80000003 as the highest, the name comes
  // from the table.
  EXPECT_EQ(IdentifyProcessor(shortList.probe()).name, "Unknown AMD family") << "0x80000004 is not there";
}

TEST(ProcessorInfo, SpeedIsMeasuredWithTheCounterElseEstimatedElseUnknown) {
  const ProcessorInfo measured = IdentifyProcessor(FakeProcessor{}.probe());
  EXPECT_EQ(measured.speed(), 2400);
  FakeProcessor old = Cpu("GenuineIntel", 5, 4);
  old.counter = false;
  const ProcessorInfo estimated = IdentifyProcessor(old.probe());
  // Without a counter the speed comes from the family estimate: 100 + 5.
  EXPECT_EQ(estimated.speed(), 105);
  EXPECT_EQ(estimated.name, "P55C");

  const ProcessorProbe none{[](uint32_t) { return std::optional<CpuidRegisters>(); }, [] { return 1; },
                            [](int32_t) { return 1; }};
  const ProcessorInfo unknown = IdentifyProcessor(none);
  // When CPUID gives nothing, speed is -1 and the name is empty.
  EXPECT_EQ(unknown.speed(), -1);
  EXPECT_EQ(unknown.name, "");
}

TEST(ProcessorInfo, VendorTextsAreComparedExactly) {
  EXPECT_EQ(VendorOf("AMD ISBETTER"), ProcessorVendor::Amd);
  EXPECT_EQ(VendorOf("GenuineTMx86"), ProcessorVendor::Transmeta);
  EXPECT_EQ(VendorOf("UMC UMC UMC "), ProcessorVendor::Umc);
  // The vendor text must match all 12 characters exactly, so the missing trailing space and the
  // lower case both give Other.
  EXPECT_EQ(VendorOf("UMC UMC UMC"), ProcessorVendor::Other);
  EXPECT_EQ(VendorOf("genuineintel"), ProcessorVendor::Other);
}

#if defined(__x86_64__) || defined(__i386__)
// This machine: a time-stamp counter ticks at some hundreds of MHz at least.
TEST(ProcessorInfo, ThisMachineIsMeasured) {
  const ProcessorInfo& p = ThisProcessor();
  EXPECT_EQ(p.vendorText.size(), 12u);
  ASSERT_TRUE(p.hasTimeStampCounter);
  EXPECT_GT(p.speed(), 200);
  EXPECT_LT(p.speed(), 20000);
  // A second call returns the same object, so the processor is identified and measured only once.
  EXPECT_EQ(&ThisProcessor(), &p) << "asked once";
}
#endif

}  // namespace
}  // namespace ksx
