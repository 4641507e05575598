/*
 * Tests reading and writing of picture blocks in the four slots (background, object, mask and
 * backdrop), each of which allows its own set of byte layouts. Cases are built by hand with
 * ByteWriter, read through ReadSlot, checked for layout, pixels, messages and end position, and
 * then written back with WriteSlot. The tests cover an exact round trip for every layout, the form
 * chosen for blocks made in memory, refusal of sizes over the limit, broken or wrong-sized zlib
 * data, JPEG data that will not decode, and input cut short.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "base/byte_writer.h"
#include "document/blocks.h"
#include "document/blocks_test_support.h"
#include "document/inflate.h"
#include "codecs/jpeg_decoder.h"

namespace ksx {
namespace {

using testing::Pattern;
using testing::Reading;

// In the first form, this value placed after width and height means a packed length follows.
// Without it, a non-zero length means JPEG data.
constexpr uint32_t kMarker = 4'000'000'000u;
constexpr uint32_t kAfter = 0xCAFEBABE;  // a value placed after a block to check the position
// The exact messages the reader reports for a refused size, a corrupt length and a failed inflate.
constexpr const char* kCannotLoad = "ERROR 0: This file cannot be loaded!";
constexpr const char* kCorrupted = "This file is corrupted";
constexpr const char* kUncompress = "Uncompress failed";

// Chooses which reader and writer pair a case goes through.
enum class Slot { Background, Object, Mask, Backdrop };

// The backdrop's size comes from the document header; these tests use the picture's.
struct BackdropSize {
  int32_t width = 5, height = 3;
};

// Only the backdrop reader takes a size, because its block has no width or height of its own.
PictureBlock ReadSlot(Slot slot, ReadContext& ctx, BackdropSize size = {}) {
  switch (slot) {
    case Slot::Background: return ReadBackgroundPicture(ctx);
    case Slot::Object: return ReadObjectPicture(ctx);
    case Slot::Mask: return ReadMaskPicture(ctx);
    case Slot::Backdrop: return ReadBackdropPicture(ctx, size.width, size.height);
  }
  // Reached only for a Slot value outside the enum.
  return {};
}

std::vector<uint8_t> WriteSlot(Slot slot, const PictureBlock& b) {
  ByteWriter out;
  switch (slot) {
    case Slot::Background: WriteBackgroundPicture(out, b); break;
    case Slot::Object: WriteObjectPicture(out, b); break;
    case Slot::Mask: WriteMaskPicture(out, b); break;
    case Slot::Backdrop: WriteBackdropPicture(out, b); break;
  }
  return out.take();
}

using Build = std::function<void(ByteWriter&)>;

std::vector<uint8_t> Bytes(const Build& build) {
  ByteWriter w;
  build(w);
  return w.take();
}

// The 45 picture bytes cut or padded with 0x55 to plainBytes and then deflated, e.g. 44 drops the
// last byte and 46 adds one 0x55.
std::vector<uint8_t> Packed(size_t plainBytes) {
  std::vector<uint8_t> plain(Pattern(5, 3).rgb);
  plain.resize(plainBytes, 0x55);
  return DeflateZlib(plain);
}

std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const PixelBuffer kPicture = Pattern(5, 3);  // 45 bytes
const std::vector<uint8_t> kZ = DeflateZlib(kPicture.rgb);
// An 8x8 JPEG. Being lossy, its decoded pixels are compared with LoadJpegMemory's output, not with
// the pattern it came from.
const std::vector<uint8_t> kJpeg = testing::EncodeJpeg(Pattern(8, 8));

// Every stored layout, written out by hand in the document's encoding: the reader
// must find the layout and the pixels, and the writer must give the same bytes back.
TEST(PictureBlocks, EveryLayoutReadsAndWritesBackTheSameBytes) {
  const PixelBuffer jpegPixels = *LoadJpegMemory(kJpeg);
  const auto& P = kPicture.rgb;
  // The packed and JPEG lengths that the hand-built blocks announce.
  const uint32_t nz = uint32_t(kZ.size()), nj = uint32_t(kJpeg.size());
  struct Case {
    const char* name;
    Slot slot;
    Build build;
    BlockLayout layout;
    bool jpeg;
  };
  // Raw is width, height, pixels. The first form is 600000, width, height, then n: 0 means raw
  // pixels and non-zero means n bytes of JPEG; kMarker before n means n bytes of zlib, or raw
  // pixels when n is 0. The second form is 600000, width, height, method: method 0 has a plain
  // size and a packed size, with 0 meaning stored; method 1 has n, with 0 meaning raw and
  // otherwise JPEG; method 2 is raw pixels. A mask starts straight at width. A backdrop is just n
  // and the data.
  const std::vector<Case> cases = {
      {"background raw", Slot::Background, [&](ByteWriter& w) { w.u32(5), w.u32(3), w.raw(P); }, BlockLayout::Raw, false},
      {"first form n=0", Slot::Background,
       [&](ByteWriter& w) { w.u32(600000), w.u32(5), w.u32(3), w.u32(0), w.raw(P); }, BlockLayout::FirstRaw, false},
      {"first form marker then n=0 is raw", Slot::Background,
       [&](ByteWriter& w) { w.u32(600000), w.u32(5), w.u32(3), w.u32(kMarker), w.u32(0), w.raw(P); },
       BlockLayout::FirstZlibRaw, false},
      {"first form packed", Slot::Background,
       [&](ByteWriter& w) { w.u32(600000), w.u32(5), w.u32(3), w.u32(kMarker), w.u32(nz), w.raw(kZ); },
       BlockLayout::FirstZlib, false},
      {"first form jpeg", Slot::Background,
       [&](ByteWriter& w) { w.u32(600000), w.u32(1), w.u32(1), w.u32(nj), w.raw(kJpeg); }, BlockLayout::FirstJpeg,
       true},
      {"object raw", Slot::Object, [&](ByteWriter& w) { w.u32(5), w.u32(3), w.raw(P); }, BlockLayout::Raw, false},
      {"method 0 stored", Slot::Object,
       [&](ByteWriter& w) { w.u32(600000), w.u32(5), w.u32(3), w.u32(0), w.u32(45), w.u32(0), w.raw(P); },
       BlockLayout::SecondStored, false},
      {"method 0 packed", Slot::Object,
       [&](ByteWriter& w) { w.u32(600000), w.u32(5), w.u32(3), w.u32(0), w.u32(45), w.u32(nz), w.raw(kZ); },
       BlockLayout::SecondZlib, false},
      {"method 1 jpeg", Slot::Object,
       [&](ByteWriter& w) { w.u32(600000), w.u32(2), w.u32(2), w.u32(1), w.u32(nj), w.raw(kJpeg); },
       BlockLayout::SecondJpeg, true},
      {"method 1 n=0", Slot::Object,
       [&](ByteWriter& w) { w.u32(600000), w.u32(5), w.u32(3), w.u32(1), w.u32(0), w.raw(P); },
       BlockLayout::SecondRaw1, false},
      {"method 2", Slot::Object, [&](ByteWriter& w) { w.u32(600000), w.u32(5), w.u32(3), w.u32(2), w.raw(P); },
       BlockLayout::SecondRaw2, false},
      {"mask packed", Slot::Mask, [&](ByteWriter& w) { w.u32(5), w.u32(3), w.u32(0), w.u32(45), w.u32(nz), w.raw(kZ); },
       BlockLayout::SecondZlib, false},
      {"mask stored", Slot::Mask, [&](ByteWriter& w) { w.u32(5), w.u32(3), w.u32(0), w.u32(45), w.u32(0), w.raw(P); },
       BlockLayout::SecondStored, false},
      {"mask method 2", Slot::Mask, [&](ByteWriter& w) { w.u32(5), w.u32(3), w.u32(2), w.raw(P); },
       BlockLayout::SecondRaw2, false},
      {"backdrop raw", Slot::Backdrop, [&](ByteWriter& w) { w.u32(0), w.raw(P); }, BlockLayout::BackdropRaw, false},
      {"backdrop jpeg", Slot::Backdrop, [&](ByteWriter& w) { w.u32(nj), w.raw(kJpeg); }, BlockLayout::BackdropJpeg,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto block = Bytes(c.build);
    Reading r(Concat(block, Bytes([](ByteWriter& w) { w.u32(kAfter); })));
    const PictureBlock b = ReadSlot(c.slot, r.ctx);
    EXPECT_EQ(r.in.u32(), kAfter);
    EXPECT_EQ(r.messages(), "");
    EXPECT_EQ(b.layout, c.layout);
    // For JPEG layouts the size comes from the decoded data, not from the width and height in the
    // header, which here say 1x1 or 2x2.
    const PixelBuffer& want = c.jpeg ? jpegPixels : kPicture;
    EXPECT_EQ(b.pixels.width, want.width);
    EXPECT_EQ(b.pixels.height, want.height);
    EXPECT_EQ(b.pixels.rgb, want.rgb);
    EXPECT_EQ(b.jpeg, c.jpeg ? kJpeg : std::vector<uint8_t>());
    EXPECT_TRUE(b.stored.empty());
    EXPECT_EQ(WriteSlot(c.slot, b), block);

    // Kept bytes are the whole block and win over the pixels when writing.
    Reading keep(block, 30, true);
    PictureBlock k = ReadSlot(c.slot, keep.ctx);
    EXPECT_EQ(k.stored, block);
    // Zeroing the pixels shows that the kept bytes are what gets written.
    k.pixels.rgb.assign(k.pixels.rgb.size(), 0);
    EXPECT_EQ(WriteSlot(c.slot, k), block);
  }
}

// Blocks made in memory (no stored size, any layout) are written in the nearest form
// the slot allows and read back with their pixels.
TEST(PictureBlocks, BuiltBlocksWriteInTheSlotsForm) {
  struct Case {
    Slot slot;
    BlockLayout given, readBack;
  };
  // A layout the slot lacks is mapped to one it has: a background has only Raw and First forms, an
  // object or mask only Raw and Second forms, and a backdrop only raw. A mask has no plain raw
  // form, so it packs, and a JPEG layout with no JPEG bytes is packed with zlib.
  const std::vector<Case> cases = {
      {Slot::Background, BlockLayout::Raw, BlockLayout::Raw},
      {Slot::Background, BlockLayout::FirstZlib, BlockLayout::FirstZlib},
      {Slot::Background, BlockLayout::SecondZlib, BlockLayout::FirstZlib},
      {Slot::Background, BlockLayout::FirstJpeg, BlockLayout::FirstZlib},  // no JPEG data to emit
      {Slot::Object, BlockLayout::Raw, BlockLayout::Raw},
      {Slot::Object, BlockLayout::FirstZlib, BlockLayout::SecondZlib},
      {Slot::Object, BlockLayout::FirstZlibRaw, BlockLayout::SecondStored},
      {Slot::Object, BlockLayout::BackdropRaw, BlockLayout::SecondRaw2},
      {Slot::Mask, BlockLayout::Raw, BlockLayout::SecondZlib},
      {Slot::Mask, BlockLayout::SecondRaw1, BlockLayout::SecondRaw1},
      {Slot::Backdrop, BlockLayout::FirstZlib, BlockLayout::BackdropRaw},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.given));
    PictureBlock b;
    b.pixels = kPicture;
    b.layout = c.given;
    Reading r(WriteSlot(c.slot, b));
    const PictureBlock back = ReadSlot(c.slot, r.ctx);
    // The reader must use up exactly the bytes the writer made.
    EXPECT_TRUE(r.in.atEnd());
    EXPECT_EQ(back.layout, c.readBack);
    EXPECT_EQ(back.pixels.rgb, kPicture.rgb);
    EXPECT_EQ(back.pixels.width, 5);
  }
}

// A raw picture 600000 pixels wide would read as the form announcement.
TEST(PictureBlocks, RawPictureAsWideAsTheFormMarkerIsWrittenInAForm) {
  PictureBlock b;
  // A one-row picture 600000 wide, whose width would read as the first-form announcement if
  // written raw.
  b.pixels = Pattern(600000, 1);
  for (Slot slot : {Slot::Background, Slot::Object}) {
    Reading r(WriteSlot(slot, b));
    const PictureBlock back = ReadSlot(slot, r.ctx);
    EXPECT_TRUE(r.in.atEnd());
    EXPECT_EQ(back.pixels.width, 600000);
    EXPECT_EQ(back.pixels.rgb, b.pixels.rgb);
  }
}

TEST(PictureBlocks, EmptyPictureIsNoPictureAndNoMessage) {
  // Width 0 and height 7 make an empty picture, so no pixel bytes follow and none are read.
  const auto block = Bytes([](ByteWriter& w) { w.u32(0), w.u32(7); });
  Reading r(block);
  const PictureBlock b = ReadObjectPicture(r.ctx);
  EXPECT_TRUE(r.in.atEnd());
  EXPECT_FALSE(b.hasPixels());
  EXPECT_EQ(r.messages(), "");
  EXPECT_EQ(WriteSlot(Slot::Object, b), block);
}

// A refused block is skipped when its announced bytes are all there, and ends the
// read when they are not, so nothing is read from a wrong position.
TEST(PictureBlocks, RefusedBlocksSkipTheirBytesOrStopTheRead) {
  struct Case {
    const char* name;
    Slot slot;
    Build header;
    // For a raw refusal this is width × height × 3, e.g. 5000 × 5001 × 3 = 75,015,000. Elsewhere
    // it is the announced length, all set just above 75,000,000.
    uint64_t announced;  // bytes the refused block covers after its header
    const char* message;
    BackdropSize backdrop = {};
  };
  // One byte over the largest length that is still accepted.
  const uint64_t big = 75'000'001;
  const std::vector<Case> cases = {
      {"raw background over the ceiling", Slot::Background, [](ByteWriter& w) { w.u32(5000), w.u32(5001); },
       75'015'000, kCannotLoad},
      {"raw object picture over the ceiling", Slot::Object, [](ByteWriter& w) { w.u32(5001), w.u32(5000); },
       75'015'000, kCannotLoad},
      {"first form n too large", Slot::Background,
       [](ByteWriter& w) { w.u32(600000), w.u32(1), w.u32(1), w.u32(75'000'001); }, big, kCorrupted},
      {"first form packed n too large", Slot::Background,
       [](ByteWriter& w) { w.u32(600000), w.u32(1), w.u32(1), w.u32(kMarker), w.u32(75'000'001); }, big,
       kCorrupted},
      {"first form raw over the ceiling", Slot::Background,
       [](ByteWriter& w) { w.u32(600000), w.u32(5000), w.u32(5001), w.u32(0); }, 75'015'000, kCannotLoad},
      {"method 0 plain size too large, packed", Slot::Object,
       [](ByteWriter& w) { w.u32(600000), w.u32(1), w.u32(1), w.u32(0), w.u32(75'000'001), w.u32(10); }, 10,
       kCorrupted},
      {"method 0 plain size too large, stored", Slot::Object,
       [](ByteWriter& w) { w.u32(600000), w.u32(1), w.u32(1), w.u32(0), w.u32(75'000'001), w.u32(0); }, big,
       kCorrupted},
      {"method 1 n too large", Slot::Object,
       [](ByteWriter& w) { w.u32(600000), w.u32(1), w.u32(1), w.u32(1), w.u32(75'000'001); }, big, kCorrupted},
      {"method 2 over the ceiling", Slot::Mask, [](ByteWriter& w) { w.u32(5000), w.u32(5001), w.u32(2); },
       75'015'000, kCannotLoad},
      {"backdrop n too large", Slot::Backdrop, [](ByteWriter& w) { w.u32(75'000'001); }, big, kCorrupted},
      {"backdrop raw over the ceiling", Slot::Backdrop, [](ByteWriter& w) { w.u32(0); }, 75'015'000, kCannotLoad,
       {5000, 5001}},
      {"sizes whose product overflows", Slot::Object, [](ByteWriter& w) { w.u32(0xFFFFFFFF), w.u32(0xFFFFFFFF); },
       UINT64_MAX, kCannotLoad},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto header = Bytes(c.header);
    // The overflowing case can't be built with all its bytes present, so only the cut-short half
    // runs.
    if (c.announced != UINT64_MAX) {
      std::vector<uint8_t> bytes = header;
      // The announced bytes are all there, followed by the sentinel: the reader has to skip
      // exactly that many bytes.
      bytes.resize(header.size() + c.announced, 0x11);
      bytes = Concat(std::move(bytes), Bytes([](ByteWriter& w) { w.u32(kAfter); }));
      Reading present(std::move(bytes));
      const PictureBlock b = ReadSlot(c.slot, present.ctx, c.backdrop);
      EXPECT_FALSE(b.hasPixels());
      EXPECT_EQ(present.messages(), c.message);
      EXPECT_EQ(present.in.u32(), kAfter);
      EXPECT_FALSE(present.outcome.truncated);
    }
    std::vector<uint8_t> cut = header;
    // At most 16 bytes and always fewer than announced, so the skip runs out of input and the read
    // stops.
    cut.resize(header.size() + std::min<uint64_t>(16, c.announced - 1), 0x11);
    Reading absent(std::move(cut));
    const PictureBlock b = ReadSlot(c.slot, absent.ctx, c.backdrop);
    EXPECT_FALSE(b.hasPixels());
    EXPECT_EQ(absent.messages(), c.message);
    EXPECT_TRUE(absent.outcome.truncated);
    EXPECT_TRUE(absent.ctx.stopped());
  }
}

TEST(PictureBlocks, UnknownMethodStopsTheRead) {
  // Method 3 is none of the known ones, so the read stops even though bytes follow.
  Reading r(Bytes([](ByteWriter& w) { w.u32(600000), w.u32(1), w.u32(1), w.u32(3), w.u32(0), w.u32(0); }));
  EXPECT_FALSE(ReadObjectPicture(r.ctx).hasPixels());
  EXPECT_EQ(r.messages(), "Error 1001: Corrupted file");
  EXPECT_TRUE(r.outcome.truncated);
}

// Packed blocks that do not give exactly the announced picture: the block's bytes
// are consumed, there is no picture, and reading goes on.
TEST(PictureBlocks, PackedPicturesOfTheWrongSizeOrBrokenAreDropped) {
  auto broken = kZ;
  // Flipping a byte in the middle of the stream breaks either the deflate data or its checksum.
  broken[broken.size() / 2] ^= 0x5A;
  // Drops the last four bytes, the zlib Adler-32 checksum trailer.
  const auto cut = std::vector<uint8_t>(kZ.begin(), kZ.end() - 4);
  const auto short44 = Packed(44), long46 = Packed(46);
  const auto P44 = std::vector<uint8_t>(kPicture.rgb.begin(), kPicture.rgb.end() - 1);
  // Builds a method 0 object block with a given plain size and packed stream, for a 5x3 picture.
  auto method0 = [](uint32_t plain, const std::vector<uint8_t>& packed) {
    return [plain, packed](ByteWriter& w) {
      w.u32(600000), w.u32(5), w.u32(3), w.u32(0), w.u32(plain), w.u32(uint32_t(packed.size())), w.raw(packed);
    };
  };
  // Builds a first-form background block packed with zlib, at the given width and height.
  auto first = [](uint32_t width, uint32_t height, const std::vector<uint8_t>& packed) {
    return [=](ByteWriter& w) {
      w.u32(600000), w.u32(width), w.u32(height), w.u32(kMarker), w.u32(uint32_t(packed.size())), w.raw(packed);
    };
  };
  struct Case {
    const char* name;
    Slot slot;
    Build build;
  };
  const std::vector<Case> cases = {
      {"stored, plain size not the picture's", Slot::Object,
       [&](ByteWriter& w) { w.u32(600000), w.u32(5), w.u32(3), w.u32(0), w.u32(44), w.u32(0), w.raw(P44); }},
      {"packed, plain size not the picture's", Slot::Object, method0(44, short44)},
      {"packed stream broken", Slot::Object, method0(45, broken)},
      {"packed stream cut short", Slot::Object, method0(45, cut)},
      {"packed stream gives fewer bytes", Slot::Object, method0(45, short44)},
      {"packed stream gives more bytes", Slot::Object, method0(45, long46)},
      {"first form stream broken", Slot::Background, first(5, 3, broken)},
      {"first form stream gives fewer bytes", Slot::Background, first(5, 3, short44)},
      {"first form picture over the ceiling", Slot::Background, first(5000, 5001, kZ)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reading r(Concat(Bytes(c.build), Bytes([](ByteWriter& w) { w.u32(kAfter); })));
    const PictureBlock b = ReadSlot(c.slot, r.ctx);
    EXPECT_FALSE(b.hasPixels());
    EXPECT_EQ(r.messages(), kUncompress);
    EXPECT_EQ(r.in.u32(), kAfter);
    EXPECT_FALSE(r.outcome.truncated);
  }
}

TEST(PictureBlocks, JpegDataThatDoesNotDecodeLeavesNoPictureAndNoMessage) {
  const std::vector<uint8_t> junk = {'n', 'o', 't', ' ', 'j', 'p', 'e', 'g'};
  // Method 1 with eight bytes that are not a JPEG.
  const auto block = Bytes([&](ByteWriter& w) { w.u32(600000), w.u32(4), w.u32(4), w.u32(1), w.u32(8), w.raw(junk); });
  Reading r(Concat(block, Bytes([](ByteWriter& w) { w.u32(kAfter); })));
  const PictureBlock b = ReadObjectPicture(r.ctx);
  EXPECT_FALSE(b.hasPixels());
  // The undecodable data is kept as it is, so the block can still be written back.
  EXPECT_EQ(b.jpeg, junk);
  EXPECT_EQ(r.messages(), "");
  EXPECT_EQ(r.in.u32(), kAfter);
  EXPECT_EQ(WriteSlot(Slot::Object, b), block);  // the data goes back out as it came
}

TEST(PictureBlocks, BlockCutShortStopsTheRead) {
  // The header is 24 bytes and the pixels 45 more, so 0 is empty input, 6 and 20 are cut inside
  // the header, and 30 is cut inside the pixels.
  for (size_t keep : {size_t(0), size_t(6), size_t(20), size_t(30)}) {
    SCOPED_TRACE(keep);
    auto bytes = Bytes([](ByteWriter& w) { w.u32(600000), w.u32(5), w.u32(3), w.u32(0), w.u32(45), w.u32(0); });
    bytes.insert(bytes.end(), kPicture.rgb.begin(), kPicture.rgb.end());
    bytes.resize(keep);
    Reading r(bytes);
    EXPECT_FALSE(ReadObjectPicture(r.ctx).hasPixels());
    EXPECT_TRUE(r.outcome.truncated);
    // Running out of input reports no message; the only sign is the truncated outcome.
    EXPECT_EQ(r.messages(), "");
  }
}

}  // namespace
}  // namespace ksx
