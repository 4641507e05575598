#pragma once
// A cabinet writer of the tests' own: one uncompressed folder, any stored names (the
// hostile ones gcab will not write), chosen dates, attributes, version and compression.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace ksx::test {

struct CabFileSpec {
  std::string name;
  std::string data;
  uint16_t attributes = 0x20;
  int year = 2004, month = 5, day = 6, hour = 7, minute = 8, second = 10;
};

struct CabSpec {
  std::vector<CabFileSpec> files;
  uint8_t versionMajor = 1;
  uint16_t compression = 0;  // 0: stored
};

inline std::string CabBytes(const CabSpec& spec) {
  std::string out;
  auto u8 = [&out](uint32_t v) { out.push_back(char(v & 0xFF)); };
  auto u16 = [&](uint32_t v) { u8(v), u8(v >> 8); };
  auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  std::string data;
  size_t namesSize = 0;
  for (const CabFileSpec& f : spec.files) data += f.data, namesSize += 16 + f.name.size() + 1;
  const uint32_t filesAt = 36 + 8;
  const uint32_t dataAt = uint32_t(filesAt + namesSize);
  std::vector<std::string> blocks;
  for (size_t at = 0; at < data.size() || blocks.empty(); at += 32768) blocks.push_back(data.substr(at, 32768));
  uint32_t total = dataAt;
  for (const std::string& b : blocks) total += uint32_t(8 + b.size());

  out += "MSCF";
  u32(0), u32(total), u32(0), u32(filesAt), u32(0);
  u8(3), u8(spec.versionMajor);
  u16(1), u16(uint32_t(spec.files.size())), u16(0), u16(0x1234), u16(0);
  u32(dataAt), u16(uint32_t(blocks.size())), u16(spec.compression);
  uint32_t offset = 0;
  for (const CabFileSpec& f : spec.files) {
    u32(uint32_t(f.data.size())), u32(offset), u16(0);
    u16(uint32_t((f.year - 1980) << 9 | f.month << 5 | f.day));
    u16(uint32_t(f.hour << 11 | f.minute << 5 | f.second / 2));
    u16(f.attributes);
    out += f.name;
    out.push_back('\0');
    offset += uint32_t(f.data.size());
  }
  for (const std::string& b : blocks) {
    u32(0), u16(uint32_t(b.size())), u16(uint32_t(b.size()));  // no checksum
    out += b;
  }
  return out;
}

inline void WriteCab(const std::string& path, const CabSpec& spec) {
  std::ofstream(path, std::ios::binary) << CabBytes(spec);
}

}  // namespace ksx::test
