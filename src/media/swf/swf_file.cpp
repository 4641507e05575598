#include "media/swf/swf_file.h"

#include <lzma.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "document/inflate.h"
#include "media/swf/swf_bits.h"

namespace ksx::swf {
namespace {

constexpr size_t kSignatureBytes = 8;
constexpr size_t kLzmaHeaderBytes = 12 + 5;  // signature, lengths, then the coder's properties
constexpr size_t kHeaderProbeBytes = 1024;   // enough unpacked bytes for any frame rectangle

// Unpacks as much of an LZMA stream as it can into `out`; the count produced.
size_t InflateLzma(std::span<const uint8_t> properties, uint64_t plainLength, std::span<const uint8_t> packed,
                   std::span<uint8_t> out) {
  // The movie form keeps the five property bytes apart from the plain length; the
  // stand-alone form wants them together.
  std::vector<uint8_t> alone(properties.begin(), properties.end());
  for (int i = 0; i < 8; ++i) alone.push_back(uint8_t(plainLength >> (8 * i)));
  alone.insert(alone.end(), packed.begin(), packed.end());
  lzma_stream z = LZMA_STREAM_INIT;
  if (lzma_alone_decoder(&z, uint64_t(256) << 20) != LZMA_OK) return 0;
  z.next_in = alone.data();
  z.avail_in = alone.size();
  z.next_out = out.data();
  z.avail_out = out.size();
  while (z.avail_out > 0 && lzma_code(&z, LZMA_FINISH) == LZMA_OK) {
  }
  const size_t produced = out.size() - z.avail_out;
  lzma_end(&z);
  return produced;
}

// The unpacked body after the 8-byte signature, at most `limit` bytes; false when the
// data does not start like a movie.
bool UnpackBody(std::span<const uint8_t> file, uint64_t limit, SwfHeader& header, std::vector<uint8_t>& body,
                bool& truncated) {
  if (file.size() < kSignatureBytes) return false;
  const uint8_t first = file[0];
  if (file[1] != 'W' || file[2] != 'S' || (first != 'F' && first != 'C' && first != 'Z')) return false;
  header.compression = first == 'F' ? Compression::None : first == 'C' ? Compression::Zlib : Compression::Lzma;
  header.version = file[3];
  header.fileLength = uint32_t(file[4]) | uint32_t(file[5]) << 8 | uint32_t(file[6]) << 16 | uint32_t(file[7]) << 24;
  const uint64_t declared = header.fileLength > kSignatureBytes ? header.fileLength - kSignatureBytes : 0;
  const uint64_t wanted = std::min<uint64_t>({declared, limit, kMaxMovieBytes});
  const auto rest = file.subspan(kSignatureBytes);
  switch (header.compression) {
    case Compression::None:
      body.assign(rest.begin(), rest.begin() + ptrdiff_t(std::min<uint64_t>(rest.size(), wanted)));
      break;
    case Compression::Zlib: {
      // Never trust the declared length further than the packed data could hold.
      const uint64_t plausible = std::min<uint64_t>(wanted, rest.size() * 1032 + 64);
      body.resize(plausible);
      body.resize(InflateZlibPartial(rest, body).produced);
      break;
    }
    case Compression::Lzma: {
      if (file.size() < kLzmaHeaderBytes) return false;
      body.resize(std::min<uint64_t>(wanted, (file.size() - kLzmaHeaderBytes) * 8000 + 64));
      body.resize(InflateLzma(file.subspan(12, 5), declared, file.subspan(kLzmaHeaderBytes), body));
      break;
    }
  }
  truncated = body.size() < std::min<uint64_t>(declared, limit);
  return true;
}

// Frame rectangle, rate and count from the start of the body; the offset of the first tag.
std::optional<size_t> ReadFrameFields(std::span<const uint8_t> body, SwfHeader& header) {
  BitReader in(body);
  header.frame = in.rect();
  header.frameRate = in.u16() / 256.0;
  header.frameCount = in.u16();
  if (!in.ok()) return std::nullopt;
  return in.position();
}

}  // namespace

std::optional<SwfHeader> ReadSwfHeader(std::span<const uint8_t> file) {
  SwfHeader header;
  std::vector<uint8_t> body;
  bool truncated = false;
  if (!UnpackBody(file, kHeaderProbeBytes, header, body, truncated) || !ReadFrameFields(body, header)) return std::nullopt;
  return header;
}

std::optional<SwfHeader> ReadSwfHeaderFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<uint8_t> start(kHeaderProbeBytes);
  in.read(reinterpret_cast<char*>(start.data()), std::streamsize(start.size()));
  start.resize(size_t(in.gcount()));
  return ReadSwfHeader(start);
}

std::optional<SwfFile> UnpackSwf(std::span<const uint8_t> file) {
  SwfFile out;
  if (!UnpackBody(file, kMaxMovieBytes, out.header, out.body, out.truncated)) return std::nullopt;
  const auto offset = ReadFrameFields(out.body, out.header);
  if (!offset) return std::nullopt;
  out.tagsOffset = *offset;
  return out;
}

std::vector<Tag> SplitTags(std::span<const uint8_t> data, bool* cut) {
  std::vector<Tag> tags;
  BitReader in(data);
  if (cut) *cut = false;
  while (in.remaining() >= 2) {
    const uint16_t codeAndLength = in.u16();
    const uint16_t code = codeAndLength >> 6;
    uint32_t length = codeAndLength & 0x3F;
    if (length == 0x3F) length = in.u32();
    if (code == 0) break;
    const auto bytes = in.raw(length);
    if (!in.ok()) {
      if (cut) *cut = true;
      break;
    }
    tags.push_back({code, bytes});
  }
  return tags;
}

}  // namespace ksx::swf
