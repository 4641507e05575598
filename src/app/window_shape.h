#pragma once
// The outline of a caption-less window: the project's shape mask or polygon turned
// into the region the window shows and takes the mouse in.
#include <cstdint>
#include <optional>
#include <span>

#include "base/geometry.h"
#include "base/region.h"

namespace ksx {

class CPageManager;

// Rows of opaque bytes become rectangles. Pixel (x, y) is the byte at
// (y × width + x) × step; it is transparent when transparent − tolerance ≤ byte ≤
// transparent + tolerance. None when a side is below 1, the step is below 1 or the
// bytes do not reach the last pixel. A fully transparent mask gives an empty region.
std::optional<Region> RegionFromMask(std::span<const uint8_t> bytes, int32_t width, int32_t height, int32_t step,
                                     int32_t transparent, int32_t tolerance);

// The pixels an alternate-filled polygon region covers, inside `clip`. The polygon
// closes itself. Pixel (x, y) is covered when the point (x, y) is inside by the
// even-odd rule; a point on a left or top edge is inside, on a right or bottom edge
// outside, so a square (0,0)-(4,4) covers pixels 0..3 in both directions.
Region AlternatePolygonRegion(std::span<const Point> points, const Rect& clip);

// The polygon fill united with the outline the fill leaves out on its right and
// bottom sides. The outline follows the points as an open line (no closing segment)
// and leaves each segment's end point to the next one. Only pixels inside `clip`
// (the window) are made, so far-off coordinates cost nothing. None without points,
// or when the part of the outline box inside `clip` passes the pixel-block ceiling.
std::optional<Region> RegionFromPolygon(std::span<const Point> points, const Rect& clip);

// The window outline for a project, or none when the window keeps its rectangle:
// a captioned window, no shape asked for, no usable mask or points, or an empty
// result. The mask wins over the points; a mask whose bytes do not cover its width ×
// height is not used.
std::optional<Region> ApplyWindowShape(const CPageManager& pageManager, int32_t showCaption, int32_t windowShape,
                                       int32_t windowWidth, int32_t windowHeight);

}  // namespace ksx
