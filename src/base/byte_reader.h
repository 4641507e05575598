#pragma once
// Bounds-checked little-endian reading over a byte span. A read past the end
// fails the reader for good: every later read returns zero or empty, so a caller
// can read a whole record and test `ok()` once at a point where stopping is safe.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace ksx {

class ByteReader {
 public:
  ByteReader() = default;
  explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  bool ok() const { return ok_; }
  void fail() { ok_ = false; }
  size_t position() const { return pos_; }
  size_t remaining() const { return ok_ ? bytes_.size() - pos_ : 0; }
  bool atEnd() const { return remaining() == 0; }
  std::span<const uint8_t> whole() const { return bytes_; }

  uint8_t u8();
  uint16_t u16();
  uint32_t u32();
  int32_t i32() { return int32_t(u32()); }
  double f64();
  // n bytes, or an empty span (and a failed reader) when fewer are left.
  std::span<const uint8_t> raw(uint64_t n);
  bool skip(uint64_t n) { return raw(n).size() == n; }
  // Whether n more bytes exist, without failing the reader.
  bool has(uint64_t n) const { return ok_ && n <= bytes_.size() - pos_; }

  // The archive string: a length prefix of 1, 3 or 7 bytes, or the UTF-16 form
  // (0xFF, 0xFFFE, then a second prefix counting 16-bit units) converted to
  // Windows-1252. A length beyond the bytes left fails the reader.
  std::string string();

 private:
  uint64_t stringLength(bool& wide);
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace ksx
