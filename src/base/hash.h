#pragma once
// A short, stable content hash for showing pictures and blocks in dumps.
#include <cstdint>
#include <span>
#include <string>

namespace ksx {

uint64_t Fnv1a64(std::span<const uint8_t> bytes);
std::string HashHex(std::span<const uint8_t> bytes);  // 16 hexadecimal digits

}  // namespace ksx
