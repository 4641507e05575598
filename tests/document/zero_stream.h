#pragma once
// A zlib stream of many zero bytes, made without ever holding them: embedded entries
// that are small in a document and huge once unpacked.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace ksx::testing {

inline std::vector<uint8_t> ZeroStream(uint64_t n) {
  z_stream z{};
  deflateInit(&z, 9);
  const std::vector<uint8_t> zeros(1 << 20, 0);
  std::vector<uint8_t> out;
  uint8_t piece[65536];
  for (uint64_t left = n;;) {
    const size_t take = size_t(std::min<uint64_t>(left, zeros.size()));
    z.next_in = const_cast<uint8_t*>(zeros.data());
    z.avail_in = uInt(take);
    left -= take;
    const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    int status = Z_OK;
    do {
      z.next_out = piece;
      z.avail_out = sizeof piece;
      status = deflate(&z, flush);
      out.insert(out.end(), piece, piece + (sizeof piece - z.avail_out));
    } while (z.avail_out == 0);
    if (status == Z_STREAM_END) break;
  }
  deflateEnd(&z);
  return out;
}

}  // namespace ksx::testing
