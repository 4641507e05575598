/*
 * Turns movie bitmap tag bodies into rows of premultiplied 0xAARRGGBB pixels. JPEG data is first
 * rejoined with any shared tables and cleared of the stray marker pairs. It is then decoded and
 * merged with an optional zlib-packed alpha plane. Lossless data is inflated into a zeroed buffer
 * sized from its header, so a short stream leaves zero bytes instead of being read past. Those
 * bytes are then expanded through a colour table or as 15-bit or 32-bit pixels.
 */
#include "media/swf/swf_bitmap.h"

#include <algorithm>

#include "base/pixels.h"
#include "document/inflate.h"
#include "media/swf/swf_bits.h"
#include "codecs/jpeg_decoder.h"

namespace ksx::swf {
namespace {

constexpr uint8_t kColourMapped = 3, kRgb15 = 4, kRgb32 = 5;

uint32_t Premultiply(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  // Rounded channel times alpha over 255: c = 255, a = 128 gives (32640 + 127) / 255 = 128.
  auto m = [a](uint8_t c) { return uint32_t(c * a + 127) / 255; };
  return uint32_t(a) << 24 | m(r) << 16 | m(g) << 8 | m(b);
}

// Stored colours claim to be premultiplied; a channel above its alpha would overflow
// when composed, so it is held to the alpha.
uint32_t Premultiplied(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  return uint32_t(a) << 24 | uint32_t(std::min(r, a)) << 16 | uint32_t(std::min(g, a)) << 8 | std::min(b, a);
}

// Movies store JPEG streams with an extra end/start marker pair (and DefineBits splits
// the tables off into their own stream); the decoder wants one clean stream.
std::vector<uint8_t> CleanJpeg(std::span<const uint8_t> tables, std::span<const uint8_t> jpeg) {
  std::vector<uint8_t> joined;
  auto append = [&](std::span<const uint8_t> part) {
    for (size_t i = 0; i < part.size(); ++i) {
      // Each FF D9 FF D8 run inside a part is dropped whole: i += 3 plus the loop's increment
      // steps past all four bytes.
      if (i + 3 < part.size() && part[i] == 0xFF && part[i + 1] == 0xD9 && part[i + 2] == 0xFF && part[i + 3] == 0xD8) {
        i += 3;
        continue;
      }
      joined.push_back(part[i]);
    }
  };
  append(tables);
  // The tables end with EOI and the image starts with SOI: drop both where they meet.
  if (joined.size() >= 2 && joined[joined.size() - 2] == 0xFF && joined.back() == 0xD9) {
    joined.resize(joined.size() - 2);
    if (jpeg.size() >= 2 && jpeg[0] == 0xFF && jpeg[1] == 0xD8) jpeg = jpeg.subspan(2);
  }
  append(jpeg);
  return joined;
}

bool StartsWith(std::span<const uint8_t> data, std::initializer_list<uint8_t> prefix) {
  return data.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), data.begin());
}

}  // namespace

DecodedBitmap DecodeJpegBitmap(std::span<const uint8_t> jpeg, std::span<const uint8_t> tables,
                               std::span<const uint8_t> alpha) {
  // PNG and GIF data in a JPEG tag is reported as Unsupported before any decoding is tried.
  if (StartsWith(jpeg, {0x89, 'P', 'N', 'G'}) || StartsWith(jpeg, {'G', 'I', 'F', '8'}))
    return {std::nullopt, BitmapError::Unsupported};
  const std::vector<uint8_t> clean = CleanJpeg(tables, jpeg);
  const auto pixels = LoadJpegMemory(clean);
  if (!pixels) return {std::nullopt, BitmapError::Undecodable};
  if (!PixelBlockBytes(pixels->width, pixels->height, 4)) return {std::nullopt, BitmapError::TooLarge};
  Bitmap out{pixels->width, pixels->height, {}};
  const size_t count = size_t(out.width) * size_t(out.height);
  std::vector<uint8_t> alphas;
  if (!alpha.empty()) {
    alphas.assign(count, 0xFF);
    // A short plane leaves the rest opaque, as far as it went.
    InflateZlibPartial(alpha, alphas);
  }
  out.argb.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = pixels->rgb.data() + i * 3;
    out.argb[i] = Premultiply(p[0], p[1], p[2], alphas.empty() ? 0xFF : alphas[i]);
  }
  return {std::move(out), BitmapError::None};
}

