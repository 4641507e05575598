/*
 * Builds, reads and writes the 32-bit working bitmap. read() first resets to the empty 8 × 8
 * bitmap, then takes an empty flag, width, height and size; a size of 0xFFFFFFFF selects the
 * packed form, which is inflated straight into the surface and then flipped, while any other size
 * must equal width × height × 4 raw bottom-up rows. Blocks that are refused are skipped when their
 * bytes are present and stop the read otherwise. write() always emits the packed form, falling
 * back to raw rows after a packed size of 0. empty_ turns false only once a surface of valid size
 * is in place.
 */
#include "document/dib_section.h"

#include <bit>
#include <cstring>
#include <utility>
#include <vector>

#include "document/inflate.h"
#include "codecs/surface_ops.h"

namespace ksx {

// Archive pixels are blue, green, red, spare bytes: the in-memory form of a surface
// pixel on this byte order, so rows move with plain copies.
static_assert(std::endian::native == std::endian::little);

namespace {

constexpr uint32_t kPackedSize = 0xFFFFFFFFu;
constexpr const char* kInflateFailed = "Uncompression failed ";
constexpr const char* kShortData = "Bitmap:: Data Read Error!";
constexpr const char* kCorrupt = "Corupted Data!";

// Returns width × height × 4 in 64 bits, or UINT64_MAX when either product overflows, so no u32
// size field can match it. For example, 100 × 50 gives 20000.
uint64_t SideBytes4(uint32_t width, uint32_t height) {
  uint64_t area = 0, bytes = 0;
  if (__builtin_mul_overflow(uint64_t(width), uint64_t(height), &area) ||
      __builtin_mul_overflow(area, uint64_t(4), &bytes))
    return UINT64_MAX;
  return bytes;
}

// Turns the rows over in place, one row of scratch at a time.
void FlipRows(Surface32& s) {
  const size_t w = size_t(s.width);
  std::vector<uint32_t> scratch(w);
  // Swaps rows in pairs from both ends; with an odd height the middle row stays put, and heights
  // of 0 or 1 do nothing.
  for (int32_t top = 0, bottom = s.height - 1; top < bottom; ++top, --bottom) {
    uint32_t* a = s.pixels.data() + size_t(top) * w;
    uint32_t* b = s.pixels.data() + size_t(bottom) * w;
    std::memcpy(scratch.data(), a, w * 4);
    std::memcpy(a, b, w * 4);
    std::memcpy(b, scratch.data(), w * 4);
  }
}

// Copies bottom-up archive rows into the top-down surface.
void CopyBottomUp(Surface32& s, std::span<const uint8_t> bytes) {
  const size_t rowBytes = size_t(s.width) * 4;
  // Archive row y lands in surface row height − 1 − y: with height 3, archive row 0 becomes
  // surface row 2.
  for (int32_t y = 0; y < s.height; ++y)
    std::memcpy(s.pixels.data() + size_t(s.height - 1 - y) * size_t(s.width),
                bytes.data() + size_t(y) * rowBytes, rowBytes);
}

}  // namespace

// empty_ keeps its default of true; the 8 × 8 buffer gives the accessors a valid size until create
// or read replaces it.
CDIBSection::CDIBSection() {
  surface_.width = 8;
  surface_.height = 8;
  surface_.pixels.assign(64, 0);
}

bool CDIBSection::create(int64_t width, int64_t height) {
  const auto bytes = PixelBlockBytes(width, height, 4);
  // PixelBlockBytes yields nothing for a non-positive side or an oversized block, so the surface
  // stays untouched; dividing its byte count by 4 gives the pixel count.
  if (!bytes) return false;
  surface_.width = int32_t(width);
  surface_.height = int32_t(height);
  surface_.pixels.assign(size_t(*bytes / 4), 0);
  empty_ = false;
  return true;
}

bool CDIBSection::fillFromPixels(const PixelBuffer& pixels) {
  if (!PixelBlockBytes(pixels.width, pixels.height, 4)) return false;
  Surface32 s = PixelsToSurface(pixels);
  if (s.pixels.empty()) return false;
  surface_ = std::move(s);
  empty_ = false;
  return true;
}

bool CDIBSection::composeWithCoverage(const PixelBuffer& picture, std::span<const uint8_t> coverage,
                                      int x, int y) {
  return ComposeWithCoverage(surface_, picture, coverage, x, y);
}

CDIBSection CDIBSection::CrossFade(const CDIBSection& p, const CDIBSection& q, int weight) {
  CDIBSection out;
  // Either input being empty, or the blend producing no pixels, returns a bitmap that is still
  // empty.
  if (p.empty() || q.empty()) return out;
  Surface32 s = ksx::CrossFade(p.surface_, q.surface_, weight);
  if (s.pixels.empty()) return out;
  out.surface_ = std::move(s);
  out.empty_ = false;
  return out;
}

void CDIBSection::read(ReadContext& ctx) {
  *this = CDIBSection();
  ByteReader& in = ctx.in;
  // A nonzero flag is an empty bitmap, which is how write() records one; only a flag cut off by
  // the end of the data stops the read.
  if (in.u32() != 0) {
    if (!in.ok()) ctx.stop();
    return;
  }
  const uint32_t width = in.u32();
  const uint32_t height = in.u32();
  const uint32_t size = in.u32();
  if (!in.ok()) return ctx.stop();
  const uint64_t expected = SideBytes4(width, height);

  if (size == kPackedSize) {
    const int32_t plainSize = in.i32();
    if (!in.ok()) return ctx.stop();
    if (plainSize < 1) return;
    const uint32_t packedSize = in.u32();
    // A packed size of 0 means the plain bytes are stored as they are, plainSize of them.
    const uint32_t count = packedSize != 0 ? packedSize : uint32_t(plainSize);
    if (!in.ok() || !in.has(count)) return ctx.stop();
    const auto data = in.raw(count);
    // Only a block that holds exactly this bitmap's pixels is taken.
    const bool fits = uint64_t(plainSize) == expected && expected <= kMaxPixelBlockBytes &&
                      (packedSize == 0 || PlausiblePlainSize(packedSize, expected));
    // The bytes have already been consumed, so the read carries on with an empty bitmap. For
    // example, a 10 × 10 bitmap is taken only when plainSize is 400.
    if (!fits || !create(width, height)) return ctx.message(kInflateFailed);
    if (packedSize == 0) return CopyBottomUp(surface_, data);
    // Inflates straight into the surface's storage. The rows arrive bottom-up, so FlipRows puts
    // them top-down afterwards.
    auto out = std::as_writable_bytes(std::span(surface_.pixels));
    if (!InflateZlibExact(data, {reinterpret_cast<uint8_t*>(out.data()), out.size()}))
      return ctx.message(kInflateFailed);  // the bitmap stays, all zeroes
    FlipRows(surface_);
    return;
  }

  // In the raw form the size must equal width × height × 4 exactly.
  if (size != expected || expected > kMaxPixelBlockBytes) {
    ctx.message(kCorrupt);
    if (in.has(size))
      in.skip(size);
    else
      ctx.stop();
    return;
  }
  // A zero side with a size of 0 has nothing to read, so the bitmap stays empty.
  if (expected == 0) return;
  // When the data is short, a zeroed bitmap of the announced size is kept before the read stops.
  if (!in.has(size)) {
    create(width, height);
    ctx.message(kShortData);
    return ctx.stop();
  }
  create(width, height);
  CopyBottomUp(surface_, in.raw(size));
}

void CDIBSection::write(ByteWriter& out) const {
  if (empty_) {
    out.u32(1);
    return;
  }
  out.u32(0);
  out.u32(uint32_t(surface_.width));
  out.u32(uint32_t(surface_.height));
  out.u32(kPackedSize);
  const size_t rowBytes = size_t(surface_.width) * 4;
  // The rows are reversed into bottom-up order, the same order read() expects for both forms.
  std::vector<uint8_t> bottomUp(rowBytes * size_t(surface_.height));
  for (int32_t y = 0; y < surface_.height; ++y)
    std::memcpy(bottomUp.data() + size_t(y) * rowBytes,
                surface_.pixels.data() + size_t(surface_.height - 1 - y) * size_t(surface_.width),
                rowBytes);
  out.u32(uint32_t(bottomUp.size()));
  const auto packed = DeflateZlib(bottomUp);
  out.u32(uint32_t(packed.size()));
  // An empty DeflateZlib result means packing failed. The packed size of 0 written just above
  // makes read() take these bytes as raw rows.
  out.raw(packed.empty() ? std::span<const uint8_t>(bottomUp) : std::span<const uint8_t>(packed));
}

}  // namespace ksx
