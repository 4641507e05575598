#pragma once
// zlib streams of document blocks. Packed blocks always announce their plain size,
// so they are inflated whole with libdeflate; zlib serves the one place where a
// failed inflate must keep what it produced so far.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace ksx {

// Inflates a zlib stream into exactly `out.size()` bytes. False when the stream is
// broken or yields fewer or more bytes; `out` then holds zeroes.
bool InflateZlibExact(std::span<const uint8_t> packed, std::span<uint8_t> out);

struct PartialInflate {
  size_t produced = 0;    // bytes written to the front of `out`
  bool complete = false;  // the stream ended cleanly and filled `out` exactly
};
// Inflates as much of a zlib stream as it can into `out`; the bytes produced before
// an error stay, the rest of `out` is left as it was.
PartialInflate InflateZlibPartial(std::span<const uint8_t> packed, std::span<uint8_t> out);

// Inflates a zlib stream piece by piece into `sink`, which may refuse a piece (false)
// to give up; nothing larger than one piece is ever held. True when the stream ended
// cleanly after exactly `plainSize` bytes.
bool InflateZlibInto(std::span<const uint8_t> packed, uint64_t plainSize,
                     const std::function<bool(std::span<const uint8_t>)>& sink);

// Whether `packedSize` bytes of deflate data can hold `plainSize` bytes at all
// (deflate never packs more than 1032 to 1), so a size that cannot be true is
// refused before anything is allocated for it.
bool PlausiblePlainSize(uint64_t packedSize, uint64_t plainSize);

// A zlib stream of `plain` at a fixed level, so equal input gives equal output.
// Empty when packing fails.
std::vector<uint8_t> DeflateZlib(std::span<const uint8_t> plain);

}  // namespace ksx
