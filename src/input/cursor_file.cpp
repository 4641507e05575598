/*
 * Decodes cursor files into CursorImage pictures. DecodeCursorFile checks the six-byte header and
 * reads 16-byte directory entries. It orders the entries by closeness to 32 × 32 and gives each
 * in-bounds, non-PNG entry to DecodeBitmap until one decodes. DecodeBitmap parses a bitmap header
 * of at least 40 bytes, an optional palette, bottom-up colour rows and one-bit mask rows, and
 * produces top-down pixels with opacity in the top byte. LoadCursorFile reads at most
 * kMaxFileBytes before decoding.
 */
#include "input/cursor_file.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "base/byte_reader.h"
#include "base/file_access.h"

namespace ksx {
namespace {

constexpr uint16_t kIconType = 1;    // an icon file passed as a cursor points with its centre
constexpr uint16_t kCursorType = 2;
constexpr uint32_t kInfoHeaderSize = 40;
// 4u << 20 is 4,194,304 bytes, the most LoadCursorFile will read.
constexpr uint64_t kMaxFileBytes = 4u << 20;

struct DirectoryEntry {
  int32_t width = 0, height = 0;  // as announced: only for choosing
  Point hotSpot;
  uint32_t size = 0, offset = 0;
};

struct Pixel {
  uint8_t b = 0, g = 0, r = 0, a = 0;
};

// Bits per pixel the cursor pictures use, with their palette size.
bool KnownDepth(uint16_t bpp) { return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24 || bpp == 32; }

// Reads the bpp-bit field of pixel x, high bits first within each byte. For example, with bpp 4
// and x 3: bit 12, byte 1, shift 8 − 4 − 4 = 0, giving the low nibble. It is called only with
// depths of 8 or less.
uint32_t Bits(const uint8_t* row, int64_t x, uint16_t bpp) {
  const int64_t bit = x * bpp;
  const uint8_t byte = row[bit / 8];
  return (byte >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
}

std::optional<CursorImage> DecodeBitmap(std::span<const uint8_t> data, Point hotSpot, bool centreHotSpot) {
  ByteReader r(data);
  const uint32_t headerSize = r.u32();
  const int32_t width = r.i32();
  const int32_t doubleHeight = r.i32();  // the colour rows and the mask rows
  r.u16();                               // planes
  const uint16_t bpp = r.u16();
  const uint32_t compression = r.u32();
  r.skip(12);
  const uint32_t coloursUsed = r.u32();
  // ok() reports a header too short to read. A header size past the data's end would place the
  // palette outside it.
  if (!r.ok() || headerSize < kInfoHeaderSize || headerSize > data.size()) return std::nullopt;
  // The stored height counts the colour rows plus the mask rows, so it must be even, and its half
  // is held to the same 256 limit as the width.
  if (width <= 0 || width > kMaxCursorSide || doubleHeight <= 0 || doubleHeight % 2 != 0 ||
      doubleHeight / 2 > kMaxCursorSide || compression != 0 || !KnownDepth(bpp))
    return std::nullopt;
  const int32_t height = doubleHeight / 2;
  // Depths of 8 or less default to a full palette (16 entries at 4 bits) when coloursUsed is 0.
  // Deeper pictures have a palette only when coloursUsed names one, and it is skipped rather than
  // read.
  const uint64_t paletteSize = bpp <= 8 ? (coloursUsed ? coloursUsed : 1u << bpp) : coloursUsed;
  if (paletteSize > 256 || (bpp <= 8 && paletteSize > (1u << bpp))) return std::nullopt;
  // Rows pad to whole 4-byte words. For example, width 20 at 4 bits is 80 bits, and (80 + 31) / 32
  // × 4 = 12 bytes; its mask row is (20 + 31) / 32 × 4 = 4 bytes.
  const uint64_t colourStride = (uint64_t(width) * bpp + 31) / 32 * 4;
  const uint64_t maskStride = (uint64_t(width) + 31) / 32 * 4;
  const uint64_t paletteAt = headerSize;
  const uint64_t colourAt = paletteAt + paletteSize * 4;
  const uint64_t maskAt = colourAt + colourStride * uint64_t(height);
  // The palette, colour rows and mask rows follow the header in that order, so this one end check
  // bounds all of them. The 64-bit arithmetic cannot wrap with sides of at most 256.
  if (maskAt + maskStride * uint64_t(height) > data.size()) return std::nullopt;

  std::array<Pixel, 256> palette{};
  if (bpp <= 8)
    for (uint64_t i = 0; i < paletteSize; ++i) {
      const uint8_t* e = data.data() + paletteAt + i * 4;
      // Palette entries are stored as blue, green, red, reserved. The reserved byte is dropped, so
      // paletted pixels never carry their own opacity.
      palette[i] = {e[0], e[1], e[2], 0};
    }
  auto colourAtPixel = [&](int32_t x, int32_t y) {  // y counts from the bottom, as stored
    const uint8_t* row = data.data() + colourAt + colourStride * uint64_t(y);
    if (bpp <= 8) return palette[Bits(row, x, bpp)];
    const uint8_t* p = row + size_t(x) * (bpp / 8);
    return Pixel{p[0], p[1], p[2], bpp == 32 ? p[3] : uint8_t(0)};
  };
  // A 32-bit picture whose alpha bytes are all zero is handled like the lower depths, with the
  // mask deciding transparency. A single nonzero alpha byte switches the whole picture to its own
  // alpha, and the mask is ignored.
  bool ownAlpha = false;
  if (bpp == 32)
    for (int32_t y = 0; y < height && !ownAlpha; ++y)
      for (int32_t x = 0; x < width && !ownAlpha; ++x) ownAlpha = colourAtPixel(x, y).a != 0;

  CursorImage c;
  c.picture.width = width;
  c.picture.height = height;
  c.picture.pixels.resize(size_t(width) * size_t(height));
  for (int32_t y = 0; y < height; ++y) {
    // Rows are stored bottom-up, so output row 0 reads stored row height − 1, for both colour and
    // mask.
    const int32_t stored = height - 1 - y;
    const uint8_t* maskRow = data.data() + maskAt + maskStride * uint64_t(stored);
    for (int32_t x = 0; x < width; ++x) {
      const Pixel p = colourAtPixel(x, stored);
      const uint32_t rgb = uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b;
      uint32_t alpha = 255;
      uint32_t colour = rgb;
      if (ownAlpha) {
        alpha = p.a;
      } else if (Bits(maskRow, x, 1)) {
        // Mask set: clear over black, an inversion of the screen elsewhere, which a
        // picture cursor cannot show; black stands in for it.
        alpha = rgb == 0 ? 0 : 255;
        colour = 0;
      }
      // A fully transparent pixel is stored as 0 whatever its colour. Pixels with their own
      // partial alpha keep their colour as stored.
      c.picture.pixels[size_t(y) * size_t(width) + size_t(x)] = alpha << 24 | (alpha ? colour : 0);
    }
  }
  // Icon files carry no hot spot, so the centre is used instead, e.g. (16, 16) for 32 × 32. Any
  // hot spot is then clamped into the picture.
  if (centreHotSpot) hotSpot = {width / 2, height / 2};
  c.hotSpot = {std::clamp(hotSpot.x, 0, width - 1), std::clamp(hotSpot.y, 0, height - 1)};
  return c;
}

bool IsPng(std::span<const uint8_t> data) {
  static constexpr std::array<uint8_t, 4> kSignature = {0x89, 'P', 'N', 'G'};
  return data.size() >= 4 && std::equal(kSignature.begin(), kSignature.end(), data.begin());
}

}  // namespace

std::optional<CursorImage> DecodeCursorFile(std::span<const uint8_t> bytes) {
  ByteReader r(bytes);
  const uint16_t reserved = r.u16();
  const uint16_t type = r.u16();
  const uint16_t count = r.u16();
  // The whole directory, count × 16 bytes, must follow the header.
  if (!r.ok() || reserved != 0 || (type != kCursorType && type != kIconType) || count == 0 ||
      !r.has(uint64_t(count) * 16))
    return std::nullopt;
  std::vector<DirectoryEntry> entries(count);
  for (DirectoryEntry& e : entries) {
    const uint8_t w = r.u8(), h = r.u8();
    r.skip(2);  // colour count, reserved
    // An announced side of 0 counts as kMaxCursorSide.
    e.width = w ? w : kMaxCursorSide;
    e.height = h ? h : kMaxCursorSide;
    e.hotSpot.x = r.u16();
    e.hotSpot.y = r.u16();
    e.size = r.u32();
    e.offset = r.u32();
  }
  // Nearest to the standard size first; the file's order among equals.
  auto distance = [](const DirectoryEntry& e) { return std::abs(e.width - 32) + std::abs(e.height - 32); };
  std::stable_sort(entries.begin(), entries.end(),
                   [&](const DirectoryEntry& a, const DirectoryEntry& b) { return distance(a) < distance(b); });
  for (const DirectoryEntry& e : entries) {
    // Empty entries and entries reaching past the file are passed over. The sum is taken in 64
    // bits, so a large offset cannot wrap.
    if (e.size == 0 || uint64_t(e.offset) + e.size > bytes.size()) continue;
    const std::span<const uint8_t> data = bytes.subspan(e.offset, e.size);
    if (IsPng(data)) continue;
    // For icon-type files, the two fields a cursor file uses for the hot spot are read but
    // replaced by the centre.
    if (auto cursor = DecodeBitmap(data, e.hotSpot, type == kIconType)) return cursor;
  }
  return std::nullopt;
}

std::optional<CursorImage> LoadCursorFile(const std::filesystem::path& path) {
  const FileBytes file = ReadWholeFile(path.string(), kMaxFileBytes);
  if (!file) return std::nullopt;
  return DecodeCursorFile(file.bytes);
}

}  // namespace ksx
