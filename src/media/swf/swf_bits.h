#pragma once
// Reading movie data: little-endian numbers, bit fields (most significant bit first),
// rectangles, matrices and colour transforms. A read past the end fails the reader for
// good and yields zeroes, so a record is read whole and `ok()` tested once.
#include <cstdint>
#include <span>
#include <string>

#include "media/swf/swf_types.h"

namespace ksx::swf {

class BitReader {
 public:
  BitReader() = default;
  explicit BitReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  bool ok() const { return ok_; }
  void fail() { ok_ = false; }
  size_t position() const { return pos_; }
  size_t remaining() const { return ok_ ? bytes_.size() - pos_ : 0; }
  bool atEnd() const { return remaining() == 0; }

  // Inline: the interpreter reads its operands through these on every action.
  uint8_t u8() {
    align();
    if (!ok_ || pos_ >= bytes_.size()) {
      ok_ = false;
      return 0;
    }
    return bytes_[pos_++];
  }
  uint16_t u16() {
    const uint16_t lo = u8();
    return uint16_t(lo | u8() << 8);
  }
  uint32_t u32() {
    const uint32_t lo = u16();
    return lo | uint32_t(u16()) << 16;
  }
  int16_t i16() { return int16_t(u16()); }
  int32_t i32() { return int32_t(u32()); }
  float f32();
  double f64();  // the action form: the two 32-bit halves high word first
  double fixed8() { return i16() / 256.0; }
  double fixed16() { return i32() / 65536.0; }
  // A variable-length unsigned number of up to five bytes, seven bits each.
  uint32_t encodedU32();
  std::span<const uint8_t> raw(size_t n);
  bool skip(size_t n) { return raw(n).size() == n; }
  std::span<const uint8_t> rest() { return raw(remaining()); }
  // Bytes up to a zero byte (dropped); the rest of the data when there is none.
  std::string cstring();
  // A length byte, then that many bytes.
  std::string shortString();

  uint32_t ub(int bits);
  int32_t sb(int bits);
  double fb(int bits) { return sb(bits) / 65536.0; }
  void align() { bit_ = 0; }

  TwipsRect rect();
  Matrix matrix();
  ColourTransform colourTransform(bool withAlpha);
  Rgba rgb();
  Rgba rgba();

 private:
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
  int bit_ = 0;  // bits of bytes_[pos_ - 1] still unread while reading bit fields
  uint8_t current_ = 0;
  bool ok_ = true;
};

}  // namespace ksx::swf
