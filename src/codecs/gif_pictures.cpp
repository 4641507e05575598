// Frames of an animation turned into 24-bit pictures, and the small cache that keeps them.
#include <algorithm>
#include <array>

#include "codecs/gif_decoder.h"

namespace ksx {

namespace {
constexpr size_t kCachedPictures = 4;  // a paint shows at most two frames, in two variants
}

PixelBuffer GifFramePixels(const GifFrame& frame, std::optional<uint32_t> transparentAs) {
  auto picture = PixelBuffer::Make(frame.width, frame.height);
  if (!picture || frame.indexes.size() != picture->rgb.size() / 3) return {};
  std::array<uint32_t, 256> lookup{};  // entries past the table stay black
  for (size_t i = 0; i < lookup.size(); ++i) lookup[i] = frame.colour(uint8_t(i));
  if (transparentAs && frame.transparentIndex && frame.hasColour(*frame.transparentIndex))
    lookup[*frame.transparentIndex] = *transparentAs;
  uint8_t* out = picture->rgb.data();
  for (const uint8_t index : frame.indexes) {
    const uint32_t c = lookup[index];
    *out++ = uint8_t(c);
    *out++ = uint8_t(c >> 8);
    *out++ = uint8_t(c >> 16);
  }
  return std::move(*picture);
}

const PixelBuffer& GifAnimation::picture(size_t n, std::optional<uint32_t> transparentAs) const {
  static const PixelBuffer kNone;
  if (n >= frames.size()) return kNone;
  const GifFrame& frame = frames[n];
  // Without a transparent entry to replace, both variants are the same picture.
  if (!frame.transparentIndex || !frame.hasColour(*frame.transparentIndex)) transparentAs.reset();
  const auto hit = std::find_if(pictures_.begin(), pictures_.end(), [&](const CachedPicture& p) {
    return p.frame == n && p.transparentAs == transparentAs;
  });
  if (hit != pictures_.end()) {
    std::rotate(hit, hit + 1, pictures_.end());
  } else {
    if (pictures_.size() == kCachedPictures) pictures_.erase(pictures_.begin());
    pictures_.push_back({n, transparentAs, GifFramePixels(frame, transparentAs)});
  }
  return pictures_.back().pixels;
}

}  // namespace ksx
