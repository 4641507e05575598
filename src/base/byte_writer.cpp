/*
 * Appends each value to one growing byte vector, low byte first, in the length prefixes
 * ByteReader::stringLength decodes.
 */
#include "base/byte_writer.h"

#include <cstring>

namespace ksx {

void ByteWriter::u16(uint16_t v) {
  bytes_.push_back(uint8_t(v));
  bytes_.push_back(uint8_t(v >> 8));
}

void ByteWriter::u32(uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes_.push_back(uint8_t(v >> (8 * i)));
}

void ByteWriter::f64(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  for (int i = 0; i < 8; ++i) bytes_.push_back(uint8_t(bits >> (8 * i)));
}

// 0xFFFE after the first 0xFF marks UTF-16, so 16-bit lengths stop below it.
void ByteWriter::length(uint64_t n) {
  // E.g. 300 is written FF 2C 01; 0xFE and under take a single byte.
  if (n < 0xFF) {
    u8(uint8_t(n));
  } else if (n < 0xFFFE) {
    u8(0xFF);
    u16(uint16_t(n));
  } else {
    u8(0xFF);
    u16(0xFFFF);
    u32(uint32_t(n));
  }
}

void ByteWriter::string(std::string_view s) {
  length(s.size());
  raw({reinterpret_cast<const uint8_t*>(s.data()), s.size()});
}

void ByteWriter::wideString(std::u16string_view s) {
  u8(0xFF);
  u16(0xFFFE);
  // The unit count gets its own full prefix after the marker, and each unit goes out as two bytes.
  length(s.size());
  for (char16_t c : s) u16(uint16_t(c));
}

}  // namespace ksx
