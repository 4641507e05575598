#include "codecs/bmp_decoder.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <vector>

#include "base/file_access.h"
#include "codecs/bmp_rows.h"

namespace ksx {
namespace {

constexpr size_t kFileHeaderBytes = 14;
constexpr size_t kInfoHeaderBytes = 40;

// No well-formed BMP within the pixel-block ceiling comes near this; bytes past it
// are never needed, so larger files are read only this far.
constexpr uint64_t kMaxBmpFileBytes = 256u << 20;

uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Run-length data: counted runs and escapes, decoded from the bottom row up. Every run,
// literal and delta must stay inside the picture; the data must end with the
// end-of-bitmap code. Encoders such as ImageMagick's fill each row up to its padded
// length (a multiple of four bytes), so a row may run that far; pixels past the
// picture's width are dropped.
bool DecodeRle(std::span<const uint8_t> data, int bits, std::span<const uint8_t> table,
               PixelBuffer& pic) {
  const int64_t width = pic.width;
  const int64_t rowLength = BitmapRowStride(width, bits) * 8 / bits;
  const int64_t height = pic.height;
  int64_t x = 0;
  int64_t rowUp = 0;  // rows above the bottom one
  size_t pos = 0;
  auto pixel = [&](int64_t col) { return pic.row(int32_t(height - 1 - rowUp)) + col * 3; };
  while (true) {
    if (data.size() - pos < 2) return false;
    const unsigned count = data[pos];
    const unsigned code = data[pos + 1];
    pos += 2;
    if (count > 0) {
      if (rowUp >= height || x + count > rowLength) return false;
      for (unsigned i = 0; i < count && x + i < width; ++i) {
        const unsigned index = bits == 8 ? code : (i & 1) ? code & 0x0Fu : code >> 4;
        PutTableColour(table, index, pixel(x + i));
      }
      x += count;
    } else if (code == 0) {  // end of line
      x = 0;
      ++rowUp;
    } else if (code == 1) {  // end of bitmap
      return true;
    } else if (code == 2) {  // delta: right, then up
      if (data.size() - pos < 2) return false;
      const int64_t nx = x + data[pos];
      const int64_t ny = rowUp + data[pos + 1];
      pos += 2;
      if (nx > rowLength || ny >= height) return false;
      x = nx;
      rowUp = ny;
    } else {  // literal pixels, padded to an even number of bytes
      const size_t bytes = bits == 8 ? code : (code + 1) / 2;
      const size_t padded = bytes + (bytes & 1);
      if (data.size() - pos < padded) return false;
      if (rowUp >= height || x + code > rowLength) return false;
      const uint8_t* src = data.data() + pos;
      for (unsigned i = 0; i < code && x + i < width; ++i) {
        const unsigned index = bits == 8 ? src[i] : (i & 1) ? src[i / 2] & 0x0Fu : src[i / 2] >> 4;
        PutTableColour(table, index, pixel(x + i));
      }
      x += code;
      pos += padded;
    }
  }
}

}  // namespace

std::optional<PixelBuffer> LoadBmpMemory(std::span<const uint8_t> file) {
  if (file.size() < kFileHeaderBytes + kInfoHeaderBytes) return std::nullopt;
  const uint8_t* h = file.data();
  if (h[0] != 'B' || h[1] != 'M') return std::nullopt;
  const uint32_t pixelOffset = U32(h + 10);
  const uint8_t* info = h + kFileHeaderBytes;
  const int32_t width = int32_t(U32(info + 4));
  const int32_t rawHeight = int32_t(U32(info + 8));
  const int bits = U16(info + 14);
  const uint32_t compression = U32(info + 16);
  const uint32_t coloursUsed = U32(info + 32);

  if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN) return std::nullopt;
  const bool rle = (compression == 1 && bits == 8) || (compression == 2 && bits == 4);
  if (compression != 0 && !rle) return std::nullopt;
  if (!IsBitmapRowDepth(bits)) return std::nullopt;

  std::span<const uint8_t> table;
  if (bits <= 16) {
    const uint64_t colours = coloursUsed ? coloursUsed : uint64_t(1) << bits;
    if (colours <= 256) {
      const size_t start = kFileHeaderBytes + kInfoHeaderBytes;
      if (file.size() - start < colours * 4) return std::nullopt;
      table = file.subspan(start, size_t(colours) * 4);
    }
  }
  if (pixelOffset > file.size()) return std::nullopt;
  const std::span<const uint8_t> data = file.subspan(pixelOffset);
  const int64_t height = rawHeight < 0 ? -int64_t(rawHeight) : rawHeight;
  if (!PixelBlockBytes(width, height, 3)) return std::nullopt;

  if (rle) {
    auto pic = PixelBuffer::Make(width, height);
    if (!pic || !DecodeRle(data, bits, table, *pic)) return std::nullopt;
    return pic;
  }

  const uint64_t stride = uint64_t(BitmapRowStride(width, bits));
  if (data.size() / stride < uint64_t(height)) return std::nullopt;
  auto pic = PixelBuffer::Make(width, height);
  if (!pic) return std::nullopt;
  const bool bottomUp = rawHeight > 0;
  for (int64_t i = 0; i < height; ++i) {
    const int32_t y = int32_t(bottomUp ? height - 1 - i : i);
    ConvertBitmapRow(data.data() + i * stride, bits, width, table, pic->row(y));
  }
  return pic;
}

std::optional<PixelBuffer> LoadBmpFile(const std::filesystem::path& path) {
  const FileBytes file = ReadWholeFile(path.string(), kMaxBmpFileBytes);
  if (!file) return std::nullopt;
  return LoadBmpMemory(file.bytes);
}

}  // namespace ksx
