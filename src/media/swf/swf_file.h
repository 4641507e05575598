#pragma once
// Movie files: the header (signature, version, length, frame size, rate, frame count),
// the body unpacked from its zlib (CWS) or LZMA (ZWS) form, and the tags.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "media/swf/swf_types.h"

namespace ksx::swf {

enum class Compression : uint8_t { None, Zlib, Lzma };

struct SwfHeader {
  Compression compression = Compression::None;
  uint8_t version = 0;
  uint32_t fileLength = 0;  // as declared: the whole unpacked file
  TwipsRect frame;
  double frameRate = 0;  // frames per second
  uint16_t frameCount = 0;

  int32_t widthPixels() const { return int32_t((int64_t(frame.xMax) - frame.xMin) / 20); }
  int32_t heightPixels() const { return int32_t((int64_t(frame.yMax) - frame.yMin) / 20); }
};

// The largest unpacked movie accepted; longer declared lengths are cut to it.
inline constexpr uint64_t kMaxMovieBytes = 64u << 20;

// The header alone, unpacking no more of the body than the frame rectangle needs.
std::optional<SwfHeader> ReadSwfHeader(std::span<const uint8_t> file);
std::optional<SwfHeader> ReadSwfHeaderFile(const std::filesystem::path& path);

struct Tag {
  uint16_t code = 0;
  std::span<const uint8_t> data;
};

struct SwfFile {
  SwfHeader header;
  std::vector<uint8_t> body;  // the unpacked file from the frame rectangle on
  size_t tagsOffset = 0;      // where the first tag starts within `body`
  bool truncated = false;     // the data ended before the declared length
};

// None when the signature is unknown or not even the header could be read. A body
// that ends early is kept as far as it goes (`truncated`).
std::optional<SwfFile> UnpackSwf(std::span<const uint8_t> file);

// The tags of a tag list, up to an End tag, the end of the data, or a tag whose
// length passes the data (`cut` set then).
std::vector<Tag> SplitTags(std::span<const uint8_t> data, bool* cut = nullptr);

}  // namespace ksx::swf
