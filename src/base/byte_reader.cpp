/*
 * Reads the little-endian values and length-prefixed strings the header declares, each through
 * raw(), which moves the position only when enough bytes remain and otherwise fails the reader, so
 * the typed reads then return 0.
 */
#include "base/byte_reader.h"

#include <cstring>

#include "base/ansi.h"

namespace ksx {

std::span<const uint8_t> ByteReader::raw(uint64_t n) {
  if (!has(n)) {
    ok_ = false;
    return {};
  }
  auto out = bytes_.subspan(pos_, size_t(n));
  pos_ += size_t(n);
  return out;
}

uint8_t ByteReader::u8() {
  auto b = raw(1);
  return b.empty() ? 0 : b[0];
}

uint16_t ByteReader::u16() {
  auto b = raw(2);
  return b.empty() ? 0 : uint16_t(b[0] | b[1] << 8);
}

uint32_t ByteReader::u32() {
  auto b = raw(4);
  return b.empty() ? 0 : uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

double ByteReader::f64() {
  auto b = raw(8);
  if (b.empty()) return 0.0;
  uint64_t bits = 0;
  // Byte 7 first, so byte 0 ends lowest: the little-endian bit pattern copied into the double.
  for (int i = 7; i >= 0; --i) bits = bits << 8 | b[size_t(i)];
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

uint64_t ByteReader::stringLength(bool& wide) {
  uint8_t b = u8();
  if (b < 0xFF) return b;
  uint16_t w = u16();
  // After the 0xFFFE marker the prefix starts again, e.g. FF FE FF 05 is 5 UTF-16 units.
  if (w == 0xFFFE) {
    wide = true;
    b = u8();
    if (b < 0xFF) return b;
    w = u16();
  }
  if (w < 0xFFFF) return w;
  return u32();
}

std::string ByteReader::string() {
  bool wide = false;
  const uint64_t length = stringLength(wide);
  if (!ok_) return {};
  if (!wide) {
    auto b = raw(length);
    return std::string(b.begin(), b.end());
  }
  // Compared by division so length × 2 cannot overflow before the bound is checked.
  if (length > remaining() / 2) {
    ok_ = false;
    return {};
  }
  auto b = raw(length * 2);
  std::u16string units(size_t(length), u'\0');
  for (size_t i = 0; i < units.size(); ++i) units[i] = char16_t(b[2 * i] | b[2 * i + 1] << 8);
  return Utf16ToAnsi(units);
}

}  // namespace ksx
