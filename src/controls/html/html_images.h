#pragma once
// Pictures inside web pages: JPEG, GIF (first frame), BMP and PNG, known by their first
// bytes, never larger than the pixel-block ceiling.
#include <optional>
#include <string_view>

#include "base/pixels.h"

namespace ksx::controls {

std::optional<PixelBuffer> DecodeWebPicture(std::string_view bytes);

}  // namespace ksx::controls
