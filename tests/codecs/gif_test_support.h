#pragma once
// Builds small GIF files for the animation tests, with a real LZW encoder so the
// decoder meets growing code sizes, a full code table and the KwKwK case.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace ksx::testing {

// LZW codes for `indexes`. With `clearWhenFull` a clear code follows a full table,
// otherwise the table stays full and the codes stay 12 bits wide.
inline std::vector<uint8_t> EncodeGifLzw(std::span<const uint8_t> indexes, int minCodeSize,
                                         bool clearWhenFull = true) {
  const int clear = 1 << minCodeSize;
  std::vector<uint8_t> out;
  uint32_t buffer = 0;
  int count = 0;
  int codeBits = minCodeSize + 1;
  int decoderNext = clear + 2;  // the decoder's next free code, one step behind ours
  int sinceClear = 0;
  auto put = [&](int code) {
    buffer |= uint32_t(code) << count;
    count += codeBits;
    while (count >= 8) {
      out.push_back(uint8_t(buffer));
      buffer >>= 8;
      count -= 8;
    }
  };
  std::map<std::pair<int, uint8_t>, int> table;
  int next = clear + 2;
  auto emit = [&](int code) {
    put(code);
    if (sinceClear++ > 0 && decoderNext < 4096)
      if (++decoderNext == 1 << codeBits && codeBits < 12) ++codeBits;
  };
  auto restart = [&] {
    put(clear);
    table.clear();
    next = clear + 2;
    codeBits = minCodeSize + 1;
    decoderNext = clear + 2;
    sinceClear = 0;
  };
  restart();
  int current = -1;
  for (const uint8_t c : indexes) {
    if (current < 0) {
      current = c;
      continue;
    }
    if (auto it = table.find({current, c}); it != table.end()) {
      current = it->second;
      continue;
    }
    emit(current);
    if (next < 4096) {
      table[{current, c}] = next++;
    } else if (clearWhenFull) {
      restart();
    }
    current = c;
  }
  if (current >= 0) emit(current);
  put(clear + 1);
  if (count > 0) out.push_back(uint8_t(buffer));
  return out;
}

// Data in sub-blocks of at most 255 bytes, with the terminator.
inline std::vector<uint8_t> SubBlocks(std::span<const uint8_t> data, size_t blockSize = 255) {
  std::vector<uint8_t> out;
  for (size_t at = 0; at < data.size(); at += blockSize) {
    const size_t n = std::min(blockSize, data.size() - at);
    out.push_back(uint8_t(n));
    out.insert(out.end(), data.begin() + std::ptrdiff_t(at), data.begin() + std::ptrdiff_t(at + n));
  }
  out.push_back(0);
  return out;
}

struct GifImage {
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<uint8_t> indexes = {};     // rows top to bottom
  std::vector<uint32_t> localTable = {};  // COLORREF values; none when empty
  bool interlaced = false;
  int minCodeSize = 2;
  bool clearWhenFull = true;
};

// A GIF file behind the 4-byte prefix objects store it with.
class GifBuilder {
 public:
  explicit GifBuilder(int width = 8, int height = 8, std::vector<uint32_t> globalTable = {},
                      uint8_t background = 0, const char* signature = "GIF89a") {
    bytes_ = {0x11, 0x22, 0x33, 0x44};  // the prefix, skipped by the decoder
    for (int i = 0; i < 6; ++i) bytes_.push_back(uint8_t(signature[i]));
    u16(width);
    u16(height);
    bytes_.push_back(globalTable.empty() ? 0 : uint8_t(0x80 | TableBits(globalTable.size())));
    bytes_.push_back(background);
    bytes_.push_back(0);
    table(globalTable);
  }

  // A graphic control extension with a data block of `size` bytes (4 is the valid one).
  GifBuilder& control(int delay, std::optional<uint8_t> transparent = std::nullopt, int disposal = 0,
                      uint8_t size = 4) {
    bytes_.insert(bytes_.end(), {0x21, 0xF9, size});
    bytes_.push_back(uint8_t(disposal << 2 | (transparent ? 1 : 0)));
    u16(delay);
    bytes_.push_back(transparent.value_or(0));
    for (int i = 4; i < size; ++i) bytes_.push_back(0);
    bytes_.push_back(0);
    return *this;
  }

  // A comment extension, which the decoder skips.
  GifBuilder& comment() {
    bytes_.insert(bytes_.end(), {0x21, 0xFE, 3, 'a', 'b', 'c', 0});
    return *this;
  }

  GifBuilder& image(const GifImage& g) {
    bytes_.push_back(0x2C);
    u16(g.left);
    u16(g.top);
    u16(g.width);
    u16(g.height);
    uint8_t packed = g.interlaced ? 0x40 : 0;
    if (!g.localTable.empty()) packed |= uint8_t(0x80 | TableBits(g.localTable.size()));
    bytes_.push_back(packed);
    table(g.localTable);
    bytes_.push_back(uint8_t(g.minCodeSize));
    std::vector<uint8_t> stored = g.indexes;
    if (g.interlaced) stored = Interlace(g.indexes, size_t(g.width), size_t(g.height));
    const auto codes = EncodeGifLzw(stored, g.minCodeSize, g.clearWhenFull);
    const auto blocks = SubBlocks(codes);
    bytes_.insert(bytes_.end(), blocks.begin(), blocks.end());
    return *this;
  }

  GifBuilder& raw(std::initializer_list<uint8_t> b) {
    bytes_.insert(bytes_.end(), b);
    return *this;
  }

  std::vector<uint8_t> bytes(bool trailer = true) const {
    auto out = bytes_;
    if (trailer) out.push_back(0x3B);
    return out;
  }

 private:
  static int TableBits(size_t entries) {
    int bits = 0;
    while ((size_t(2) << bits) < entries) ++bits;
    return bits;
  }
  void table(const std::vector<uint32_t>& t) {
    if (t.empty()) return;
    const size_t entries = size_t(2) << TableBits(t.size());
    for (size_t i = 0; i < entries; ++i) {
      const uint32_t c = i < t.size() ? t[i] : 0;
      bytes_.insert(bytes_.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)});
    }
  }
  static std::vector<uint8_t> Interlace(const std::vector<uint8_t>& rows, size_t width, size_t height) {
    std::vector<uint8_t> out;
    const size_t start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
      for (size_t y = start[pass]; y < height; y += step[pass])
        out.insert(out.end(), rows.begin() + std::ptrdiff_t(y * width),
                   rows.begin() + std::ptrdiff_t((y + 1) * width));
    return out;
  }
  void u16(int v) {
    bytes_.push_back(uint8_t(v));
    bytes_.push_back(uint8_t(v >> 8));
  }
  std::vector<uint8_t> bytes_;
};

}  // namespace ksx::testing
