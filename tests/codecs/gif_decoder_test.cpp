/*
 * Checks the GIF decoder against files assembled with GifBuilder, which writes a 4-byte prefix and
 * real LZW data for each frame. Tests cover how a frame's position, tables and control extension
 * reach its decoded fields, and how indexes become red, green, blue bytes through picture(). They
 * also run the LZW decoder alone on full tables and bad codes, check which malformed, oversized or
 * truncated inputs give no result, and show how delays become intervals.
 */
#include "codecs/gif_decoder.h"

#include <gtest/gtest.h>

#include <random>

#include "codecs/gif_lzw.h"
#include "codecs/gif_test_support.h"

namespace ksx {
namespace {

using testing::GifBuilder;
using testing::GifImage;

// COLORREF order puts red in the low byte, so kBlue is 0xFF0000 and its pixel bytes read 0, 0,
// 255.
constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kWhite = 0xFFFFFF;

std::vector<uint8_t> Pattern(size_t n, int colours) {
  std::vector<uint8_t> v(n);
  // Gives a fixed, irregular sequence of indexes below colours; for example, i = 4 gives (28 + 1)
  // % 4 = 1.
  for (size_t i = 0; i < n; ++i) v[i] = uint8_t((i * 7 + i / 3) % size_t(colours));
  return v;
}

TEST(GifDecoder, SingleFrameWithGlobalTable) {
  const auto idx = Pattern(12, 4);
  // Background index 2 picks kBlue from the global table; the 4 × 3 frame sits at 3, 5 on a 10 × 9
  // screen.
  const auto data = GifBuilder(10, 9, {kRed, kGreen, kBlue, kWhite}, 2, "GIF87a")
                        .image({.left = 3, .top = 5, .width = 4, .height = 3, .indexes = idx})
                        .bytes();
  const auto gif = DecodeGifData(data);
  ASSERT_TRUE(gif);
  EXPECT_EQ(gif->width, 10);
  EXPECT_EQ(gif->height, 9);
  EXPECT_EQ(gif->backgroundColour(), kBlue);
  ASSERT_EQ(gif->frames.size(), 1u);
  const GifFrame& f = gif->frames[0];
  EXPECT_EQ((std::array{f.left, f.top, f.width, f.height}), (std::array{3, 5, 4, 3}));
  EXPECT_EQ(f.indexes, idx);
  EXPECT_EQ(f.delay, 0);
  EXPECT_FALSE(f.transparentIndex);

  // The picture covers only the frame's own rectangle, not the whole screen.
  const PixelBuffer& p = gif->picture(0);
  ASSERT_EQ(p.width, 4);
  ASSERT_EQ(p.height, 3);
  const uint32_t table[] = {kRed, kGreen, kBlue, kWhite};
  for (size_t i = 0; i < idx.size(); ++i) {
    const uint32_t c = table[idx[i]];
    EXPECT_EQ((std::array{p.rgb[i * 3], p.rgb[i * 3 + 1], p.rgb[i * 3 + 2]}),
              (std::array{uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)}))
        << "pixel " << i;
  }
}

TEST(GifDecoder, ControlExtensionAppliesToTheNextImageOnly) {
  // The comment block before the control extension does not break it. The second control follows
  // an image, so it belongs only to the third image.
  const auto data = GifBuilder(4, 4, {kRed, kGreen})
                        .comment()
                        .control(25, 1, 2)
                        .image({.width = 2, .height = 2, .indexes = {0, 1, 1, 0}})
                        .image({.width = 2, .height = 2, .indexes = {1, 1, 1, 1}})
                        .control(7, std::nullopt, 3)
                        .image({.width = 1, .height = 1, .indexes = {0}})
                        .bytes();
  const auto gif = DecodeGifData(data);
  ASSERT_TRUE(gif);
  ASSERT_EQ(gif->frames.size(), 3u);
  EXPECT_EQ(gif->frames[0].delay, 25);
  EXPECT_EQ(gif->frames[0].transparentIndex, std::optional<uint8_t>(1));
  EXPECT_EQ(gif->frames[0].disposal, 2);
  EXPECT_EQ(gif->frames[1].delay, 0);
  EXPECT_FALSE(gif->frames[1].transparentIndex);
  EXPECT_EQ(gif->frames[1].disposal, 0);
  EXPECT_EQ(gif->frames[2].delay, 7);
  EXPECT_FALSE(gif->frames[2].transparentIndex);  // transparency bit clear
  EXPECT_EQ(gif->frames[2].disposal, 3);
}

TEST(GifDecoder, LocalTableWinsOverGlobal) {
  // The first frame's own two-entry table makes index 1 kWhite; the second frame has none and
  // falls back to the global kGreen.
  const auto data = GifBuilder(4, 4, {kRed, kGreen})
                        .image({.width = 1, .height = 1, .indexes = {1}, .localTable = {kBlue, kWhite}})
                        .image({.width = 1, .height = 1, .indexes = {1}})
                        .bytes();
  const auto gif = DecodeGifData(data);
  ASSERT_TRUE(gif);
  ASSERT_EQ(gif->frames.size(), 2u);
  EXPECT_EQ(gif->frames[0].colour(1), kWhite);
  EXPECT_EQ(gif->frames[1].colour(1), kGreen);
}

TEST(GifDecoder, InterlacedRowsAreReordered) {
  // One row per value, so each row's place shows whether it was put back in order.
  for (int height : {1, 2, 5, 9, 17}) {
    std::vector<uint8_t> rows;
    // Each row holds its own number twice. A minimum code size of 5 leaves room for row numbers up
    // to 16.
    for (int y = 0; y < height; ++y) rows.insert(rows.end(), {uint8_t(y), uint8_t(y)});
    // The builder stores rows in pass order: 0, 8, 16, then 4, 12, then 2, 6, 10, 14, then the odd
    // rows. Heights from 5 up therefore reach all four passes.
    const auto data = GifBuilder(2, height, {})
                          .image({.width = 2, .height = height, .indexes = rows, .interlaced = true,
                                  .minCodeSize = 5})
                          .bytes();
    const auto gif = DecodeGifData(data);
    ASSERT_TRUE(gif) << height;
    EXPECT_EQ(gif->frames.at(0).indexes, rows) << height;
  }
}

// Large frames make the codes grow to 12 bits and fill the table; runs of one index
// produce codes that are not yet in the decoder's table.
TEST(GifDecoder, LzwRoundTripsThroughFullTables) {
  std::mt19937 random(7);
  struct Case {
    int minCodeSize;
    bool clearWhenFull;
    bool runs;
  };
  for (const Case c : {Case{8, true, false}, Case{8, false, false}, Case{2, true, true}, Case{2, false, false},
                       Case{5, false, true}, Case{8, true, true}}) {
    std::vector<uint8_t> idx(120 * 90);
    const int colours = 1 << c.minCodeSize;
    for (size_t i = 0; i < idx.size(); ++i)
      idx[i] = c.runs ? uint8_t((i / 37) % size_t(colours)) : uint8_t(random() % unsigned(colours));
    const auto codes = testing::EncodeGifLzw(idx, c.minCodeSize, c.clearWhenFull);
    // Filling with 0xEE exposes unwritten pixels, and the return value must count all 10800 of
    // them.
    std::vector<uint8_t> out(idx.size(), 0xEE);
    EXPECT_EQ(DecodeGifLzw(codes, c.minCodeSize, out), idx.size());
    EXPECT_EQ(out, idx) << c.minCodeSize << ' ' << c.clearWhenFull << ' ' << c.runs;
  }
}

TEST(GifDecoder, LzwStopsAtEndCodeAndBadCodes) {
  // Codes of 3 bits (minimum size 2): clear 4, end 5.
  auto pack = [](std::initializer_list<int> codes) {
    // Packs each code into 3 bits, least significant bit first, then flushes one padded final
    // byte.
    std::vector<uint8_t> out;
    uint32_t buffer = 0;
    int count = 0;
    for (int c : codes) {
      buffer |= uint32_t(c) << count;
      for (count += 3; count >= 8; count -= 8, buffer >>= 8) out.push_back(uint8_t(buffer));
    }
    if (count) out.push_back(uint8_t(buffer));
    return out;
  };
  struct Case {
    std::vector<uint8_t> codes;
    std::vector<uint8_t> expected;
  };
  // After the clear code and one literal, the next free code is 6, so 7 is past it. In the fifth
  // case, entries 6 and 7 are made, the next free code reaches 8, and the reader widens to 4 bits;
  // the padding bit is zero, so it still reads 5.
  const Case cases[] = {
      {pack({4, 1, 2, 5, 3, 3}), {1, 2, 9, 9, 9}},        // nothing after the end code
      {pack({4, 1, 7}), {1, 9, 9, 9, 9}},                 // a code past the next free one
      {pack({4, 6}), {9, 9, 9, 9, 9}},                    // a string before any was made
      {pack({4, 2, 6, 4, 3}), {2, 2, 2, 3, 9}},           // KwKwK, then a clear code
      {pack({4, 2, 3, 6, 5}), {2, 3, 2, 3, 9}},           // a string from the table; codes
                                                           // grow to 4 bits for the end code
  };
  for (const Case& c : cases) {
    // Five slots start at 9, so any slot still 9 shows where decoding stopped.
    std::vector<uint8_t> out(5, 9);
    DecodeGifLzw(c.codes, 2, out);
    EXPECT_EQ(out, c.expected);
  }
}

TEST(GifDecoder, IndexesPastTheTableReadBlack) {
  // A 2-entry table, indexes up to 3; and a frame without any table at all.
  const auto data = GifBuilder(4, 1, {kRed, kWhite})
                        .image({.width = 4, .height = 1, .indexes = {0, 1, 2, 3}})
                        .bytes();
  const auto gif = DecodeGifData(data);
  ASSERT_TRUE(gif);
  // Indexes 2 and 3 lie past the two written entries and read as black.
  EXPECT_EQ(gif->picture(0).rgb, (std::vector<uint8_t>{255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 0, 0}));

  // With no table at all, the background colour is 0 even for index 9, and every pixel is black.
  const auto bare = DecodeGifData(GifBuilder(2, 1, {}, 9).image({.width = 2, .height = 1, .indexes = {1, 0}}).bytes());
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->backgroundColour(), 0u);
  EXPECT_EQ(bare->picture(0).rgb, std::vector<uint8_t>(6, 0));
}

