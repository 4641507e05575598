/*
 * Converts between 24-bit RGB buffers and 32-bit surfaces, and mixes pictures into surfaces.
 * RgbRowToSurface picks the widest byte shuffle the processor offers. The AVX2 loop hands its tail
 * to the SSSE3 loop, which hands its tail to the portable one, and each stops early enough that
 * its wide loads stay inside the 3 × n input bytes. PixelsToSurface sends a whole picture through
 * as a single run. ComposeWithCoverage and CrossFade mix per channel in whole numbers and keep the
 * spare byte of the background or of p.
 */
#include "codecs/surface_ops.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace ksx {
namespace {

// A picture counts only when both sides are positive and it holds exactly width × height × 3
// bytes, so rows are packed with no padding; the product is formed in size_t, not int.
bool WellFormed(const PixelBuffer& p) {
  return p.width > 0 && p.height > 0 &&
         p.rgb.size() == size_t(p.width) * size_t(p.height) * 3;
}
bool WellFormed(const Surface32& s) {
  return s.width > 0 && s.height > 0 &&
         s.pixels.size() == size_t(s.width) * size_t(s.height);
}

uint32_t Channel(uint32_t pixel, int shift) { return (pixel >> shift) & 0xFFu; }

// All but the last pixel are read four bytes at a time; the fourth byte belongs to the
// next pixel and is shifted out.
void RgbRowPortable(const uint8_t* src, uint32_t* out, size_t n) {
  // The swap below puts red in the top byte only if a four-byte memcpy places src[0] lowest, which
  // is what little-endian order gives.
  static_assert(std::endian::native == std::endian::little);
  size_t i = 0;
  // The last pixel is left to the byte-by-byte line below, so the four-byte read never passes the
  // 3 × n bytes of input.
  for (; i + 1 < n; ++i, src += 3) {
    uint32_t v;
    std::memcpy(&v, src, 4);
    // Bytes 11 22 33 44 load as 0x44332211, swap to 0x11223344 and shift to 0x00112233, giving the
    // pixel 0xFF112233.
    out[i] = 0xFF000000u | __builtin_bswap32(v) >> 8;
  }
  if (i < n) out[i] = 0xFF000000u | uint32_t(src[0]) << 16 | uint32_t(src[1]) << 8 | src[2];
}

#if defined(__x86_64__) || defined(__i386__)
// Four pixels per byte shuffle. Each load takes 16 bytes and uses 12, so the loop stops
// while six pixels remain and the rest go the portable way.
__attribute__((target("ssse3"))) void RgbRowSsse3(const uint8_t* src, uint32_t* out, size_t n) {
  // Lane bytes take source bytes 2, 1, 0 so red lands in bits 16–23; each -1 zeroes the spare
  // byte, which `spare` then sets to 0xFF.
  const __m128i order = _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
  const __m128i spare = _mm_set1_epi32(int32_t(0xFF000000u));
  size_t i = 0;
  // A 16-byte load reaches into pixel i + 5, so it needs i + 6 ≤ n; with n = 9 one step converts
  // pixels 0–3 and pixels 4–8 go the portable way.
  for (; i + 6 <= n; i += 4, src += 12) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_or_si128(_mm_shuffle_epi8(v, order), spare));
  }
  RgbRowPortable(src, out + i, n - i);
}

// Eight pixels per step: the two halves of a 32-byte load are lined up on bytes 0 and 12
// first, as the shuffle works within each half. Each load uses 24 of its 32 bytes.
__attribute__((target("avx2"))) void RgbRowAvx2(const uint8_t* src, uint32_t* out, size_t n) {
  const __m256i order = _mm256_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1,  //
                                         2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
  // Dwords 0–3 fill the low half and dwords 3–6 (bytes 12–27) the high half, so pixel 4 starts the
  // high lane.
  const __m256i halves = _mm256_setr_epi32(0, 1, 2, 3, 3, 4, 5, 6);
  const __m256i spare = _mm256_set1_epi32(int32_t(0xFF000000u));
  size_t i = 0;
  // A 32-byte load ends at byte 3i + 31, which needs i + 11 ≤ n; with n = 16 one step does pixels
  // 0–7 and SSSE3 gets the other eight.
  for (; i + 11 <= n; i += 8, src += 24) {
    const __m256i v = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src)), halves);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_or_si256(_mm256_shuffle_epi8(v, order), spare));
  }
  RgbRowSsse3(src, out + i, n - i);
}
#endif

}  // namespace

