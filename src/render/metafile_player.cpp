#include "render/metafile_player.h"

#include <cstring>
#include <span>

#include "render/metafile_device.h"
#include "render/metafile_frame.h"
#include "render/metafile_records.h"

namespace ksx {
namespace {

// No picture an authoring tool wrote comes near this many records.
constexpr size_t kMaxRecords = 1 << 20;
constexpr uint32_t kEndOfFile = 14;

}  // namespace

bool MetafilePlayer::play(const MetafileBlock& metafile, const Rect& target) {
  const std::span<const uint8_t> bits(metafile.bits);
  const std::optional<EmfHeaderInfo> header = ReadEmfHeader(bits);
  if (!header) return false;
  const std::optional<Affine> frame = FrameToTarget(ReadPlaceableHeader(metafile.header), *header, target);
  if (!frame) return false;
  MetafileDevice device(canvas_, fonts_, *header, *frame);
  size_t at = header->headerBytes;
  for (size_t n = 0; n < kMaxRecords && bits.size() - at >= 8; ++n) {
    uint32_t type, size;
    std::memcpy(&type, bits.data() + at, 4);
    std::memcpy(&size, bits.data() + at + 4, 4);
    // A size that cannot be a record leaves no way to find the next one.
    if (size < 8 || size % 4 != 0 || size > bits.size() - at) break;
    if (type == kEndOfFile) break;
    PlayRecord(device, EmfRecord{type, bits.subspan(at, size)});
    at += size;
  }
  return true;
}

}  // namespace ksx
