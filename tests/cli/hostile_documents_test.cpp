// Seeded damage to the showcase (cut short, bits flipped, sizes and counts made huge,
// bytes spliced in) through the real ksxplayer and ksdtool: every run ends by itself,
// with a status of its contract, within a time and a memory bound. A failing mutant is
// left in the test's folder, named by its seed, to be run again by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bounded_run.h"
#include "player_run.h"

namespace ksx::test {
namespace {

namespace fs = std::filesystem;

const fs::path kTool = fs::path(KSX_BINARY_DIR) / "ksdtool";

enum class Damage { Truncate, FlipBits, HugeField, Splice };

std::vector<uint8_t> Mutated(const std::vector<uint8_t>& original, Damage damage, uint32_t seed) {
  std::mt19937 random(seed);
  auto below = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
  std::vector<uint8_t> bytes = original;
  switch (damage) {
    case Damage::Truncate:
      bytes.resize(below(bytes.size()));
      break;
    case Damage::FlipBits:
      for (size_t n = 1 + below(8); n > 0; --n) bytes[below(bytes.size())] ^= uint8_t(1u << below(8));
      break;
    case Damage::HugeField: {
      // Sizes, counts and coordinates are 32-bit fields: one becomes a value no real
      // document holds.
      static constexpr uint32_t kHuge[] = {0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu,
                                           100000u,     46341u,      75000001u,   4000000000u};
      for (size_t n = 1 + below(3); n > 0; --n) {
        const uint32_t value = kHuge[below(std::size(kHuge))];
        std::memcpy(bytes.data() + below(bytes.size() - 4), &value, 4);
      }
      break;
    }
    case Damage::Splice: {
      // A stretch of the document repeated elsewhere, or zeroed.
      const size_t from = below(bytes.size()), length = 1 + below(std::min<size_t>(512, bytes.size() - from));
      const std::vector<uint8_t> piece(bytes.begin() + ptrdiff_t(from), bytes.begin() + ptrdiff_t(from + length));
      if (below(2)) {
        bytes.insert(bytes.begin() + ptrdiff_t(below(bytes.size())), piece.begin(), piece.end());
      } else {
        std::fill(bytes.begin() + ptrdiff_t(from), bytes.begin() + ptrdiff_t(from + length), 0);
      }
      break;
    }
  }
  return bytes;
}

std::string Events() {
  std::string events;
  for (int i = 0; i < 12; ++i)
    events += std::to_string(40 + 20 * i) + " click " + std::to_string(30 + 53 * i % 600) + " " +
              std::to_string(25 + 71 * i % 450) + "\n";
  return events + "290 key TAB\n295 key ENTER\n";
}

class HostileDocuments : public ::testing::TestWithParam<Damage> {};

TEST_P(HostileDocuments, EveryRunEndsCleanlyWithinItsBounds) {
  const fs::path dir = ScratchFolder("hostile");
  const auto showcase = ReadBinaryFile(fs::path(KSX_BINARY_DIR) / "showcase.ksd");
  ASSERT_TRUE(showcase);
  const std::string events = Events();
  ASSERT_TRUE(WriteBinaryFile(dir / "events.txt", std::span(reinterpret_cast<const uint8_t*>(events.data()), events.size())));
  // Fewer under the sanitizers, which run each program several times slower.
  const uint32_t count = kSanitized ? 40 : 150;
  const uint64_t addressLimit = 1ull << 30;
  const uint64_t peakLimitKb = (kSanitized ? 1200ull : 600ull) << 10;
  for (uint32_t n = 0; n < count; ++n) {
    const uint32_t seed = uint32_t(GetParam()) * 1000 + n;
    const fs::path doc = dir / ("mutant-" + std::to_string(seed) + ".ksd");
    ASSERT_TRUE(WriteBinaryFile(doc, Mutated(*showcase, GetParam(), seed)));
    const BoundedRun player = RunBounded(kPlayer,
                                         {"--headless", "--run-for", "300", "--max-seconds", "5", "--events",
                                          "events.txt", "--trace", "t.jsonl", "--vars", "v.json", doc.string()},
                                         dir, 20, addressLimit);
    const BoundedRun dump = RunBounded(kTool, {"dump", doc.string(), "-o", "dump.json"}, dir, 20, addressLimit);
    SCOPED_TRACE(doc.string());
    EXPECT_TRUE(player.endedCleanly()) << "signal " << player.signal << "\n" << player.err;
    EXPECT_TRUE(player.status == 0 || player.status == 1 || player.status == 3) << player.status << player.err;
    EXPECT_LT(player.peakKb, peakLimitKb);
    EXPECT_TRUE(dump.endedCleanly()) << "signal " << dump.signal << "\n" << dump.err;
    EXPECT_TRUE(dump.status == 0 || dump.status == 1) << dump.status << dump.err;
    EXPECT_LT(dump.peakKb, peakLimitKb);
    if (!HasFailure()) fs::remove(doc);
  }
}

std::string DamageName(const ::testing::TestParamInfo<Damage>& info) {
  static const char* const kNames[] = {"Truncate", "FlipBits", "HugeField", "Splice"};
  return kNames[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Damages, HostileDocuments,
                         ::testing::Values(Damage::Truncate, Damage::FlipBits, Damage::HugeField, Damage::Splice),
                         DamageName);

}  // namespace
}  // namespace ksx::test
