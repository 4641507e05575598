#pragma once
// BMP pictures (Windows bitmap files) decoded into 24-bit pixel buffers.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "base/pixels.h"

namespace ksx {

// Reads 1, 4, 8, 16, 24 and 32-bit files, uncompressed or run-length encoded (8-bit
// RLE8, 4-bit RLE4), stored bottom-up or top-down. The colour table is taken to
// follow the 40-byte info header directly. Run-length rows may reach into their
// padding (as some encoders write them) but no further. Bit-field and other compressions,
// truncated or malformed files, and pictures over the pixel-block ceiling give none.
std::optional<PixelBuffer> LoadBmpFile(const std::filesystem::path& path);
std::optional<PixelBuffer> LoadBmpMemory(std::span<const uint8_t> file);

}  // namespace ksx
