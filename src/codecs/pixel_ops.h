#pragma once
// Cutting, blending and resampling 24-bit pixel buffers.
#include <cstdint>
#include <optional>

#include "base/pixels.h"

namespace ksx {

// Columns left … right − 1 and rows top … bottom − 1 as a new picture. None when the
// range is empty, reversed or not inside the picture.
std::optional<PixelBuffer> CropPixels(const PixelBuffer& pixels, int left, int top, int right,
                                      int bottom);

// Places `source` with its top-left at (x, y) in `target`, clipped to the target. The
// opacity is limited to 0 … 1 (not-a-number counts as 0); at 1 the source is copied,
// otherwise each channel becomes the whole part of target × (1 − a) + source × a.
// Returns 1, or 0 (nothing done) when a buffer is empty or malformed or both are the
// same buffer.
int BlendPixels(PixelBuffer& target, const PixelBuffer& source, int x, int y, double opacity);

// As BlendPixels, but source pixels equal to the key colour (a COLORREF, 0x00BBGGRR) are
// left out, and every other pixel is blended by the formula even at opacity 1.
int BlendPixelsKeyed(PixelBuffer& target, const PixelBuffer& source, int x, int y,
                     double opacity, uint32_t keyColorRef);

// Bilinear resampling of `source` to the size `target` already has. Row i samples the
// source at e = i × source height / target height, column j at f = j × source width /
// target width (each limited to the last row or column); each channel is the whole
// part of the exact interpolated value. False when either buffer is empty or
// malformed.
bool ResamplePixels(const PixelBuffer& source, PixelBuffer& target);

}  // namespace ksx
