#pragma once
// What the backdrop window behind the player shows: its colour, and its picture once
// at the top-left, tiled or stretched over the whole window.
#include <cstdint>
#include <optional>

#include "base/pixels.h"
#include "document/document.h"

namespace ksx {

// The window of width × height (rows top to bottom) from the document's backdrop
// settings; none for a size below 1 × 1 or too large.
std::optional<Surface32> PaintBackdrop(const DocumentSettings& settings, int32_t width, int32_t height);

}  // namespace ksx
