#pragma once
// The random numbers scripts see: the classic 15-bit linear congruential generator,
// seeded explicitly so that a run with the same seed draws the same numbers.
#include <cstdint>

namespace ksx {

class ScriptRandom {
 public:
  static constexpr int32_t kMax = 32767;

  explicit ScriptRandom(uint32_t seed = 1) : state_(seed) {}
  void seed(uint32_t seed) { state_ = seed; }
  // 0..kMax
  int32_t next() {
    state_ = state_ * 214013u + 2531011u;
    return int32_t((state_ >> 16) & 0x7fffu);
  }

 private:
  uint32_t state_;
};

}  // namespace ksx
