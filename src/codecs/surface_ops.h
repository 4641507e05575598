#pragma once
// Moving pictures between 24-bit pixel buffers and 32-bit composition surfaces, and
// the two per-pixel mixes done on surfaces: coverage-mask composition and cross-fade.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "base/pixels.h"

namespace ksx {

// Red, green, blue become 0xFFRRGGBB; rows keep their order. Empty for an empty or
// malformed picture.
Surface32 PixelsToSurface(const PixelBuffer& pixels);

// The same for one run of `n` pixels: 3 × n bytes in, n surface pixels out.
void RgbRowToSurface(const uint8_t* rgb, uint32_t* out, size_t n);

// The red, green, blue bytes of each surface pixel; none when the surface is empty,
// malformed or over the pixel-block ceiling.
std::optional<PixelBuffer> SurfaceToPixels(const Surface32& surface);

// Puts `picture` with its top-left at (x, y) over `background`, clipped to it. Each
// picture pixel has one coverage byte c (rows top to bottom, picture.width per row):
// 255 copies the picture pixel, 0 keeps the background, anything else gives
// (picture × c + background × (255 − c)) / 256 per channel. The background's spare
// byte is kept. False when the coverage does not match the picture's size.
bool ComposeWithCoverage(Surface32& background, const PixelBuffer& picture,
                         std::span<const uint8_t> coverage, int x = 0, int y = 0);

// (p × (255 − a) + q × a) / 256 per channel over the size both surfaces share, with
// the weight limited to 0 … 255; the spare byte is taken from p.
Surface32 CrossFade(const Surface32& p, const Surface32& q, int weight);

}  // namespace ksx
