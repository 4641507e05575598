#pragma once
// Where a metafile's picture lands: the placeable header kept with it, the enhanced
// metafile's own header, and the transform from its reference device onto a target.
#include <cstdint>
#include <optional>
#include <span>

#include "base/geometry.h"
#include "render/metafile_geometry.h"

namespace ksx {

// The 24-byte header stored in front of the enhanced-metafile bits.
struct PlaceableHeader {
  int16_t left = 0, top = 0, right = 0, bottom = 0;  // bounding box in units
  uint16_t unitsPerInch = 0;
};
// None when fewer than 24 bytes were kept.
std::optional<PlaceableHeader> ReadPlaceableHeader(std::span<const uint8_t> bytes);

// What the first record of the enhanced metafile says about the picture.
struct EmfHeaderInfo {
  Rect bounds;          // reference-device pixels, inclusive
  Rect frame;           // 0.01 mm, inclusive
  int32_t deviceWidth = 0, deviceHeight = 0;  // reference device in pixels
  int32_t deviceWidthMm = 0, deviceHeightMm = 0;
  uint32_t handles = 0;  // size of the object table, slot 0 reserved
  uint32_t headerBytes = 0;
};
// None unless the bits begin with a well-formed header record.
std::optional<EmfHeaderInfo> ReadEmfHeader(std::span<const uint8_t> bits);

// Pixels per millimetre of the reference device; a device that gives no usable size
// counts as 96 pixels per inch.
DPoint PixelsPerMillimetre(const EmfHeaderInfo& header);

// Reference-device pixels → target pixels. The picture's frame fills `target` (a target
// with its sides swapped mirrors it). The frame is the header's; when that is empty, the
// placeable box at its units per inch; when that is empty too, the drawn bounds. A
// placeable header with 0 units per inch means no scaling: one reference pixel per
// target pixel, from the target's first corner. None when nothing can be drawn.
std::optional<Affine> FrameToTarget(const std::optional<PlaceableHeader>& placeable,
                                    const EmfHeaderInfo& header, const Rect& target);

}  // namespace ksx
