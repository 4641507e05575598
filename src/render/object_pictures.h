#pragma once
// The pictures an object holds, as the draw routines and image operations see them.
#include <optional>
#include <utility>

#include "base/pixels.h"
#include "document/picture_block.h"

namespace ksx {

// The block's pixels when it holds a well-formed picture of non-zero size, else null:
// a picture or mask of zero size counts as absent everywhere.
inline const PixelBuffer* ShownPicture(const std::optional<PictureBlock>& block) {
  if (!block) return nullptr;
  const PixelBuffer& p = block->pixels;
  if (p.width <= 0 || p.height <= 0 || p.rgb.size() != size_t(p.width) * size_t(p.height) * 3)
    return nullptr;
  return &p;
}

// A picture block that holds `pixels` as if read raw.
inline PictureBlock BlockOf(PixelBuffer pixels) {
  PictureBlock block;
  block.storedWidth = pixels.width;
  block.storedHeight = pixels.height;
  block.pixels = std::move(pixels);
  return block;
}

}  // namespace ksx