DecodedBitmap DecodeLosslessBitmap(std::span<const uint8_t> body, int version) {
  BitReader in(body);
  const uint8_t format = in.u8();
  const int32_t width = in.u16();
  const int32_t height = in.u16();
  // The stored byte is the table size minus one, so 0 means one entry and 255 means 256.
  const size_t tableSize = format == kColourMapped ? size_t(in.u8()) + 1 : 0;
  if (!in.ok() || (format != kColourMapped && format != kRgb15 && format != kRgb32))
    return {std::nullopt, BitmapError::Undecodable};
  // A zero width or height is reported as Undecodable; any other size PixelBlockBytes refuses is
  // reported as TooLarge.
  if (!PixelBlockBytes(width, height, 4)) return {std::nullopt, width && height ? BitmapError::TooLarge : BitmapError::Undecodable};
  const size_t tableBytes = tableSize * (version == 2 ? 4 : 3);
  // Colour-mapped and 15-bit rows are padded to 4 bytes: width 5 gives (5 + 3) & ~3 = 8 bytes
  // mapped and (10 + 3) & ~3 = 12 bytes at 15 bits; 32-bit rows need no padding.
  const size_t rowBytes = format == kColourMapped ? (size_t(width) + 3) & ~size_t(3)
                          : format == kRgb15      ? (size_t(width) * 2 + 3) & ~size_t(3)
                                                  : size_t(width) * 4;
  // The buffer holds the exact size the header implies, so every table and row read below stays
  // inside it, whatever the inflater produced.
  std::vector<uint8_t> plain(tableBytes + rowBytes * size_t(height), 0);
  InflateZlibPartial(in.rest(), plain);

  Bitmap out{width, height, std::vector<uint32_t>(size_t(width) * size_t(height))};
  // With 256 entries any index byte is valid; entries past tableSize stay 0, which is fully
  // transparent.
  std::vector<uint32_t> table(256, 0);
  for (size_t i = 0; i < tableSize; ++i) {
    // Version 2 tables hold 4 bytes an entry, red, green, blue, alpha; version 1 tables hold 3 and
    // are made opaque.
    const uint8_t* c = plain.data() + i * (version == 2 ? 4 : 3);
    table[i] = version == 2 ? Premultiplied(c[0], c[1], c[2], c[3]) : Premultiply(c[0], c[1], c[2], 0xFF);
  }
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = plain.data() + tableBytes + size_t(y) * rowBytes;
    uint32_t* dst = out.argb.data() + size_t(y) * size_t(width);
    for (int32_t x = 0; x < width; ++x) {
      if (format == kColourMapped) {
        dst[x] = table[row[x]];
      } else if (format == kRgb15) {
        // A big-endian 16-bit pixel with 5 bits each of red, green and blue from bit 10 down;
        // expand copies the top bits into the low ones, so 31 becomes 255 and 16 becomes 132.
        const uint16_t v = uint16_t(row[x * 2] << 8 | row[x * 2 + 1]);
        auto expand = [](int c) { return uint8_t(c << 3 | c >> 2); };
        dst[x] = Premultiply(expand((v >> 10) & 31), expand((v >> 5) & 31), expand(v & 31), 0xFF);
      } else {
        const uint8_t* p = row + x * 4;
        // 32-bit pixels store alpha first; version 1 skips that byte and makes the pixel opaque.
        dst[x] = version == 2 ? Premultiplied(p[1], p[2], p[3], p[0]) : Premultiply(p[1], p[2], p[3], 0xFF);
      }
    }
  }
  return {std::move(out), BitmapError::None};
}

}  // namespace ksx::swf
