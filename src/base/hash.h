#pragma once
// A short, stable content hash for showing pictures and blocks in dumps.
#include <cstdint>
#include <span>
#include <string>

namespace ksx {

inline constexpr uint64_t kFnv1a64Start = 0xcbf29ce484222325ull;
// `hash` continued over `bytes`, so data read in pieces hashes as a whole.
uint64_t Fnv1a64(std::span<const uint8_t> bytes, uint64_t hash = kFnv1a64Start);
std::string HashHex(std::span<const uint8_t> bytes);  // 16 hexadecimal digits
std::string HashHex(uint64_t hash);

}  // namespace ksx
