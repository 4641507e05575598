#pragma once
// Whole-file reading (regular files only, up to the document bound) and writing for
// the document tools, and the 24-bit BMP form in which a dump hands pictures to
// people and back to the builder.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "base/pixels.h"

namespace ksx {

std::optional<std::vector<uint8_t>> ReadBinaryFile(const std::filesystem::path& path);
bool WriteBinaryFile(const std::filesystem::path& path, std::span<const uint8_t> bytes);

// A 24-bit bottom-up BMP file of the pixels; empty for an empty picture.
std::vector<uint8_t> PixelsToBmpFile(const PixelBuffer& pixels);

}  // namespace ksx
