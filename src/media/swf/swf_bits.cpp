/*
 * Out-of-line reads for BitReader: floats, the variable-length integer, raw spans, strings and the
 * bit-field records. Byte reads align first, and bit reads pull in one byte at a time. A record
 * that mixes both therefore takes up whole bytes. Every path clears ok_ instead of reading past
 * the end and gives back zeroes or empty data.
 */
#include "media/swf/swf_bits.h"

#include <bit>
#include <cstring>

namespace ksx::swf {

float BitReader::f32() { return std::bit_cast<float>(u32()); }

double BitReader::f64() {
  const uint64_t high = u32();
  const uint64_t low = u32();
  // The two halves are each little-endian, but the first one read is the upper word.
  return std::bit_cast<double>(high << 32 | low);
}

uint32_t BitReader::encodedU32() {
  uint32_t value = 0;
  for (int i = 0; i < 5; ++i) {
    const uint8_t b = u8();
    // Seven bits a byte, lowest first, until a byte's top bit is clear: bytes AC 02 give 0x2C | 2
    // << 7 = 300. At most five bytes are read.
    value |= uint32_t(b & 0x7F) << (7 * i);
    if (!(b & 0x80)) break;
  }
  return value;
}

std::span<const uint8_t> BitReader::raw(size_t n) {
  align();
  // Written as n > size - pos so that a huge n cannot wrap the sum.
  if (!ok_ || n > bytes_.size() - pos_) {
    ok_ = false;
    return {};
  }
  const auto out = bytes_.subspan(pos_, n);
  pos_ += n;
  return out;
}

std::string BitReader::cstring() {
  align();
  if (!ok_) return {};
  const size_t start = pos_;
  while (pos_ < bytes_.size() && bytes_[pos_] != 0) ++pos_;
  std::string s(reinterpret_cast<const char*>(bytes_.data() + start), pos_ - start);
  // Steps past the terminator only when there was one.
  if (pos_ < bytes_.size()) ++pos_;
  return s;
}

std::string BitReader::shortString() {
  const auto bytes = raw(u8());
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

uint32_t BitReader::ub(int bits) {
  uint32_t v = 0;
  for (int i = 0; i < bits; ++i) {
    if (bit_ == 0) {
      if (!ok_ || pos_ >= bytes_.size()) {
        ok_ = false;
        return 0;
      }
      current_ = bytes_[pos_++];
      bit_ = 8;
    }
    --bit_;
    v = v << 1 | ((current_ >> bit_) & 1);
  }
  return v;
}

int32_t BitReader::sb(int bits) {
  if (bits <= 0) return 0;
  const uint32_t v = ub(bits);
  if (bits >= 32) return int32_t(v);
  const uint32_t sign = 1u << (bits - 1);
  // Sign extension by flipping and subtracting the top bit: 4 bits holding 14 give (14 ^ 8) - 8 =
  // -2.
  return int32_t((v ^ sign) - sign);
}

TwipsRect BitReader::rect() {
  align();
  const int n = int(ub(5));
  TwipsRect r;
  r.xMin = sb(n);
  r.xMax = sb(n);
  r.yMin = sb(n);
  r.yMax = sb(n);
  align();
  return r;
}

Matrix BitReader::matrix() {
  align();
  Matrix m;
  if (ub(1)) {
    const int n = int(ub(5));
    m.a = fb(n);
    m.d = fb(n);
  }
  if (ub(1)) {
    const int n = int(ub(5));
    m.b = fb(n);
    m.c = fb(n);
  }
  const int n = int(ub(5));
  m.tx = sb(n);
  m.ty = sb(n);
  align();
  return m;
}

ColourTransform BitReader::colourTransform(bool withAlpha) {
  align();
  ColourTransform t;
  const bool hasAdd = ub(1);
  const bool hasMult = ub(1);
  const int n = int(ub(4));
  if (hasMult) {
    t.rMult = sb(n);
    t.gMult = sb(n);
    t.bMult = sb(n);
    if (withAlpha) t.aMult = sb(n);
  }
  if (hasAdd) {
    t.rAdd = sb(n);
    t.gAdd = sb(n);
    t.bAdd = sb(n);
    if (withAlpha) t.aAdd = sb(n);
  }
  align();
  return t;
}

Rgba BitReader::rgb() {
  Rgba c;
  c.r = u8();
  c.g = u8();
  c.b = u8();
  return c;
}

Rgba BitReader::rgba() {
  Rgba c = rgb();
  c.a = u8();
  return c;
}

}  // namespace ksx::swf
