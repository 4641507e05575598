#pragma once
// Animated GIF pictures: every frame as an index picture with its colour table and the
// timing and disposal its graphic control extension gave it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "base/pixels.h"

namespace ksx {

// Colours as COLORREF values (red | green << 8 | blue << 16), at most 256 of them.
using GifColourTable = std::vector<uint32_t>;

struct GifFrame {
  int32_t left = 0;  // position within the animation
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> indexes;  // width × height, rows top to bottom (interlacing undone)
  std::shared_ptr<const GifColourTable> colours;  // the local table, else the global one
  int32_t delay = 0;                              // hundredths of a second
  std::optional<uint8_t> transparentIndex;        // only when the transparency bit is set
  int32_t disposal = 0;

  // The table's entry for `index`; an index past the table reads black.
  uint32_t colour(uint8_t index) const;
  // Whether `index` has an entry in the table.
  bool hasColour(uint8_t index) const { return colours && index < colours->size(); }
};

struct GifAnimation {
  int32_t width = 0;  // logical screen
  int32_t height = 0;
  uint8_t backgroundIndex = 0;
  std::shared_ptr<const GifColourTable> globalColours;  // never null, maybe empty
  std::vector<GifFrame> frames;

  // The global table's entry at the background index (black when there is none).
  uint32_t backgroundColour() const;

  // Frame `n` as a picture; with `transparentAs`, the frame's transparent index (when it
  // has one inside its table) reads that colour instead. Empty for a frame of no pixels.
  // The few pictures last asked for are kept, since painting shows the same ones again;
  // the reference holds until the next call.
  const PixelBuffer& picture(size_t n, std::optional<uint32_t> transparentAs = std::nullopt) const;

 private:
  struct CachedPicture {
    size_t frame;
    std::optional<uint32_t> transparentAs;
    PixelBuffer pixels;
  };
  mutable std::vector<CachedPicture> pictures_;  // most recently used last
};

// Frame `frame` turned into 24-bit pixels through its table (see GifAnimation::picture).
PixelBuffer GifFramePixels(const GifFrame& frame,
                           std::optional<uint32_t> transparentAs = std::nullopt);

// Decodes the animation stored with an object: a 4-byte prefix, then a GIF87a or GIF89a
// file. None when the data is too short, malformed, cut short inside a block, has a
// graphic control extension whose data is not 4 bytes, or its frames pass the
// pixel-block ceiling.
std::optional<GifAnimation> DecodeGifData(std::span<const uint8_t> gifData);

// The delay of frame n in hundredths of a second; 0 counts as 10 when the animation has
// more than one frame. 0 for a frame that does not exist.
int32_t FrameDelay(const GifAnimation& animation, size_t n);

// Milliseconds until the next frame: trunc(delay × 10 × speed percent × 0.01), saturated.
int32_t FrameInterval(int32_t delay, int32_t speedPercent);

}  // namespace ksx
