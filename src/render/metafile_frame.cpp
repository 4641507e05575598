/*
 * Reads the placeable header and the enhanced metafile's header record, then builds the transform
 * from reference-device pixels onto a target rectangle. FrameToTarget takes the picture's extent
 * from PictureExtent, which tries the header frame (0.01 mm converted with PixelsPerMillimetre),
 * then the placeable box, then the inclusive pixel bounds, and stretches that extent over the
 * target. A placeable header with zero units per inch skips scaling.
 */
#include "render/metafile_frame.h"

#include <uemf.h>

#include <cstring>

namespace ksx {
namespace {

// 96 pixels per inch over 25.4 mm per inch, about 3.78 pixels per millimetre.
constexpr double kDefaultPixelsPerMm = 96 / 25.4;
constexpr uint32_t kEmfSignature = 0x464D4520;  // " EMF"

// Little-endian read, whatever the host order; p must have two readable bytes.
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

Rect RectOf(const U_RECTL& r) { return {r.left, r.top, r.right, r.bottom}; }

// The picture's extent in reference-device pixels, as left, top, right, bottom.
struct Extent {
  double left, top, right, bottom;
  // Negative width or height still counts, so a frame with swapped sides stays usable and mirrors
  // the picture.
  bool usable() const {
    return std::isfinite(right - left) && std::isfinite(bottom - top) && right != left &&
           bottom != top;
  }
};

std::optional<Extent> PictureExtent(const std::optional<PlaceableHeader>& placeable,
                                    const EmfHeaderInfo& h) {
  const DPoint ppm = PixelsPerMillimetre(h);
  // Frame units are 0.01 mm: a right of 2540 is 25.4 mm, 96 pixels at the default density.
  const Extent frame{h.frame.left / 100.0 * ppm.x, h.frame.top / 100.0 * ppm.y,
                     h.frame.right / 100.0 * ppm.x, h.frame.bottom / 100.0 * ppm.y};
  if (frame.usable()) return frame;
  if (placeable && placeable->unitsPerInch > 0) {
    // At 1440 units per inch, a box right of 1440 is 25.4 mm, 96 pixels at the default density.
    const double mmPerUnit = 25.4 / placeable->unitsPerInch;
    const Extent box{placeable->left * mmPerUnit * ppm.x, placeable->top * mmPerUnit * ppm.y,
                     placeable->right * mmPerUnit * ppm.x, placeable->bottom * mmPerUnit * ppm.y};
    if (box.usable()) return box;
  }
  // Bounds are inclusive pixels.
  const Extent bounds{double(h.bounds.left), double(h.bounds.top), h.bounds.right + 1.0,
                      h.bounds.bottom + 1.0};
  if (bounds.usable()) return bounds;
  return std::nullopt;
}

}  // namespace

std::optional<PlaceableHeader> ReadPlaceableHeader(std::span<const uint8_t> b) {
  // Only the box and units at bytes 6 to 15 are read; key, handle and checksum are not checked.
  if (b.size() < 24) return std::nullopt;
  // key (4), handle (2), box (4 × 2), units per inch (2), reserved (4), checksum (2)
  PlaceableHeader h;
  h.left = int16_t(U16(&b[6]));
  h.top = int16_t(U16(&b[8]));
  h.right = int16_t(U16(&b[10]));
  h.bottom = int16_t(U16(&b[12]));
  h.unitsPerInch = U16(&b[14]);
  return h;
}

std::optional<EmfHeaderInfo> ReadEmfHeader(std::span<const uint8_t> bits) {
  if (bits.size() < U_SIZE_EMRHEADER_MIN) return std::nullopt;
  U_EMRHEADER h{};
  // The struct may be longer than the data; the size check above keeps this copy inside the span.
  std::memcpy(&h, bits.data(), std::min(bits.size(), sizeof h));
  if (h.emr.iType != U_EMR_HEADER || h.emr.nSize < U_SIZE_EMRHEADER_MIN ||
      h.emr.nSize > bits.size() || h.emr.nSize % 4 != 0 || h.dSignature != kEmfSignature)
    return std::nullopt;
  if (h.emr.nSize < sizeof h) {  // an older, shorter header: the rest is not there
    // Bytes past nSize were copied from the next record; zeroing them keeps those bytes out of the
    // later fields.
    std::memset(reinterpret_cast<uint8_t*>(&h) + h.emr.nSize, 0, sizeof h - h.emr.nSize);
  }
  EmfHeaderInfo info;
  info.bounds = RectOf(h.rclBounds);
  info.frame = RectOf(h.rclFrame);
  info.deviceWidth = h.szlDevice.cx;
  info.deviceHeight = h.szlDevice.cy;
  info.deviceWidthMm = h.szlMillimeters.cx;
  info.deviceHeightMm = h.szlMillimeters.cy;
  info.handles = h.nHandles;
  // The player starts reading records at this offset.
  info.headerBytes = h.emr.nSize;
  return info;
}

DPoint PixelsPerMillimetre(const EmfHeaderInfo& h) {
  auto per = [](int32_t pixels, int32_t mm) {
    // A device of 1024 pixels over 320 mm gives 3.2; a zero or negative side falls back to the
    // default.
    return pixels > 0 && mm > 0 ? double(pixels) / mm : kDefaultPixelsPerMm;
  };
  return {per(h.deviceWidth, h.deviceWidthMm), per(h.deviceHeight, h.deviceHeightMm)};
}

std::optional<Affine> FrameToTarget(const std::optional<PlaceableHeader>& placeable,
                                    const EmfHeaderInfo& header, const Rect& target) {
  const std::optional<Extent> source = PictureExtent(placeable, header);
  if (placeable && placeable->unitsPerInch == 0) {
    // No scale to speak of: reference pixels land one to one.
    const DPoint origin = source ? DPoint{source->left, source->top} : DPoint{};
    // Only the sign of the target's sides matters here, so a swapped target still mirrors.
    const double sx = target.right < target.left ? -1 : 1;
    const double sy = target.bottom < target.top ? -1 : 1;
    return Affine{sx, 0, 0, sy, target.left - origin.x * sx, target.top - origin.y * sy};
  }
  if (!source || target.left == target.right || target.top == target.bottom) return std::nullopt;
  // The 64-bit difference keeps target sides near the int32 limits from overflowing; target 0..200
  // over source 0..100 gives sx 2 and dx 0.
  const double sx = double(int64_t(target.right) - target.left) / (source->right - source->left);
  const double sy = double(int64_t(target.bottom) - target.top) / (source->bottom - source->top);
  const Affine a{sx, 0, 0, sy, target.left - source->left * sx, target.top - source->top * sy};
  // Huge or tiny extents can still make the scale or offset infinite.
  if (!a.finite()) return std::nullopt;
  return a;
}

}  // namespace ksx
