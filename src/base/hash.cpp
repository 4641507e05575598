/*
 * Hashes byte spans into a 64-bit value and renders that value as text for dumps.
 */
#include "base/hash.h"

#include <cstdio>

namespace ksx {

uint64_t Fnv1a64(std::span<const uint8_t> bytes, uint64_t hash) {
  uint64_t h = hash;
  for (uint8_t b : bytes) {
    h ^= b;
    h *= 0x100000001b3ull;
  }
  return h;
}

std::string HashHex(std::span<const uint8_t> bytes) { return HashHex(Fnv1a64(bytes)); }

std::string HashHex(uint64_t hash) {
  char buf[17];
  // %016llx pads with zeros, so every hash prints exactly 16 digits.
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(hash));
  return buf;
}

}  // namespace ksx
