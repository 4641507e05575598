#pragma once
// Device-independent bitmaps held in memory: a 40-byte info header followed by the
// pixel rows, as video frames and clipboard-style hand-offs carry them.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/pixels.h"

namespace ksx {

inline constexpr size_t kDibHeaderBytes = 40;

// `dib` is the 40-byte header with the rows directly after it (no colour table in
// between); rows are bottom-up for a positive height, top-down for a negative one,
// each ((width × bits + 31) / 32) × 4 bytes. 1, 4 and 8-bit pixels index
// `colourTable` (blue, green, red, reserved per entry; past the table is black).
// Compressed bitmaps, other depths, missing bytes and oversized pictures give none.
std::optional<PixelBuffer> DibToPixels(std::span<const uint8_t> dib,
                                       std::span<const uint8_t> colourTable = {});

// A 24-bit bottom-up bitmap: the 40-byte header (positive height, 1 plane, no
// compression, image size = stride × height) and the padded blue, green, red rows.
// Empty when the picture is empty.
std::vector<uint8_t> PixelsToDib(const PixelBuffer& pixels);

}  // namespace ksx
