/*
 * Small file helpers for the document tools. Reads go through the shared bounded whole-file
 * reader, writes truncate the target, and a BMP file is made by putting a 14-byte file header in
 * front of the DIB that PixelsToDib returns.
 */
#include "cli/project/binary_files.h"

#include <fstream>

#include "base/file_access.h"
#include "codecs/dib.h"

namespace ksx {

std::optional<std::vector<uint8_t>> ReadBinaryFile(const std::filesystem::path& path) {
  FileBytes file = ReadWholeFile(path.string(), kMaxDocumentFileBytes);
  if (!file) return std::nullopt;
  return std::move(file.bytes);
}

bool WriteBinaryFile(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // Closing flushes the stream, so a failed final write shows up in the stream state checked next.
  out.close();
  return bool(out);
}

std::vector<uint8_t> PixelsToBmpFile(const PixelBuffer& pixels) {
  std::vector<uint8_t> dib = PixelsToDib(pixels);
  if (dib.empty()) return {};
  const uint32_t fileSize = uint32_t(14 + dib.size());
  const uint32_t pixelOffset = uint32_t(14 + kDibHeaderBytes);
  std::vector<uint8_t> file = {'B', 'M'};
  // Each value is written little-endian: the file size, a zero reserved word, then the pixel
  // offset, which puts the pixels right after the DIB header.
  for (uint32_t v : {fileSize, 0u, pixelOffset})
    for (int shift = 0; shift < 32; shift += 8) file.push_back(uint8_t(v >> shift));
  file.insert(file.end(), dib.begin(), dib.end());
  return file;
}

}  // namespace ksx
