#pragma once
// JPEG pictures, decoded with libjpeg into 24-bit pixel buffers.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "base/pixels.h"

namespace ksx {

// Grey pictures come out as g, g, g; pictures with four components (CMYK, YCCK) come
// out black at their full size. Data that ends early is not an error: the decoder
// finishes as if the end-of-image marker had been reached, leaving the rest as the
// decoder fills it. Decoder errors, and pictures larger than the pixel-block ceiling,
// give none.
std::optional<PixelBuffer> LoadJpegFile(const std::filesystem::path& path);
std::optional<PixelBuffer> LoadJpegMemory(std::span<const uint8_t> data);

}  // namespace ksx