TEST(GifDecoder, TransparentEntryReplacedOnlyInsideTheTable) {
  const auto data = GifBuilder(2, 1, {kRed, kGreen})
                        .control(0, 1)
                        .image({.width = 2, .height = 1, .indexes = {0, 1}})
                        .control(0, 3)  // past the 2-entry table
                        .image({.width = 2, .height = 1, .indexes = {0, 3}})
                        .bytes();
  const auto gif = DecodeGifData(data);
  ASSERT_TRUE(gif);
  EXPECT_EQ(gif->frames[1].transparentIndex, std::optional<uint8_t>(3));
  // Passing kBlue replaces entry 1; without it, the entry keeps kGreen. In frame 1, the
  // transparent index 3 is outside the table, so it stays black.
  EXPECT_EQ(gif->picture(0, kBlue).rgb, (std::vector<uint8_t>{255, 0, 0, 0, 0, 255}));
  EXPECT_EQ(gif->picture(0).rgb, (std::vector<uint8_t>{255, 0, 0, 0, 255, 0}));
  EXPECT_EQ(gif->picture(1, kBlue).rgb, (std::vector<uint8_t>{255, 0, 0, 0, 0, 0}));
}

TEST(GifDecoder, MalformedDataHasNoAnimation) {
  const GifImage one{.width = 1, .height = 1, .indexes = {0}};
  const std::vector<uint8_t> prefixOnly{1, 2, 3, 4};
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
  };
  // The last case declares a 0xFFFF × 0xFFFF frame with no data. The unknown block follows a valid
  // image, yet the whole result is still refused.
  const Case cases[] = {
      {"empty", {}},
      {"shorter than the prefix", {1, 2, 3}},
      {"prefix only", prefixOnly},
      {"other signature", GifBuilder(1, 1, {kRed}, 0, "GIF88a").image(one).bytes()},
      {"control block of 5 bytes", GifBuilder(1, 1, {kRed}).control(10, 0, 0, 5).image(one).bytes()},
      {"control block of 3 bytes", GifBuilder(1, 1, {kRed}).control(10, 0, 0, 3).image(one).bytes()},
      {"unknown block", GifBuilder(1, 1, {kRed}).image(one).raw({0x99}).bytes()},
      {"code size 9", GifBuilder(1, 1, {kRed}).image({.width = 1, .height = 1, .indexes = {0}, .minCodeSize = 9}).bytes()},
      {"code size 1", GifBuilder(1, 1, {kRed}).image({.width = 1, .height = 1, .indexes = {0}, .minCodeSize = 1}).bytes()},
      {"frame past the ceiling", GifBuilder(1, 1, {kRed}).raw({0x2C, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 2, 0}).bytes()},
  };
  for (const Case& c : cases) EXPECT_FALSE(DecodeGifData(c.data)) << c.what;
}

