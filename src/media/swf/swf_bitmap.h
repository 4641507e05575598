#pragma once
// Movie bitmaps: JPEG (with shared tables), JPEG with an alpha plane, and the lossless
// forms, decoded to premultiplied 32-bit pixels.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ksx::swf {

struct Bitmap {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> argb;  // premultiplied 0xAARRGGBB, rows top to bottom
};

enum class BitmapError : uint8_t { None, TooLarge, Undecodable, Unsupported };

struct DecodedBitmap {
  std::optional<Bitmap> bitmap;
  BitmapError error = BitmapError::None;
};

// `tables` is the movie's JPEGTables data (DefineBits only; empty otherwise).
// `alpha` is the zlib-packed alpha plane of DefineBitsJPEG3 (empty for none).
DecodedBitmap DecodeJpegBitmap(std::span<const uint8_t> jpeg, std::span<const uint8_t> tables,
                               std::span<const uint8_t> alpha);
// A DefineBitsLossless (version 1) or DefineBitsLossless2 (2) body after its id.
DecodedBitmap DecodeLosslessBitmap(std::span<const uint8_t> body, int version);

}  // namespace ksx::swf
