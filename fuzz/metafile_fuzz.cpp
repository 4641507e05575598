// Plays arbitrary records on a small canvas: the player must skip what does not fit,
// stop cleanly, never read outside the record data and never allocate without bound.
// The first byte picks the mirroring and whether the rest follows a well-formed header
// (so most inputs reach the records) or stands alone; the next 24 are the placeable
// header.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "render/canvas.h"
#include "render/fonts/font_cache.h"
#include "render/metafile_player.h"

namespace {

// An enhanced-metafile header record for a 64 × 64 pixel picture with 16 handles.
std::vector<uint8_t> Header() {
  const uint32_t words[] = {1, 88,                  // type, size
                            0, 0, 63, 63,           // bounds
                            0, 0, 1600, 1600,       // frame, 0.01 mm
                            0x464D4520, 0x10000, 0, 0,  // signature, version, bytes, records
                            16,                     // handles (and the reserved half)
                            0, 0, 0,                // description, palette
                            1000, 1000, 250, 250};  // device pixels and millimetres
  std::vector<uint8_t> out(sizeof words);
  std::memcpy(out.data(), words, sizeof words);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ksx::FontCache fonts;
  if (size < 25) return 0;
  const uint8_t mode = data[0];
  ksx::MetafileBlock block;
  block.header.assign(data + 1, data + 25);
  if (!(mode & 1)) block.bits = Header();
  block.bits.insert(block.bits.end(), data + 25, data + size);

  ksx::Surface32 surface{64, 64, std::vector<uint32_t>(64 * 64, 0xFFFFFFFF)};
  ksx::Canvas canvas(surface);
  ksx::Rect target{4, 4, 60, 60};
  if (mode & 2) std::swap(target.left, target.right);
  if (mode & 4) std::swap(target.top, target.bottom);
  ksx::PlayMetafile(canvas, fonts, block, target);
  return 0;
}