TEST(GifDecoder, TooManyLargeFramesAreRefused) {
  // 30 frames of 4000 × 1000 pass the ceiling together though each fits alone, while
  // their data is a few bytes each (the pixels the codes do not reach stay 0).
  GifBuilder b(1, 1, {kRed});
  // Each frame is 0x0FA0 × 0x03E8, that is 4000 × 1000. Its one data byte, 0x05, holds just the
  // 3-bit end code 5. Thirty such frames make 120 million pixels and are refused; three make 12
  // million and decode.
  for (int i = 0; i < 30; ++i) b.raw({0x2C, 0, 0, 0, 0, 0xA0, 0x0F, 0xE8, 0x03, 0, 2, 1, 0x05, 0});
  EXPECT_FALSE(DecodeGifData(b.bytes()));
  GifBuilder few(1, 1, {kRed});
  for (int i = 0; i < 3; ++i) few.raw({0x2C, 0, 0, 0, 0, 0xA0, 0x0F, 0xE8, 0x03, 0, 2, 1, 0x05, 0});
  const auto gif = DecodeGifData(few.bytes());
  ASSERT_TRUE(gif);
  EXPECT_EQ(gif->frames.size(), 3u);
}

TEST(GifDecoder, DataCutShortFailsUnlessItEndsBetweenBlocks) {
  GifBuilder b(6, 6, {kRed, kGreen, kBlue, kWhite});
  // bytes(false) omits the trailer, so data ending right after an image still counts as complete.
  const size_t afterHeader = b.bytes(false).size();
  b.image({.width = 6, .height = 6, .indexes = Pattern(36, 4)});
  const size_t afterFirst = b.bytes(false).size();
  b.control(5, 1).comment().image({.width = 6, .height = 6, .indexes = Pattern(36, 3)});
  const auto full = b.bytes(false);
  for (size_t cut = 0; cut <= full.size(); ++cut) {
    const auto gif = DecodeGifData(std::span(full).first(cut));
    // Only cuts at block boundaries decode, giving the frames finished so far.
    if (cut == afterHeader || cut == afterFirst || cut == full.size()) {
      ASSERT_TRUE(gif) << cut;
      EXPECT_EQ(gif->frames.size(), cut == afterHeader ? 0u : cut == full.size() ? 2u : 1u);
    } else if (cut == afterFirst + 8 || cut == afterFirst + 15) {
      // after the control extension, and after the comment: whole blocks still
      ASSERT_TRUE(gif) << cut;
      EXPECT_EQ(gif->frames.size(), 1u);
    } else {
      EXPECT_FALSE(gif) << cut;
    }
  }
}

