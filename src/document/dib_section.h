#pragma once
// The 32-bit working bitmap pictures are composed in. Its rows are kept top to
// bottom like every other surface of the player; the archive form holds them
// bottom-up, as device-independent bitmaps always have, so reading and writing
// turn the rows over.
#include <cstdint>
#include <span>

#include "base/byte_writer.h"
#include "base/pixels.h"
#include "document/read_context.h"

namespace ksx {

class CDIBSection {
 public:
  // A new bitmap is empty and holds an 8 × 8 zeroed buffer.
  CDIBSection();

  // A zeroed bitmap of this size, no longer empty. False (and nothing changed) when
  // a side is not positive or width × height × 4 passes the pixel-block ceiling.
  bool create(int64_t width, int64_t height);
  // Takes a 24-bit picture at its own size: red, green, blue become blue, green,
  // red, 255. False when the picture is empty, malformed or too large.
  bool fillFromPixels(const PixelBuffer& pixels);
  // Puts `picture` at (x, y) over what the bitmap holds, mixed by one coverage byte
  // per picture pixel (255 picture, 0 bitmap, else (p × c + b × (255 − c)) / 256).
  bool composeWithCoverage(const PixelBuffer& picture, std::span<const uint8_t> coverage,
                           int x = 0, int y = 0);
  // (p × (255 − a) + q × a) / 256 per channel over the common size; empty when
  // either bitmap is.
  static CDIBSection CrossFade(const CDIBSection& p, const CDIBSection& q, int weight);

  bool empty() const { return empty_; }
  int32_t width() const { return surface_.width; }
  int32_t height() const { return surface_.height; }
  const Surface32& surface() const { return surface_; }
  Surface32& surface() { return surface_; }

  // The archive form: u32 empty flag; u32 width, u32 height, u32 size; size −1
  // announces packed pixels (plain size, packed size, bytes), any other size must be
  // width × height × 4 raw bytes. Reading replaces the bitmap and reports through
  // `ctx`: a refused block leaves it empty; pixels that fail to inflate or arrive
  // leave a zeroed bitmap of the announced size.
  void read(ReadContext& ctx);
  // Writes the packed form (raw bytes after a packed size of 0 when packing fails).
  void write(ByteWriter& out) const;

 private:
  Surface32 surface_;
  bool empty_ = true;
};

}  // namespace ksx
