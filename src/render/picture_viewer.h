#pragma once
// The picture viewer of ViewImage: which pictures it reads, how large its window is and
// what its client area shows. The window itself belongs to the platform's display.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "base/geometry.h"
#include "base/pixels.h"

namespace ksx {

// Names ending in ".BMP" are read as bitmaps and ".JPG" as JPEG (any case); any other
// name, or a file that does not decode, gives the message the user sees.
std::variant<PixelBuffer, std::string> LoadViewerPicture(const std::filesystem::path& resolved,
                                                         const std::string& name);

// The client area: the picture's size, but no larger than the screen; rows top to
// bottom. The picture is resampled (also at its own size) to the largest size of its
// proportions the screen takes and drawn at the top-left; none for an empty picture.
std::optional<Surface32> ViewerClientArea(const PixelBuffer& picture, int32_t screenWidth, int32_t screenHeight);

}  // namespace ksx
