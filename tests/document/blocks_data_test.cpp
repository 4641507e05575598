/*
 * Tests the zlib helpers and the reading and writing of data blocks and metafile blocks. Each case
 * is built by hand with ByteWriter and read through the Reading helper's context. Where a case is
 * meant to succeed, a sentinel word is appended so the reader's end position can be checked, and
 * the messages and truncation it reports are compared. Where a block reads correctly, writing it
 * back must give the same bytes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/byte_writer.h"
#include "document/blocks.h"
#include "document/blocks_test_support.h"
#include "document/inflate.h"

namespace ksx {
namespace {

using testing::Reading;

// A sentinel read back after each block: if the reader stopped anywhere else, this value would not
// match.
constexpr uint32_t kAfter = 0xCAFEBABE;

// The zero and small bytes at the end make sure the data is not treated as text.
const std::vector<uint8_t> kData = {'t', 'r', 'a', 'n', 's', 'i', 't', 'i', 'o', 'n', 0, 1, 2, 3};

std::vector<uint8_t> WithAfter(std::vector<uint8_t> bytes) {
  // Appends the sentinel low byte first, the same order the reader's u32 expects.
  for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(kAfter >> (8 * i)));
  return bytes;
}

// The secure layer keeps what a broken stream gave before it broke.
TEST(Inflate, PartialKeepsWhatTheStreamGaveBeforeItEnds) {
  std::vector<uint8_t> plain(100000);
  // A repeating pattern that compresses well, so half of the packed stream still yields a good
  // part of the output.
  for (size_t i = 0; i < plain.size(); ++i) plain[i] = uint8_t(i * 31 / 7);
  const auto packed = DeflateZlib(plain);
  const auto cut = std::vector<uint8_t>(packed.begin(), packed.begin() + long(packed.size() / 2));

  std::vector<uint8_t> out(plain.size(), 0);
  // An output buffer of exactly the plain size gives complete with every byte produced.
  const PartialInflate whole = InflateZlibPartial(packed, out);
  EXPECT_TRUE(whole.complete);
  EXPECT_EQ(whole.produced, plain.size());
  EXPECT_EQ(out, plain);

  std::vector<uint8_t> part(plain.size(), 0);
  const PartialInflate half = InflateZlibPartial(cut, part);
  EXPECT_FALSE(half.complete);
  ASSERT_GT(half.produced, 0u);
  ASSERT_LT(half.produced, plain.size());
  EXPECT_TRUE(std::equal(part.begin(), part.begin() + long(half.produced), plain.begin()));
  // The bytes past what was produced stay at the zeroes they were given.
  EXPECT_TRUE(std::all_of(part.begin() + long(half.produced), part.end(), [](uint8_t b) { return b == 0; }));

  // A buffer one byte short or one byte long is never complete, even when the stream is whole.
  for (size_t size : {plain.size() - 1, plain.size() + 1}) {
    std::vector<uint8_t> other(size, 0);
    EXPECT_FALSE(InflateZlibPartial(packed, other).complete) << size;
  }
}

TEST(Inflate, ExactFillsExactlyOrLeavesZeroes) {
  const auto packed = DeflateZlib(kData);
  for (size_t size : {kData.size() - 1, kData.size(), kData.size() + 1}) {
    // The buffer is filled with 0xEE first, so a failure can be seen to zero all of it, not just
    // leave it alone.
    std::vector<uint8_t> out(size, 0xEE);
    const bool ok = InflateZlibExact(packed, out);
    EXPECT_EQ(ok, size == kData.size()) << size;
    if (ok) {
      EXPECT_EQ(out, kData);
    } else {
      EXPECT_EQ(out, std::vector<uint8_t>(size, 0)) << size;
    }
  }
}

TEST(DataBlocks, ReadAndWriteBackEveryForm) {
  const auto packed = DeflateZlib(kData);
  struct Case {
    const char* name;
    std::vector<uint8_t> block;
    std::vector<uint8_t> data;
    bool packed;
  };
  // Layout: a u32 plain size, where 0 means no data. Otherwise a u32 packed size follows: 0 means
  // the plain bytes are stored as they are, and any other value means a zlib stream of that many
  // bytes.
  ByteWriter none, stored, zlib;
  none.u32(0);
  stored.u32(uint32_t(kData.size())), stored.u32(0), stored.raw(kData);
  zlib.u32(uint32_t(kData.size())), zlib.u32(uint32_t(packed.size())), zlib.raw(packed);
  const std::vector<Case> cases = {
      {"no data", none.take(), {}, false},
      {"stored", stored.take(), kData, false},
      {"packed", zlib.take(), kData, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reading r(WithAfter(c.block));
    const DataBlock b = ReadDataBlock(r.ctx);
    EXPECT_EQ(r.in.u32(), kAfter);
    EXPECT_EQ(r.messages(), "");
    EXPECT_EQ(b.data, c.data);
    EXPECT_EQ(b.packed, c.packed);
    ByteWriter out;
    // The packed flag decides whether the writer compresses again; the stream must come out byte
    // for byte the same as DeflateZlib gave.
    WriteDataBlock(out, b);
    EXPECT_EQ(out.bytes(), c.block);
  }
}

TEST(DataBlocks, FailedInflateLeavesNoDataAndReadingGoesOn) {
  auto broken = DeflateZlib(kData);
  // Flipping a byte in the middle of the stream corrupts the deflate data or its checksum.
  broken[broken.size() / 2] ^= 0x33;
  struct Case {
    const char* name;
    uint32_t plainSize;
    std::vector<uint8_t> packed;
  };
  const std::vector<Case> cases = {
      {"broken stream", uint32_t(kData.size()), broken},
      {"plain size larger than the stream gives", uint32_t(kData.size() + 1), DeflateZlib(kData)},
      {"plain size smaller than the stream gives", uint32_t(kData.size() - 1), DeflateZlib(kData)},
      {"plain size no stream this short can give", 0x7FFFFFFF, DeflateZlib(kData)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ByteWriter w;
    w.u32(c.plainSize), w.u32(uint32_t(c.packed.size())), w.raw(c.packed);
    Reading r(WithAfter(w.take()));
    const DataBlock b = ReadDataBlock(r.ctx);
    EXPECT_FALSE(b.present());
    // Every failure gives the same message, and the packed bytes are still skipped by their
    // announced length, so the sentinel is read next.
    EXPECT_EQ(r.messages(), "Uncompression failed (2)");
    EXPECT_EQ(r.in.u32(), kAfter);
  }
}

TEST(DataBlocks, KeptBytesAreWrittenVerbatim) {
  ByteWriter w;
  const auto packed = DeflateZlib(kData);
  w.u32(uint32_t(kData.size())), w.u32(uint32_t(packed.size())), w.raw(packed);
  // With this Reading setup the block also keeps its whole raw bytes in stored.
  Reading r(w.bytes(), 30, true);
  DataBlock b = ReadDataBlock(r.ctx);
  EXPECT_EQ(b.stored, w.bytes());
  // Clearing the data shows that the writer sends out the kept bytes and does not rebuild them.
  b.data.clear();
  ByteWriter out;
  WriteDataBlock(out, b);
  EXPECT_EQ(out.bytes(), w.bytes());
}

TEST(DataBlocks, DataCutShortStopsTheRead) {
  ByteWriter w;
  // The block announces 100 stored bytes but only 14 follow.
  w.u32(100), w.u32(0), w.raw(kData);
  Reading r(w.take());
  EXPECT_FALSE(ReadDataBlock(r.ctx).present());
  EXPECT_TRUE(r.outcome.truncated);
}

TEST(Metafiles, HeaderAndBitsAreKeptAsBytes) {
  // A 24-byte header of distinct values, so a shifted or reordered copy would fail the comparison.
  std::vector<uint8_t> header(24);
  for (size_t i = 0; i < header.size(); ++i) header[i] = uint8_t(0xD7 - i);
  const std::vector<uint8_t> bits = {1, 0, 0, 0, 0x6C, 0, 0, 0, 9};
  // Also tried with no bits at all, where the length is 0 and nothing follows it.
  for (const auto& b : {bits, std::vector<uint8_t>()}) {
    ByteWriter w;
    w.raw(header), w.u32(uint32_t(b.size())), w.raw(b);
    Reading r(WithAfter(w.bytes()));
    const MetafileBlock m = ReadMetafile(r.ctx);
    EXPECT_EQ(m.header, header);
    EXPECT_EQ(m.bits, b);
    EXPECT_EQ(r.in.u32(), kAfter);
    ByteWriter out;
    WriteMetafile(out, m);
    EXPECT_EQ(out.bytes(), w.bytes());
  }
}

TEST(Metafiles, CutShortStopsTheRead) {
  // The block is 24 header bytes, a 4-byte length and 8 bits, so 10 is cut inside the header, 27
  // inside the length and 30 inside the bits.
  for (size_t keep : {size_t(10), size_t(27), size_t(30)}) {
    SCOPED_TRACE(keep);
    ByteWriter w;
    w.raw(std::vector<uint8_t>(24, 1)), w.u32(8), w.raw(std::vector<uint8_t>(8, 2));
    auto bytes = w.take();
    bytes.resize(keep);
    Reading r(bytes);
    ReadMetafile(r.ctx);
    EXPECT_TRUE(r.outcome.truncated);
  }
}

}  // namespace
}  // namespace ksx
