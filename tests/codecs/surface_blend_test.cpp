#include "codecs/surface_blend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace ksx {
namespace {

// The mix as plain doubles give it, one pixel: the bytes every shortcut must match.
uint32_t DoublesMix(uint32_t d, const uint8_t* s, double a, std::optional<uint32_t> key) {
  const uint32_t picture = uint32_t(s[0]) << 16 | uint32_t(s[1]) << 8 | s[2];
  if (key && picture == *key) return d | 0xFF000000u;
  uint32_t out = 0xFF000000u;
  for (int c = 0; c < 3; ++c) {
    const int shift = 16 - 8 * c;
    out |= uint32_t(uint8_t((d >> shift & 0xFF) * (1.0 - a) + s[c] * a)) << shift;
  }
  return out;
}

double Limited(double opacity) { return std::isnan(opacity) ? 0.0 : std::clamp(opacity, 0.0, 1.0); }

// Every pair of surface and picture bytes in each channel (the channels take the pair
// in different orders), some surface pixels with a spare byte of 0, and the row starting
// three pixels in so that the wide loops and their tails both run.
struct Rows {
  static constexpr size_t kCount = 65536 + 3;
  std::vector<uint32_t> surface = std::vector<uint32_t>(kCount);
  std::vector<uint8_t> picture = std::vector<uint8_t>(kCount * 3);
  std::vector<uint8_t> coverage = std::vector<uint8_t>(kCount * 3);
  Rows() {
    for (size_t i = 0; i < kCount; ++i) {
      const uint32_t d = i >> 8 & 0xFF, s = i & 0xFF;
      surface[i] = (i % 5 ? 0xFF000000u : 0u) | d << 16 | (d ^ 0x55) << 8 | (255 - d);
      picture[i * 3] = uint8_t(s), picture[i * 3 + 1] = uint8_t(s ^ 0x55), picture[i * 3 + 2] = uint8_t(255 - s);
    }
  }
};

TEST(SurfaceBlend, GivesTheDoublesBytesForEveryPairAndWeight) {
  Rows rows;
  constexpr size_t kSkip = 3;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    bool byCoverage;
    double opacity;
    int coverage;  // −1: a different coverage byte for every pixel
    std::optional<uint32_t> key;
  } cases[] = {
      {false, 0.5, 0, std::nullopt},     {false, 0.25, 0, 0x12AA34},   {false, 1 / 256.0, 0, std::nullopt},
      {false, 255 / 256.0, 0, 0x00FFAA}, {false, 0.3, 0, std::nullopt}, {false, 0.0, 0, 0x000000},
      {false, 1.0, 0, 0x808080},         {false, 2.0, 0, std::nullopt}, {false, nan, 0, std::nullopt},
      // Opacity 1 through a mask: coverages sharing factors with 255 make more quotients whole.
      {true, 1.0, 1, std::nullopt}, {true, 1.0, 3, std::nullopt},  {true, 1.0, 17, 0x10EF20},
      {true, 1.0, 51, std::nullopt}, {true, 1.0, 85, std::nullopt}, {true, 1.0, 128, std::nullopt},
      {true, 1.0, 170, 0x7F2A80},    {true, 1.0, 254, std::nullopt}, {true, 1.0, 0, 0x000000},
      {true, 1.0, 255, 0x0055FF},    {true, 1.0, -1, std::nullopt},  {true, 1.0, -1, 0x203040},
      {true, 0.6, -1, std::nullopt}, {true, 0.5, 128, 0xFF0000},    {true, nan, 200, std::nullopt},
  };
  for (const Case& c : cases) {
    for (size_t i = 0; i < Rows::kCount; ++i) rows.coverage[i * 3] = uint8_t(c.coverage >= 0 ? c.coverage : i * 37 >> 3);
    SurfaceBlend blend = c.byCoverage ? SurfaceBlend::Coverage(c.opacity) : SurfaceBlend::Uniform(c.opacity);
    if (c.key) blend.setKey(*c.key);
    std::vector<uint32_t> out = rows.surface;
    const size_t n = Rows::kCount - kSkip;
    if (c.byCoverage) {
      blend.blendRow(out.data() + kSkip, rows.picture.data() + kSkip * 3, n, rows.coverage.data() + kSkip * 3);
    } else {
      blend.blendRow(out.data() + kSkip, rows.picture.data() + kSkip * 3, n);
    }
    int wrong = 0;
    for (size_t i = 0; i < Rows::kCount && wrong < 3; ++i) {
      const double a = c.byCoverage ? std::min(1.0, Limited(c.opacity) * rows.coverage[i * 3] / 255.0)
                                    : Limited(c.opacity);
      const uint32_t want = i < kSkip ? rows.surface[i] : DoublesMix(rows.surface[i], &rows.picture[i * 3], a, c.key);
      if (out[i] != want) {
        ++wrong;
        ADD_FAILURE() << (c.byCoverage ? "coverage " : "uniform ") << c.opacity << " c " << int(rows.coverage[i * 3])
                      << " pixel " << i << ": " << std::hex << out[i] << " wanted " << want;
      }
    }
  }
}

}  // namespace
}  // namespace ksx
