#pragma once
// Uncompressed bitmap rows (as stored in BMP files and device-independent bitmaps)
// turned into red, green, blue pixels.
#include <cstdint>
#include <span>

namespace ksx {

// Whether rows of this many bits per pixel can be converted: 1, 4, 8, 16, 24, 32.
bool IsBitmapRowDepth(int bitsPerPixel);

// Bytes per stored row, padded to a multiple of four: ((width × bits + 31) / 32) × 4.
// Exact in 64 bits for any 32-bit width.
int64_t BitmapRowStride(int64_t width, int bitsPerPixel);

// Converts one row of `width` pixels. `src` holds at least the row's unpadded bytes;
// `colourTable` is entries of blue, green, red, reserved, indexed by 1, 4 and 8-bit
// pixels; an index past the table gives black. 16-bit pixels are 5-5-5 with each
// 5-bit value v widened to v × 8 + 7.
void ConvertBitmapRow(const uint8_t* src, int bitsPerPixel, int32_t width,
                      std::span<const uint8_t> colourTable, uint8_t* rgb);

// Writes colour-table entry `index` as red, green, blue (black past the table).
void PutTableColour(std::span<const uint8_t> colourTable, unsigned index, uint8_t* rgb);

}  // namespace ksx
