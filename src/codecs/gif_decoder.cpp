#include "codecs/gif_decoder.h"

#include <cmath>
#include <cstring>

#include "base/byte_reader.h"
#include "base/numbers.h"
#include "codecs/gif_lzw.h"

namespace ksx {

namespace {

constexpr size_t kPrefixBytes = 4;
constexpr uint8_t kExtension = 0x21;
constexpr uint8_t kImage = 0x2C;
constexpr uint8_t kTrailer = 0x3B;
constexpr uint8_t kGraphicControl = 0xF9;
constexpr uint8_t kGraphicControlBytes = 4;

// What a graphic control extension says of the next image; the defaults stand for none.
struct GraphicControl {
  int32_t delay = 0;
  std::optional<uint8_t> transparentIndex;
  int32_t disposal = 0;
};

// A table of 2^(sizeBits + 1) entries of red, green, blue; none when the data ends first.
std::shared_ptr<const GifColourTable> ReadColourTable(ByteReader& in, int sizeBits) {
  const size_t entries = size_t(1) << (sizeBits + 1);
  const auto bytes = in.raw(entries * 3);
  if (!in.ok()) return nullptr;
  auto table = std::make_shared<GifColourTable>(entries);
  for (size_t i = 0; i < entries; ++i)
    (*table)[i] = bytes[i * 3] | uint32_t(bytes[i * 3 + 1]) << 8 | uint32_t(bytes[i * 3 + 2]) << 16;
  return table;
}

// Sub-blocks up to their terminator, appended to `joined` when given; false when the
// data ends before the terminator.
bool ReadSubBlocks(ByteReader& in, std::vector<uint8_t>* joined) {
  for (;;) {
    const uint8_t size = in.u8();
    if (!in.ok()) return false;
    if (size == 0) return true;
    const auto block = in.raw(size);
    if (!in.ok()) return false;
    if (joined) joined->insert(joined->end(), block.begin(), block.end());
  }
}

bool ReadExtension(ByteReader& in, GraphicControl& control) {
  const uint8_t label = in.u8();
  if (!in.ok()) return false;
  if (label != kGraphicControl) return ReadSubBlocks(in, nullptr);
  if (in.u8() != kGraphicControlBytes || !in.ok()) return false;
  const uint8_t packed = in.u8();
  GraphicControl c;
  c.delay = in.u16();
  const uint8_t transparent = in.u8();
  if (!in.ok()) return false;
  if (packed & 1) c.transparentIndex = transparent;
  c.disposal = (packed >> 2) & 7;
  control = c;
  return ReadSubBlocks(in, nullptr);
}

// Rows in the order an interlaced image stores them: every 8th from 0, every 8th from
// 4, every 4th from 2, every 2nd from 1.
std::vector<uint8_t> Deinterlace(const std::vector<uint8_t>& stored, size_t width, size_t height) {
  std::vector<uint8_t> rows(stored.size());
  constexpr size_t kStart[] = {0, 4, 2, 1};
  constexpr size_t kStep[] = {8, 8, 4, 2};
  size_t from = 0;
  for (int pass = 0; pass < 4; ++pass)
    for (size_t y = kStart[pass]; y < height; y += kStep[pass], ++from)
      std::memcpy(rows.data() + y * width, stored.data() + from * width, width);
  return rows;
}

// One image block after its 0x2C. `budget` is the count of pixels all frames may still
// take, so an animation of many large frames cannot exhaust memory.
bool ReadImage(ByteReader& in, const GifAnimation& animation,
               const GraphicControl& control, uint64_t& budget,
               std::vector<uint8_t>& lzw, GifFrame& frame) {
  frame.left = in.u16();
  frame.top = in.u16();
  frame.width = in.u16();
  frame.height = in.u16();
  const uint8_t packed = in.u8();
  if (!in.ok()) return false;
  frame.colours = animation.globalColours;
  if (packed & 0x80) {
    frame.colours = ReadColourTable(in, packed & 7);
    if (!frame.colours) return false;
  }
  const int minCodeSize = in.u8();
  if (!in.ok() || minCodeSize < 2 || minCodeSize > 8) return false;
  lzw.clear();
  if (!ReadSubBlocks(in, &lzw)) return false;
  frame.delay = control.delay;
  frame.transparentIndex = control.transparentIndex;
  frame.disposal = control.disposal;
  if (frame.width == 0 || frame.height == 0) return true;  // a frame of no pixels

  // Each frame must also fit as a 24-bit picture, the form it is drawn in.
  if (!PixelBlockBytes(frame.width, frame.height, 3)) return false;
  const uint64_t pixels = uint64_t(frame.width) * uint64_t(frame.height);
  if (pixels > budget) return false;
  budget -= pixels;
  frame.indexes.assign(pixels, 0);
  DecodeGifLzw(lzw, minCodeSize, frame.indexes);
  if (packed & 0x40) frame.indexes = Deinterlace(frame.indexes, size_t(frame.width), size_t(frame.height));
  return true;
}

}  // namespace

uint32_t GifFrame::colour(uint8_t index) const { return hasColour(index) ? (*colours)[index] : 0; }

uint32_t GifAnimation::backgroundColour() const {
  return globalColours && backgroundIndex < globalColours->size() ? (*globalColours)[backgroundIndex] : 0;
}

std::optional<GifAnimation> DecodeGifData(std::span<const uint8_t> gifData) {
  if (gifData.size() < kPrefixBytes) return std::nullopt;
  ByteReader in(gifData.subspan(kPrefixBytes));
  const auto signature = in.raw(6);
  if (!in.ok()) return std::nullopt;
  if (std::memcmp(signature.data(), "GIF87a", 6) != 0 && std::memcmp(signature.data(), "GIF89a", 6) != 0)
    return std::nullopt;

  GifAnimation animation;
  animation.width = in.u16();
  animation.height = in.u16();
  const uint8_t packed = in.u8();
  animation.backgroundIndex = in.u8();
  in.u8();  // pixel aspect ratio
  if (!in.ok()) return std::nullopt;
  animation.globalColours = std::make_shared<const GifColourTable>();
  if (packed & 0x80) {
    animation.globalColours = ReadColourTable(in, packed & 7);
    if (!animation.globalColours) return std::nullopt;
  }

  uint64_t budget = kMaxPixelBlockBytes;
  GraphicControl control;  // applies to the next image only
  std::vector<uint8_t> lzw;
  while (!in.atEnd()) {
    const uint8_t introducer = in.u8();
    if (introducer == kTrailer) break;
    if (introducer == kExtension) {
      if (!ReadExtension(in, control)) return std::nullopt;
    } else if (introducer == kImage) {
      GifFrame frame;
      if (!ReadImage(in, animation, control, budget, lzw, frame)) return std::nullopt;
      animation.frames.push_back(std::move(frame));
      control = {};
    } else {
      return std::nullopt;
    }
  }
  return animation;
}

int32_t FrameDelay(const GifAnimation& animation, size_t n) {
  if (n >= animation.frames.size()) return 0;
  const int32_t delay = animation.frames[n].delay;
  return delay == 0 && animation.frames.size() > 1 ? 10 : delay;
}

int32_t FrameInterval(int32_t delay, int32_t speedPercent) {
  return SaturateTo<int32_t>(std::trunc(double(delay) * 10 * double(speedPercent) * 0.01));
}

}  // namespace ksx
