#pragma once
// Writing movie data: little-endian numbers and bit fields, the counterpart of BitReader.
#include <cstdint>
#include <string_view>
#include <vector>

#include "media/swf/swf_types.h"

namespace ksx::swf {

class BitWriter {
 public:
  std::vector<uint8_t> bytes;

  void u8(uint32_t v) { align(); bytes.push_back(uint8_t(v)); }
  void u16(uint32_t v) { u8(v); u8(v >> 8); }
  void u32(uint32_t v) { u16(v); u16(v >> 16); }
  void raw(const std::vector<uint8_t>& b) { align(); bytes.insert(bytes.end(), b.begin(), b.end()); }
  void cstring(std::string_view s) {
    align();
    bytes.insert(bytes.end(), s.begin(), s.end());
    bytes.push_back(0);
  }
  void ub(int bits, uint32_t v);
  void sb(int bits, int32_t v) { ub(bits, uint32_t(v)); }
  void align() { used_ = 0; }
  // Bits a signed field needs for every value given.
  static int SignedBits(std::initializer_list<int32_t> values);

  void rect(const TwipsRect& r);
  void matrix(const Matrix& m);
  void colourTransform(const ColourTransform& c);  // with alpha
  void rgba(Rgba c) { u8(c.r); u8(c.g); u8(c.b); u8(c.a); }
  void rgb(Rgba c) { u8(c.r); u8(c.g); u8(c.b); }

 private:
  int used_ = 0;  // bits of the last byte already written
};

}  // namespace ksx::swf