TEST(GifDecoder, FrameDelaysAndIntervals) {
  const GifImage one{.width = 1, .height = 1, .indexes = {0}};
  // Two frames both with delay 0 each get 10. A single frame keeps 0, and an index past the last
  // frame also gives 0.
  const auto twoZero = DecodeGifData(GifBuilder(1, 1, {kRed}).control(0).image(one).image(one).bytes());
  const auto mixed = DecodeGifData(GifBuilder(1, 1, {kRed}).control(0).image(one).control(37).image(one).bytes());
  const auto single = DecodeGifData(GifBuilder(1, 1, {kRed}).control(0).image(one).bytes());
  ASSERT_TRUE(twoZero && mixed && single);
  EXPECT_EQ(FrameDelay(*twoZero, 0), 10);
  EXPECT_EQ(FrameDelay(*twoZero, 1), 10);
  EXPECT_EQ(FrameDelay(*mixed, 1), 37);
  EXPECT_EQ(FrameDelay(*single, 0), 0);
  EXPECT_EQ(FrameDelay(*single, 1), 0);

  struct Case {
    int32_t delay, speed, interval;
  };
  // Each case fits delay × speed / 10, truncated: 37 × 33 = 1221 gives 122, and 3 × 7 = 21 gives
  // 2. The result saturates at INT32_MAX, and a negative speed gives a negative interval.
  for (const Case c : {Case{10, 100, 100}, Case{10, 50, 50}, Case{0, 100, 0}, Case{37, 33, 122},
                       Case{3, 7, 2}, Case{65535, INT32_MAX, INT32_MAX}, Case{10, -50, -50}})
    EXPECT_EQ(FrameInterval(c.delay, c.speed), c.interval) << c.delay << ' ' << c.speed;
}

}  // namespace
}  // namespace ksx
