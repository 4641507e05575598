#pragma once
// Cursor files (.CUR): a directory of pictures, each a device-independent bitmap of
// 1, 4, 8, 24 or 32 bits with its transparency mask, and the hot spot of each.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "input/cursor_image.h"

namespace ksx {

// The largest cursor side the directory can announce.
inline constexpr int32_t kMaxCursorSide = 256;

// The picture nearest the 32 × 32 pixels of a standard cursor among those that decode
// (PNG pictures are passed over); none for a malformed file. Pixels the mask turns
// into screen inversions show black.
std::optional<CursorImage> DecodeCursorFile(std::span<const uint8_t> bytes);

// The file read and decoded; none when it cannot be read or is far too large.
std::optional<CursorImage> LoadCursorFile(const std::filesystem::path& path);

}  // namespace ksx
