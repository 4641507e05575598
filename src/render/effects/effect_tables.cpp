/*
 * Fills the 256-entry wave tables shared by the effect kinds, where entry i is a function of the
 * angle 2πi/256, and draws random phases.
 */
#include <cmath>
#include <numbers>

#include "render/effects/effect_kind.h"

namespace ksx {
namespace {

template <typename Entry>
std::array<int32_t, 256> Table(Entry entry) {
  std::array<int32_t, 256> t{};
  for (int i = 0; i < 256; ++i) t[size_t(i)] = entry(2 * std::numbers::pi * i / 256);
  return t;
}

}  // namespace

std::array<int32_t, 256> PlasmaWave() {
  // The int32_t conversion truncates toward zero: i = 128 gives 64 − 63 = 1.
  return Table([](double a) { return 64 + int32_t(63 * std::cos(a)); });
}
std::array<int32_t, 256> ByteCosine() {
  return Table([](double a) { return int32_t(127 * std::cos(a) + 128); });
}
std::array<int32_t, 256> ByteSine() {
  return Table([](double a) { return int32_t(127 * std::sin(a) + 128); });
}

int32_t RandomPhase(const EffectState& state) { return int32_t(state.rand01() * 256) & 255; }

}  // namespace ksx
