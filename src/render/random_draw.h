#pragma once
// The random numbers transitions and effects draw, from a source the player seeds (so a
// run with the same seed shows the same frames).
#include <cstdint>
#include <functional>

namespace ksx {

// One number from 0 to 32767, as the C library's rand() gives them.
using RandomDraw = std::function<int32_t()>;

// rand() / 32767: 0.0 … 1.0, both included.
inline double Rand01(const RandomDraw& draw) { return double(draw()) / 32767.0; }

}  // namespace ksx