void RgbRowToSurface(const uint8_t* rgb, uint32_t* out, size_t n) {
#if defined(__x86_64__) || defined(__i386__)
  // The processor is asked once, on the first call; later calls reuse the stored answers.
  static const bool wide = __builtin_cpu_supports("avx2"), shuffles = __builtin_cpu_supports("ssse3");
  if (wide) return RgbRowAvx2(rgb, out, n);
  if (shuffles) return RgbRowSsse3(rgb, out, n);
#endif
  RgbRowPortable(rgb, out, n);
}

Surface32 PixelsToSurface(const PixelBuffer& pixels) {
  Surface32 out;
  if (!WellFormed(pixels)) return out;
  out.width = pixels.width;
  out.height = pixels.height;
  out.pixels.resize(size_t(pixels.width) * size_t(pixels.height));
  // One run covers every row, since the size check guarantees the rows lie back to back.
  RgbRowToSurface(pixels.rgb.data(), out.pixels.data(), out.pixels.size());
  return out;
}

std::optional<PixelBuffer> SurfaceToPixels(const Surface32& surface) {
  if (!WellFormed(surface)) return std::nullopt;
  auto out = PixelBuffer::Make(surface.width, surface.height);
  // Make can refuse even a well-formed surface, and that refusal also gives no buffer.
  if (!out) return std::nullopt;
  uint8_t* dst = out->rgb.data();
  for (uint32_t px : surface.pixels) {
    dst[0] = uint8_t(Channel(px, 16));
    dst[1] = uint8_t(Channel(px, 8));
    dst[2] = uint8_t(Channel(px, 0));
    dst += 3;
  }
  return out;
}

bool ComposeWithCoverage(Surface32& background, const PixelBuffer& picture,
                         std::span<const uint8_t> coverage, int x, int y) {
  if (!WellFormed(picture) ||
      coverage.size() != size_t(picture.width) * size_t(picture.height))
    return false;
  // An unusable background is not an error: the call reports success with nothing drawn.
  if (!WellFormed(background)) return true;
  // Bounds are worked out in int64_t so that x + width cannot overflow. With x = −3, a 10-wide
  // picture and a 5-wide background, x0 = 0 and x1 = 5, so picture columns 3–7 are drawn.
  const int64_t x0 = std::max<int64_t>(x, 0);
  const int64_t x1 = std::min<int64_t>(int64_t(x) + picture.width, background.width);
  const int64_t y0 = std::max<int64_t>(y, 0);
  const int64_t y1 = std::min<int64_t>(int64_t(y) + picture.height, background.height);
  for (int64_t by = y0; by < y1; ++by) {
    const int64_t py = by - y;
    for (int64_t bx = x0; bx < x1; ++bx) {
      const int64_t px = bx - x;
      const uint32_t c = coverage[size_t(py * picture.width + px)];
      if (c == 0) continue;
      const uint8_t* pic = picture.row(int32_t(py)) + px * 3;
      uint32_t& bg = background.pixels[size_t(by * background.width + bx)];
      uint32_t out = bg & 0xFF000000u;
      for (int k = 0; k < 3; ++k) {
        const int shift = 16 - 8 * k;
        // The sum is at most 255 × 255, so the quotient fits a byte; c = 128, picture 200 and
        // background 100 give 38300 / 256 = 149.
        const uint32_t v = c == 255 ? pic[k] : (pic[k] * c + Channel(bg, shift) * (255 - c)) / 256;
        out |= v << shift;
      }
      bg = out;
    }
  }
  return true;
}

Surface32 CrossFade(const Surface32& p, const Surface32& q, int weight) {
  Surface32 out;
  if (!WellFormed(p) || !WellFormed(q)) return out;
  const uint32_t a = uint32_t(std::clamp(weight, 0, 255));
  out.width = std::min(p.width, q.width);
  out.height = std::min(p.height, q.height);
  out.pixels.resize(size_t(out.width) * size_t(out.height));
  for (int32_t y = 0; y < out.height; ++y) {
    // Each source row is found with its own surface's width, since the two widths may differ from
    // out.width.
    const uint32_t* pr = p.pixels.data() + size_t(y) * size_t(p.width);
    const uint32_t* qr = q.pixels.data() + size_t(y) * size_t(q.width);
    uint32_t* dst = out.pixels.data() + size_t(y) * size_t(out.width);
    for (int32_t x = 0; x < out.width; ++x) {
      uint32_t v = pr[x] & 0xFF000000u;
      for (int shift = 0; shift <= 16; shift += 8)
        v |= ((Channel(pr[x], shift) * (255 - a) + Channel(qr[x], shift) * a) / 256) << shift;
      dst[x] = v;
    }
  }
  return out;
}

}  // namespace ksx
