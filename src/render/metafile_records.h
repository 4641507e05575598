#pragma once
// Enhanced-metafile records: one record as the player sees it and the routine that
// plays it on a metafile device.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>

namespace ksx {

class MetafileDevice;

// One record whose size has been checked against the data: at least 8 bytes (type and
// size), a multiple of 4, all of it present.
struct EmfRecord {
  uint32_t type = 0;
  std::span<const uint8_t> bytes;

  // Whether `count` bytes from `offset` lie inside the record, in 64-bit arithmetic.
  bool holds(uint64_t offset, uint64_t count) const {
    return offset <= bytes.size() && count <= bytes.size() - offset;
  }
  // The record read as the fixed part of a structure; bytes past its end read as 0.
  template <typename T>
  T as() const {
    T value{};
    std::memcpy(&value, bytes.data(), std::min(sizeof value, bytes.size()));
    return value;
  }
};

// Plays one record. Records of other types, or whose contents do not fit in them, are
// left out.
void PlayRecord(MetafileDevice& device, const EmfRecord& record);

}  // namespace ksx
