#include "document/blocks.h"

#include <cstring>
#include <limits>
#include <span>

#include "document/inflate.h"
#include "codecs/jpeg_decoder.h"

namespace ksx {

namespace {

constexpr uint32_t kPackedMarker = 4'000'000'000u;
// Stored sizes from this value up are refused as corrupt.
constexpr uint32_t kFirstCorruptSize = 75'000'001;

constexpr const char* kCorrupted = "This file is corrupted";
constexpr const char* kUncompressFailed = "Uncompress failed";
constexpr const char* kCannotLoad = "ERROR 0: This file cannot be loaded!";
constexpr const char* kBadMethod = "Error 1001: Corrupted file";
constexpr const char* kDataFailed = "Uncompression failed (2)";

// width × height × bytes per pixel of two stored u32 sides, saturating instead of
// wrapping so that an absurd size stays absurd.
uint64_t SideBytes(uint32_t width, uint32_t height, unsigned bytesPerPixel) {
  uint64_t area = 0, bytes = 0;
  if (__builtin_mul_overflow(uint64_t(width), uint64_t(height), &area) ||
      __builtin_mul_overflow(area, uint64_t(bytesPerPixel), &bytes))
    return std::numeric_limits<uint64_t>::max();
  return bytes;
}

// Whether n more bytes are there; a document that ends early stops the read.
bool Need(ReadContext& ctx, uint64_t n) {
  if (ctx.in.has(n)) return true;
  ctx.stop();
  return false;
}

// Reads the values of a block header; false (and the read stopped) when they ran out.
bool HeaderRead(ReadContext& ctx) {
  if (ctx.in.ok()) return true;
  ctx.stop();
  return false;
}

// After a refused block the position is only known if its announced bytes are all
// there: skip them, or end the read rather than go on from the wrong place.
void SkipRefused(ReadContext& ctx, uint64_t n) {
  if (ctx.in.has(n))
    ctx.in.skip(n);
  else
    ctx.stop();
}

// Raw width × height × 3 pixels. Over the ceiling the picture is refused.
void ReadRawPixels(ReadContext& ctx, PictureBlock& b, uint32_t width, uint32_t height) {
  const uint64_t bytes = SideBytes(width, height, 3);
  if (bytes > kMaxPixelBlockBytes) {
    ctx.message(kCannotLoad);
    SkipRefused(ctx, bytes);
    return;
  }
  if (!Need(ctx, bytes)) return;
  const auto src = ctx.in.raw(bytes);
  if (bytes == 0) return;
  b.pixels.width = int32_t(width);
  b.pixels.height = int32_t(height);
  b.pixels.rgb.assign(src.begin(), src.end());
}

// A zlib stream inflated straight into the picture; it must give exactly
// width × height × 3 bytes.
void InflatePixels(ReadContext& ctx, PictureBlock& b, std::span<const uint8_t> packed,
                   uint32_t width, uint32_t height) {
  const uint64_t bytes = SideBytes(width, height, 3);
  if (bytes == 0) {
    if (!InflateZlibExact(packed, {})) ctx.message(kUncompressFailed);
    return;
  }
  std::optional<PixelBuffer> pic;
  if (PlausiblePlainSize(packed.size(), bytes)) pic = PixelBuffer::Make(width, height);
  if (!pic || !InflateZlibExact(packed, pic->rgb)) {
    ctx.message(kUncompressFailed);
    return;
  }
  b.pixels = std::move(*pic);
}

void ReadJpeg(ReadContext& ctx, PictureBlock& b, uint32_t n) {
  if (!Need(ctx, n)) return;
  const auto data = ctx.in.raw(n);
  b.jpeg.assign(data.begin(), data.end());
  // A picture that does not decode is simply absent; the decoder shows nothing.
  if (auto pic = LoadJpegMemory(b.jpeg)) b.pixels = std::move(*pic);
}

void ReadFirstForm(ReadContext& ctx, PictureBlock& b, uint32_t width, uint32_t height) {
  uint32_t n = ctx.in.u32();
  const bool packed = n == kPackedMarker;
  if (packed) n = ctx.in.u32();
  if (!HeaderRead(ctx)) return;
  if (n >= kFirstCorruptSize) {
    b.layout = packed ? BlockLayout::FirstZlib : BlockLayout::FirstJpeg;
    ctx.message(kCorrupted);
    SkipRefused(ctx, n);
  } else if (n == 0) {
    b.layout = packed ? BlockLayout::FirstZlibRaw : BlockLayout::FirstRaw;
    ReadRawPixels(ctx, b, width, height);
  } else if (packed) {
    b.layout = BlockLayout::FirstZlib;
    if (Need(ctx, n)) InflatePixels(ctx, b, ctx.in.raw(n), width, height);
  } else {
    b.layout = BlockLayout::FirstJpeg;
    ReadJpeg(ctx, b, n);
  }
}

void ReadSecondForm(ReadContext& ctx, PictureBlock& b, uint32_t width, uint32_t height) {
  const uint32_t method = ctx.in.u32();
  if (!HeaderRead(ctx)) return;
  switch (method) {
    case 0: {
      const uint32_t plainSize = ctx.in.u32();
      if (!HeaderRead(ctx)) return;
      if (plainSize >= kFirstCorruptSize) {
        ctx.message(kCorrupted);
        // The packed size after it tells how far the block reaches.
        if (!Need(ctx, 4)) return;
        const uint32_t packedSize = ctx.in.u32();
        b.layout = packedSize == 0 ? BlockLayout::SecondStored : BlockLayout::SecondZlib;
        SkipRefused(ctx, packedSize == 0 ? plainSize : packedSize);
        return;
      }
      const uint32_t packedSize = ctx.in.u32();
      if (!HeaderRead(ctx)) return;
      b.layout = packedSize == 0 ? BlockLayout::SecondStored : BlockLayout::SecondZlib;
      const uint32_t count = packedSize == 0 ? plainSize : packedSize;
      if (!Need(ctx, count)) return;
      const auto data = ctx.in.raw(count);
      // The block must hold exactly the picture its header announced.
      if (plainSize != SideBytes(width, height, 3)) {
        ctx.message(kUncompressFailed);
      } else if (packedSize != 0) {
        InflatePixels(ctx, b, data, width, height);
      } else if (plainSize != 0) {
        b.pixels.width = int32_t(width);
        b.pixels.height = int32_t(height);
        b.pixels.rgb.assign(data.begin(), data.end());
      }
      return;
    }
    case 1: {
      const uint32_t n = ctx.in.u32();
      if (!HeaderRead(ctx)) return;
      if (n >= kFirstCorruptSize) {
        b.layout = BlockLayout::SecondJpeg;
        ctx.message(kCorrupted);
        SkipRefused(ctx, n);
      } else if (n == 0) {
        b.layout = BlockLayout::SecondRaw1;
        ReadRawPixels(ctx, b, width, height);
      } else {
        b.layout = BlockLayout::SecondJpeg;
        ReadJpeg(ctx, b, n);
      }
      return;
    }
    case 2:
      b.layout = BlockLayout::SecondRaw2;
      ReadRawPixels(ctx, b, width, height);
      return;
    default:
      // Nothing tells how long the block is: the rest of the document cannot be found.
      ctx.message(kBadMethod);
      ctx.stop();
      return;
  }
}

// Runs a block reader and, for tools that write documents back, keeps every byte
// it consumed.
template <typename Read>
PictureBlock ReadKeeping(ReadContext& ctx, Read read) {
  const size_t start = ctx.in.position();
  PictureBlock b;
  read(b);
  if (ctx.keepStored() && ctx.in.ok()) {
    const auto all = ctx.in.whole().subspan(start, ctx.in.position() - start);
    b.stored.assign(all.begin(), all.end());
  }
  return b;
}

// u32 width (the packed-form width announces `readForm` and is followed by the real
// width), u32 height, then raw pixels or that form.
PictureBlock ReadAnnouncedPicture(ReadContext& ctx,
                                  void (*readForm)(ReadContext&, PictureBlock&, uint32_t, uint32_t)) {
  return ReadKeeping(ctx, [&](PictureBlock& b) {
    uint32_t width = ctx.in.u32();
    const bool announced = width == kPackedFormWidth;
    if (announced) width = ctx.in.u32();
    const uint32_t height = ctx.in.u32();
    if (!HeaderRead(ctx)) return;
    b.storedWidth = int32_t(width);
    b.storedHeight = int32_t(height);
    if (announced)
      readForm(ctx, b, width, height);
    else
      ReadRawPixels(ctx, b, width, height);
  });
}

}  // namespace

PictureBlock ReadBackgroundPicture(ReadContext& ctx) { return ReadAnnouncedPicture(ctx, ReadFirstForm); }

PictureBlock ReadObjectPicture(ReadContext& ctx) { return ReadAnnouncedPicture(ctx, ReadSecondForm); }

PictureBlock ReadMaskPicture(ReadContext& ctx) {
  return ReadKeeping(ctx, [&](PictureBlock& b) {
    const uint32_t width = ctx.in.u32();
    const uint32_t height = ctx.in.u32();
    if (!HeaderRead(ctx)) return;
    b.storedWidth = int32_t(width);
    b.storedHeight = int32_t(height);
    ReadSecondForm(ctx, b, width, height);
  });
}

PictureBlock ReadBackdropPicture(ReadContext& ctx, int32_t width, int32_t height) {
  return ReadKeeping(ctx, [&](PictureBlock& b) {
    b.storedWidth = width;
    b.storedHeight = height;
    const uint32_t n = ctx.in.u32();
    if (!HeaderRead(ctx)) return;
    if (n >= kFirstCorruptSize) {
      b.layout = BlockLayout::BackdropJpeg;
      ctx.message(kCorrupted);
      SkipRefused(ctx, n);
    } else if (n == 0) {
      b.layout = BlockLayout::BackdropRaw;
      ReadRawPixels(ctx, b, uint32_t(width), uint32_t(height));
    } else {
      b.layout = BlockLayout::BackdropJpeg;
      ReadJpeg(ctx, b, n);
    }
  });
}

DataBlock ReadDataBlock(ReadContext& ctx) {
  DataBlock block;
  const size_t start = ctx.in.position();
  const uint32_t plainSize = ctx.in.u32();
  if (!HeaderRead(ctx) || plainSize == 0) return block;
  const uint32_t packedSize = ctx.in.u32();
  if (!HeaderRead(ctx)) return block;
  block.packed = packedSize != 0;
  const uint32_t count = block.packed ? packedSize : plainSize;
  if (!Need(ctx, count)) return block;
  const auto data = ctx.in.raw(count);
  if (!block.packed) {
    block.data.assign(data.begin(), data.end());
  } else if (plainSize > kMaxPixelBlockBytes || !PlausiblePlainSize(packedSize, plainSize)) {
    // Transition data is small; a size like this is not a real block.
    ctx.message(kDataFailed);
  } else {
    block.data.resize(plainSize);
    if (!InflateZlibExact(data, block.data)) {
      block.data.clear();
      ctx.message(kDataFailed);
    }
  }
  if (ctx.keepStored()) {
    const auto all = ctx.in.whole().subspan(start, ctx.in.position() - start);
    block.stored.assign(all.begin(), all.end());
  }
  return block;
}

MetafileBlock ReadMetafile(ReadContext& ctx) {
  MetafileBlock block;
  if (!Need(ctx, 28)) return block;
  const auto header = ctx.in.raw(24);
  block.header.assign(header.begin(), header.end());
  const uint32_t n = ctx.in.u32();
  if (n > 0 && Need(ctx, n)) {
    const auto bits = ctx.in.raw(n);
    block.bits.assign(bits.begin(), bits.end());
  }
  return block;
}

// ---- Writing ----

namespace {

bool IsJpegLayout(BlockLayout layout) {
  return layout == BlockLayout::FirstJpeg || layout == BlockLayout::SecondJpeg ||
         layout == BlockLayout::BackdropJpeg;
}

// The pixels to write, or none when the block has no well-formed picture.
const PixelBuffer* SoundPixels(const PictureBlock& b) {
  const auto& p = b.pixels;
  if (p.empty() || p.rgb.size() != SideBytes(uint32_t(p.width), uint32_t(p.height), 3))
    return nullptr;
  return &p;
}

// JPEG data is written as it came; a JPEG layout without its data falls back to
// the packed form of the same family (`fallback`), as there is no encoder.
bool HasJpeg(const PictureBlock& b) {
  return IsJpegLayout(b.layout) && !b.jpeg.empty() && b.jpeg.size() < kFirstCorruptSize;
}

struct Size {
  uint32_t width = 0, height = 0;
};

// The width and height the block header carries: those of the JPEG data's block as
// read, else those of the pixels written; an empty picture keeps a stored size that
// needs no pixel bytes.
Size HeaderSize(const PictureBlock& b) {
  if (HasJpeg(b)) return {uint32_t(b.storedWidth), uint32_t(b.storedHeight)};
  if (const PixelBuffer* p = SoundPixels(b)) return {uint32_t(p->width), uint32_t(p->height)};
  if (SideBytes(uint32_t(b.storedWidth), uint32_t(b.storedHeight), 3) == 0)
    return {uint32_t(b.storedWidth), uint32_t(b.storedHeight)};
  return {};
}

void WritePixels(ByteWriter& out, const PictureBlock& b) {
  if (const PixelBuffer* p = SoundPixels(b)) out.raw(p->rgb);
}

std::span<const uint8_t> PixelBytes(const PictureBlock& b) {
  const PixelBuffer* p = SoundPixels(b);
  return p ? std::span<const uint8_t>(p->rgb) : std::span<const uint8_t>();
}

// A packed stream the reader accepts, or empty when it cannot be made.
std::vector<uint8_t> PackPixels(const PictureBlock& b) {
  auto packed = DeflateZlib(PixelBytes(b));
  if (packed.size() >= kFirstCorruptSize) packed.clear();
  return packed;
}

void WriteFirstForm(ByteWriter& out, const PictureBlock& b, BlockLayout layout) {
  switch (layout) {
    case BlockLayout::FirstJpeg:
      out.u32(uint32_t(b.jpeg.size()));
      out.raw(b.jpeg);
      return;
    case BlockLayout::FirstZlib: {
      const auto packed = PackPixels(b);
      if (!packed.empty()) {
        out.u32(kPackedMarker);
        out.u32(uint32_t(packed.size()));
        out.raw(packed);
        return;
      }
      out.u32(kPackedMarker);
      out.u32(0);
      WritePixels(out, b);
      return;
    }
    case BlockLayout::FirstZlibRaw:
      out.u32(kPackedMarker);
      out.u32(0);
      WritePixels(out, b);
      return;
    default:
      out.u32(0);
      WritePixels(out, b);
      return;
  }
}

void WriteSecondForm(ByteWriter& out, const PictureBlock& b, BlockLayout layout) {
  const uint32_t plainSize = uint32_t(PixelBytes(b).size());
  switch (layout) {
    case BlockLayout::SecondJpeg:
      out.u32(1);
      out.u32(uint32_t(b.jpeg.size()));
      out.raw(b.jpeg);
      return;
    case BlockLayout::SecondZlib: {
      const auto packed = PackPixels(b);
      out.u32(0);
      out.u32(plainSize);
      out.u32(uint32_t(packed.size()));
      if (packed.empty())
        WritePixels(out, b);
      else
        out.raw(packed);
      return;
    }
    case BlockLayout::SecondStored:
      out.u32(0);
      out.u32(plainSize);
      out.u32(0);
      WritePixels(out, b);
      return;
    case BlockLayout::SecondRaw1:
      out.u32(1);
      out.u32(0);
      WritePixels(out, b);
      return;
    default:
      out.u32(2);
      WritePixels(out, b);
      return;
  }
}

// The first-form layout closest to any layout.
BlockLayout AsFirstForm(const PictureBlock& b) {
  switch (b.layout) {
    case BlockLayout::FirstRaw:
    case BlockLayout::FirstZlibRaw:
    case BlockLayout::FirstZlib:
      return b.layout;
    case BlockLayout::SecondZlib:
      return BlockLayout::FirstZlib;
    case BlockLayout::FirstJpeg:
    case BlockLayout::SecondJpeg:
    case BlockLayout::BackdropJpeg:
      return HasJpeg(b) ? BlockLayout::FirstJpeg : BlockLayout::FirstZlib;
    default:
      return BlockLayout::FirstRaw;
  }
}

// The second-form layout closest to any layout; `plain` is the layout a Raw block
// takes when it must be written in the second form.
BlockLayout AsSecondForm(const PictureBlock& b, BlockLayout plain) {
  switch (b.layout) {
    case BlockLayout::SecondStored:
    case BlockLayout::SecondZlib:
    case BlockLayout::SecondRaw1:
    case BlockLayout::SecondRaw2:
      return b.layout;
    case BlockLayout::FirstZlib:
      return BlockLayout::SecondZlib;
    case BlockLayout::FirstZlibRaw:
      return BlockLayout::SecondStored;
    case BlockLayout::FirstJpeg:
    case BlockLayout::SecondJpeg:
    case BlockLayout::BackdropJpeg:
      return HasJpeg(b) ? BlockLayout::SecondJpeg : BlockLayout::SecondZlib;
    case BlockLayout::Raw:
      return plain;
    default:
      return BlockLayout::SecondRaw2;
  }
}

// The writer side of ReadAnnouncedPicture: raw pixels straight after the size, or the
// packed-form marker, the size and `writeForm`.
template <typename WriteForm>
void WriteAnnouncedPicture(ByteWriter& out, const PictureBlock& b, WriteForm writeForm) {
  if (!b.stored.empty()) return out.raw(b.stored);
  const Size size = HeaderSize(b);
  // A raw picture whose width is the form marker can only be told apart in a form.
  if (b.layout == BlockLayout::Raw && size.width != kPackedFormWidth) {
    out.u32(size.width);
    out.u32(size.height);
    WritePixels(out, b);
    return;
  }
  out.u32(kPackedFormWidth);
  out.u32(size.width);
  out.u32(size.height);
  writeForm();
}

}  // namespace

void WriteBackgroundPicture(ByteWriter& out, const PictureBlock& b) {
  WriteAnnouncedPicture(out, b, [&] { WriteFirstForm(out, b, AsFirstForm(b)); });
}

void WriteObjectPicture(ByteWriter& out, const PictureBlock& b) {
  WriteAnnouncedPicture(out, b, [&] { WriteSecondForm(out, b, AsSecondForm(b, BlockLayout::SecondRaw2)); });
}

void WriteMaskPicture(ByteWriter& out, const PictureBlock& b) {
  if (!b.stored.empty()) return out.raw(b.stored);
  const Size size = HeaderSize(b);
  out.u32(size.width);
  out.u32(size.height);
  WriteSecondForm(out, b, AsSecondForm(b, BlockLayout::SecondZlib));
}

void WriteBackdropPicture(ByteWriter& out, const PictureBlock& b) {
  if (!b.stored.empty()) return out.raw(b.stored);
  if (HasJpeg(b)) {
    out.u32(uint32_t(b.jpeg.size()));
    out.raw(b.jpeg);
    return;
  }
  out.u32(0);
  WritePixels(out, b);
}

void WriteDataBlock(ByteWriter& out, const DataBlock& block) {
  if (!block.stored.empty()) return out.raw(block.stored);
  out.u32(uint32_t(block.data.size()));
  if (block.data.empty()) return;
  const auto packed = block.packed ? DeflateZlib(block.data) : std::vector<uint8_t>();
  out.u32(uint32_t(packed.size()));
  out.raw(packed.empty() ? std::span<const uint8_t>(block.data) : std::span<const uint8_t>(packed));
}

void WriteMetafile(ByteWriter& out, const MetafileBlock& block) {
  // The header is fixed-size: pad or cut so the record stays readable.
  std::vector<uint8_t> header = block.header;
  header.resize(24, 0);
  out.raw(header);
  out.u32(uint32_t(block.bits.size()));
  out.raw(block.bits);
}

}  // namespace ksx
