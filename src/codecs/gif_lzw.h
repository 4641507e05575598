#pragma once
// The variable-length LZW code stream of GIF image data.
#include <cstdint>
#include <span>

namespace ksx {

// Decodes `data` (the image's sub-blocks joined) with the given minimum code size (2 … 8)
// into `out`, stopping at the end code, at the end of the data, at a code that cannot
// occur, or when `out` is full. Pixels the stream does not reach keep their value.
// Returns the number of pixels written.
size_t DecodeGifLzw(std::span<const uint8_t> data, int minCodeSize, std::span<uint8_t> out);

}  // namespace ksx
