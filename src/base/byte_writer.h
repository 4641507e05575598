#pragma once
// Little-endian writing in the archive encodings that ByteReader reads.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ksx {

class ByteWriter {
 public:
  void u8(uint8_t v) { bytes_.push_back(v); }
  void u16(uint16_t v);
  void u32(uint32_t v);
  void i32(int32_t v) { u32(uint32_t(v)); }
  void f64(double v);
  void raw(std::span<const uint8_t> b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }
  // Windows-1252 text with the shortest length prefix.
  void string(std::string_view s);
  // The UTF-16 form of a string (marker 0xFF 0xFFFE, then the unit count).
  void wideString(std::u16string_view s);

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  std::vector<uint8_t> take() { return std::move(bytes_); }
  size_t size() const { return bytes_.size(); }

 private:
  void length(uint64_t n);
  std::vector<uint8_t> bytes_;
};

}  // namespace ksx
