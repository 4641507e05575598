#pragma once
// Numbers from outside (documents, scripts) reach integers through these.
#include <cmath>
#include <cstdint>
#include <limits>

namespace ksx {

// Saturating conversion: NaN becomes 0, out-of-range values the nearest bound.
template <typename Int>
Int SaturateTo(double v) {
  if (std::isnan(v)) return 0;
  if (v <= double(std::numeric_limits<Int>::min())) return std::numeric_limits<Int>::min();
  if (v >= double(std::numeric_limits<Int>::max())) return std::numeric_limits<Int>::max();
  return Int(v);
}

template <typename Int>
Int SaturateTo(int64_t v) {
  if (v < int64_t(std::numeric_limits<Int>::min())) return std::numeric_limits<Int>::min();
  if (v > int64_t(std::numeric_limits<Int>::max())) return std::numeric_limits<Int>::max();
  return Int(v);
}

}  // namespace ksx
