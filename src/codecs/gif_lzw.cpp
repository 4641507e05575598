#include "codecs/gif_lzw.h"

#include <array>

namespace ksx {

namespace {

constexpr int kMaxCodeBits = 12;
constexpr int kMaxCodes = 1 << kMaxCodeBits;

// Reads codes least significant bit first.
class CodeReader {
 public:
  explicit CodeReader(std::span<const uint8_t> data) : data_(data) {}
  // The next code of `bits` bits, or -1 at the end of the data.
  int next(int bits) {
    while (count_ < bits) {
      if (pos_ == data_.size()) return -1;
      buffer_ |= uint32_t(data_[pos_++]) << count_;
      count_ += 8;
    }
    const int code = int(buffer_ & ((1u << bits) - 1));
    buffer_ >>= bits;
    count_ -= bits;
    return code;
  }

 private:
  std::span<const uint8_t> data_;
  size_t pos_ = 0;
  uint32_t buffer_ = 0;
  int count_ = 0;
};

}  // namespace

size_t DecodeGifLzw(std::span<const uint8_t> data, int minCodeSize, std::span<uint8_t> out) {
  if (minCodeSize < 2 || minCodeSize > 8) return 0;
  const int clear = 1 << minCodeSize;
  const int end = clear + 1;

  // Each string is its prefix string's code plus one last byte; `first` is its first byte.
  std::array<uint16_t, kMaxCodes> prefix{};
  std::array<uint8_t, kMaxCodes> suffix{};
  std::array<uint8_t, kMaxCodes> first{};
  std::array<uint8_t, kMaxCodes + 1> stack{};
  for (int i = 0; i < clear; ++i) suffix[size_t(i)] = first[size_t(i)] = uint8_t(i);

  CodeReader codes(data);
  int codeBits = minCodeSize + 1;
  int nextCode = clear + 2;
  int previous = -1;
  size_t written = 0;
  while (written < out.size()) {
    const int code = codes.next(codeBits);
    if (code < 0 || code == end) break;
    if (code == clear) {
      codeBits = minCodeSize + 1;
      nextCode = clear + 2;
      previous = -1;
      continue;
    }
    if (previous < 0) {
      if (code > clear) break;  // no string defined yet
      out[written++] = uint8_t(code);
      previous = code;
      continue;
    }
    if (code > nextCode || (code == nextCode && nextCode == kMaxCodes)) break;

    // Unwind the string backwards; the code not yet in the table (the KwKwK case) is
    // the previous string followed by its own first byte.
    size_t depth = 0;
    int walk = code;
    if (code == nextCode) {
      stack[depth++] = first[size_t(previous)];
      walk = previous;
    }
    while (walk > end) {
      stack[depth++] = suffix[size_t(walk)];
      walk = prefix[size_t(walk)];
    }
    stack[depth++] = uint8_t(walk);
    const uint8_t head = uint8_t(walk);
    while (depth > 0 && written < out.size()) out[written++] = stack[--depth];

    // A full table stays as it is, and so does the code size, until a clear code.
    if (nextCode < kMaxCodes) {
      prefix[size_t(nextCode)] = uint16_t(previous);
      suffix[size_t(nextCode)] = head;
      first[size_t(nextCode)] = first[size_t(previous)];
      ++nextCode;
      if (nextCode == 1 << codeBits && codeBits < kMaxCodeBits) ++codeBits;
    }
    previous = code;
  }
  return written;
}

}  // namespace ksx
