#include "base/byte_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "base/byte_writer.h"

namespace ksx {
namespace {

ByteReader Over(const std::vector<uint8_t>& bytes) { return ByteReader(bytes); }

TEST(ByteReader, ReadsLittleEndianPrimitives) {
  const std::vector<uint8_t> bytes = {0x7F, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xFF, 0xFF, 0xFF, 0xFF,
                                      0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
  auto r = Over(bytes);
  EXPECT_EQ(r.u8(), 0x7F);
  EXPECT_EQ(r.u16(), 0x1234);
  EXPECT_EQ(r.u32(), 0x12345678u);
  EXPECT_EQ(r.i32(), -1);
  EXPECT_EQ(r.f64(), 1.0);
  EXPECT_TRUE(r.ok());
  EXPECT_TRUE(r.atEnd());
}

TEST(ByteReader, FailureIsStickyAndReadsZero) {
  const std::vector<uint8_t> bytes = {1, 2, 3};
  auto r = Over(bytes);
  EXPECT_EQ(r.u32(), 0u);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.u8(), 0);  // the byte that exists is not read after a failure
  EXPECT_EQ(r.remaining(), 0u);
  EXPECT_TRUE(r.raw(1).empty());
}

TEST(ByteReader, HugeRawLengthFailsWithoutReading) {
  const std::vector<uint8_t> bytes(16, 0xAB);
  auto r = Over(bytes);
  EXPECT_TRUE(r.has(16));
  EXPECT_FALSE(r.has(17));
  EXPECT_FALSE(r.has(UINT64_MAX));
  EXPECT_TRUE(r.raw(UINT64_MAX).empty());
  EXPECT_FALSE(r.ok());
}

// After a byte and a word are read, 8 bytes are left: reads that take exactly those
// succeed and end the data; one byte more fails.
TEST(ByteReader, BoundsCountFromThePositionAfterEarlierReads) {
  const std::vector<uint8_t> bytes = {1, 2, 3, 7, 'a', 'b', 'c', 'd', 'e', 'f', 'g'};
  struct Case {
    const char* reads;
    std::function<void(ByteReader&)> read;
    bool ok;
  };
  const Case cases[] = {
      {"raw(8)", [](ByteReader& r) { r.raw(8); }, true},
      {"raw(9)", [](ByteReader& r) { r.raw(9); }, false},
      {"f64", [](ByteReader& r) { r.f64(); }, true},
      {"u32 u32", [](ByteReader& r) { (void)(r.u32() + r.u32()); }, true},
      {"u32 u16 u16", [](ByteReader& r) { (void)(r.u32() + r.u16() + r.u16()); }, true},
      {"u32 u16 u8 u16", [](ByteReader& r) { (void)(r.u32() + r.u16() + r.u8() + r.u16()); }, false},
      {"string", [](ByteReader& r) { EXPECT_EQ(r.string(), "abcdefg"); }, true},
      {"string u8",
       [](ByteReader& r) {
         r.string();
         r.u8();
       },
       false},
  };
  for (const Case& c : cases) {
    auto r = Over(bytes);
    r.u8();
    r.u16();
    EXPECT_TRUE(r.has(8) && !r.has(9)) << c.reads;
    c.read(r);
    EXPECT_EQ(r.ok(), c.ok) << c.reads;
    EXPECT_TRUE(r.atEnd()) << c.reads;
  }
}

// Every prefix form, written by ByteWriter and read back, at the boundaries.
TEST(ByteReader, StringPrefixesRoundTrip) {
  for (size_t n : {size_t(0), size_t(1), size_t(254), size_t(255), size_t(0xFFFD), size_t(0xFFFE), size_t(0xFFFF),
                   size_t(70000)}) {
    const std::string text(n, 'x');
    ByteWriter w;
    w.string(text);
    w.u8(0x5A);
    const size_t prefix = n < 0xFF ? 1 : n < 0xFFFE ? 3 : 7;
    EXPECT_EQ(w.size(), prefix + n + 1) << n;
    auto r = Over(w.bytes());
    EXPECT_EQ(r.string(), text) << n;
    EXPECT_EQ(r.u8(), 0x5A) << n;
    EXPECT_TRUE(r.ok()) << n;
  }
}

TEST(ByteReader, ReadsHandMadePrefixes) {
  struct Case {
    std::vector<uint8_t> bytes;
    std::string text;
  };
  const Case cases[] = {
      {{3, 'a', 'b', 'c'}, "abc"},
      {{0xFF, 2, 0, 'h', 'i'}, "hi"},
      {{0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 'z'}, "z"},
      // UTF-16: marker, then a one-byte unit count; "é€" becomes the code page's 0xE9 0x80.
      {{0xFF, 0xFE, 0xFF, 2, 0xE9, 0x00, 0xAC, 0x20}, "\xE9\x80"},
      // UTF-16 with a 16-bit unit count after the marker.
      {{0xFF, 0xFE, 0xFF, 0xFF, 1, 0, 'Q', 0}, "Q"},
      // A character the code page lacks.
      {{0xFF, 0xFE, 0xFF, 1, 0x3A, 0x04}, "?"},
  };
  for (const auto& c : cases) {
    auto r = Over(c.bytes);
    EXPECT_EQ(r.string(), c.text);
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(r.atEnd());
  }
}

TEST(ByteReader, StringLongerThanDataFails) {
  const std::vector<std::vector<uint8_t>> cases = {
      {5, 'a', 'b'},
      {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // 4 GiB claimed
      {0xFF, 0xFE, 0xFF, 3, 'a', 0, 'b'},          // odd bytes for three units
      {0xFF, 0xFE},                                 // marker cut short
  };
  for (const auto& bytes : cases) {
    auto r = Over(bytes);
    EXPECT_EQ(r.string(), "");
    EXPECT_FALSE(r.ok());
  }
}

TEST(ByteWriter, WideStringReadsBackConverted) {
  ByteWriter w;
  w.wideString(u"caf\u00E9 \u2122");
  auto r = Over(w.bytes());
  EXPECT_EQ(r.string(), "caf\xE9 \x99");
  EXPECT_TRUE(r.atEnd());
}

}  // namespace
}  // namespace ksx
