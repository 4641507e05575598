#include "document/inflate.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace ksx {

namespace {

constexpr int kDeflateLevel = 6;
constexpr uint64_t kMaxDeflateRatio = 1032;

struct DecompressorFree {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};
struct CompressorFree {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// One of each per thread: allocating them per block costs more than small blocks take.
libdeflate_decompressor* Decompressor() {
  thread_local std::unique_ptr<libdeflate_decompressor, DecompressorFree> d(
      libdeflate_alloc_decompressor());
  return d.get();
}

libdeflate_compressor* Compressor() {
  thread_local std::unique_ptr<libdeflate_compressor, CompressorFree> c(
      libdeflate_alloc_compressor(kDeflateLevel));
  return c.get();
}

// zlib counts in 32 bits: once it has used up its input, the next piece it can count.
void FeedInput(z_stream& z, std::span<const uint8_t> packed, size_t& fed) {
  if (z.avail_in != 0 || fed >= packed.size()) return;
  const size_t n = std::min<size_t>(std::numeric_limits<uInt>::max(), packed.size() - fed);
  z.next_in = const_cast<Bytef*>(packed.data() + fed);
  z.avail_in = uInt(n);
  fed += n;
}

}  // namespace

bool InflateZlibExact(std::span<const uint8_t> packed, std::span<uint8_t> out) {
  libdeflate_decompressor* d = Decompressor();
  // Passing no actual-size pointer makes anything but an exact fill a failure.
  const bool ok = d && libdeflate_zlib_decompress(d, packed.data(), packed.size(), out.data(),
                                                  out.size(), nullptr) == LIBDEFLATE_SUCCESS;
  if (!ok && !out.empty()) std::memset(out.data(), 0, out.size());
  return ok;
}

PartialInflate InflateZlibPartial(std::span<const uint8_t> packed, std::span<uint8_t> out) {
  PartialInflate result;
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return result;
  uint8_t spare = 0;  // zlib refuses a null output pointer even when nothing is to be written
  z.next_out = &spare;
  size_t fed = 0;
  int status = Z_OK;
  // Both sides go in pieces zlib can count.
  while (status == Z_OK) {
    FeedInput(z, packed, fed);
    if (z.avail_out == 0 && result.produced < out.size()) {
      const size_t n = std::min<size_t>(std::numeric_limits<uInt>::max(), out.size() - result.produced);
      z.next_out = out.data() + result.produced;
      z.avail_out = uInt(n);
    }
    const uInt before = z.avail_out;
    status = inflate(&z, Z_NO_FLUSH);
    result.produced += before - z.avail_out;
  }
  inflateEnd(&z);
  result.complete = status == Z_STREAM_END && result.produced == out.size();
  return result;
}

bool InflateZlibInto(std::span<const uint8_t> packed, uint64_t plainSize,
                     const std::function<bool(std::span<const uint8_t>)>& sink) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  std::vector<uint8_t> piece(256u << 10);
  size_t fed = 0;
  uint64_t produced = 0;
  int status = Z_OK;
  // A stream that ends early stops with Z_BUF_ERROR: with fresh room and input left,
  // zlib always moves on.
  while (status == Z_OK) {
    FeedInput(z, packed, fed);
    z.next_out = piece.data();
    z.avail_out = uInt(piece.size());
    status = inflate(&z, Z_NO_FLUSH);
    const size_t n = piece.size() - z.avail_out;
    produced += n;
    // More than announced is as wrong as less, and is not waited for.
    if (produced > plainSize || (n > 0 && !sink(std::span(piece.data(), n)))) status = Z_DATA_ERROR;
  }
  inflateEnd(&z);
  return status == Z_STREAM_END && produced == plainSize;
}

bool PlausiblePlainSize(uint64_t packedSize, uint64_t plainSize) {
  return plainSize / kMaxDeflateRatio <= packedSize;
}

std::vector<uint8_t> DeflateZlib(std::span<const uint8_t> plain) {
  libdeflate_compressor* c = Compressor();
  if (!c) return {};
  std::vector<uint8_t> out(libdeflate_zlib_compress_bound(c, plain.size()));
  const size_t n = libdeflate_zlib_compress(c, plain.data(), plain.size(), out.data(), out.size());
  out.resize(n);
  return out;
}

}  // namespace ksx
