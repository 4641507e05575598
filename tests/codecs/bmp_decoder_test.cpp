#include "codecs/bmp_decoder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "codecs/codec_test_support.h"

namespace ksx {
namespace {

using namespace ksx::testing;

void Set32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
int BitsOf(const std::vector<uint8_t>& b) { return b[28] | b[29] << 8; }

// ---- Files made by ImageMagick, compared with its own decoding ----

// ImageMagick's decoding of a BMP. Alpha is dropped rather than composited so that the
// ignored fourth byte of 32-bit pixels cannot leak into the reference.
std::optional<PixelBuffer> Reference(const fs::path& bmp) {
  const fs::path out = fs::path(bmp).replace_extension(".ref.ppm");
  if (!Shell("convert " + Quote(bmp) + " -alpha off -depth 8 ppm:" + Quote(out))) return std::nullopt;
  return ReadPnm(out);
}

// The same file stored top-down: negative height, rows in reverse order.
std::vector<uint8_t> TopDown(const std::vector<uint8_t>& file) {
  std::vector<uint8_t> out = file;
  const int32_t w = int32_t(Get32(file, 18)), h = int32_t(Get32(file, 22));
  const size_t stride = (size_t(w) * BitsOf(file) + 31) / 32 * 4;
  const size_t off = Get32(file, 10);
  for (int32_t r = 0; r < h; ++r)
    std::memcpy(&out[off + size_t(r) * stride], &file[off + size_t(h - 1 - r) * stride], stride);
  Set32(out, 22, uint32_t(-h));
  return out;
}

struct ToolCase {
  const char* name;
  const char* options;  // convert options that select the format
  int bits;
  uint32_t compression;
};

const ToolCase kToolCases[] = {
    {"1bit", "-colors 2 -type palette -compress none", 1, 0},
    {"4bit", "-colors 16 -type palette -depth 4 -compress none", 4, 0},
    {"8bit", "-type palette -depth 8 -compress none", 8, 0},
    {"rle8", "-type palette -depth 8 -compress RLE", 8, 1},
    {"24bit", "-type truecolor -compress none", 24, 0},
    {"32bit", "-alpha set -channel A -fx i/w +channel -define bmp3:alpha=true", 32, 0},
};

struct Size {
  int w, h;
};
// Widths that leave row padding of different lengths at every depth.
const Size kSizes[] = {{37, 23}, {35, 9}, {66, 3}};

TEST(BmpDecoder, MatchesImageMagickForEveryDepth) {
  KSX_REQUIRE(test::HaveProgram("convert"), "ImageMagick's convert (package imagemagick)");
  const fs::path dir = ScratchDir();
  for (const Size& s : kSizes) {
    for (const ToolCase& c : kToolCases) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(s.w) + "x" + std::to_string(s.h));
      const fs::path file = dir / (std::string(c.name) + "_" + std::to_string(s.w) + ".bmp");
      ASSERT_TRUE(Shell("convert rose: -crop " + std::to_string(s.w) + "x" + std::to_string(s.h) +
                      "+3+4 +repage " + c.options + " BMP3:" + Quote(file)));
      const std::vector<uint8_t> bytes = ReadBytes(file);
      ASSERT_GE(bytes.size(), 54u);
      ASSERT_EQ(BitsOf(bytes), c.bits) << "convert made another depth than this case is for";
      ASSERT_EQ(Get32(bytes, 30), c.compression);

      const auto want = Reference(file);
      ASSERT_TRUE(want);
      const auto got = LoadBmpFile(file);
      ASSERT_TRUE(got);
      EXPECT_EQ(Difference(*got, *want), "");
      const auto fromMemory = LoadBmpMemory(bytes);
      ASSERT_TRUE(fromMemory);
      EXPECT_EQ(fromMemory->rgb, got->rgb);

      if (c.compression == 0) {
        const auto topDown = LoadBmpMemory(TopDown(bytes));
        ASSERT_TRUE(topDown);
        EXPECT_EQ(Difference(*topDown, *want), "") << "top-down copy";
      }
    }
  }
}

// ImageMagick writes 5-5-5 pixels only flagged as bit fields; with the default masks that
// is the same as an uncompressed 16-bit file, which is what the patched copy is. Its
// decoder widens 5 bits by scaling and ours by v × 8 + 7, so the 5-bit values are compared.
TEST(BmpDecoder, SixteenBitMatchesImageMagick) {
  KSX_REQUIRE(test::HaveProgram("convert"), "ImageMagick's convert (package imagemagick)");
  const fs::path dir = ScratchDir();
  const fs::path made = dir / "made.bmp", file = dir / "rgb555.bmp";
  ASSERT_TRUE(Shell("convert rose: -crop 37x23+3+4 +repage -define bmp:subtype=RGB555 BMP3:" +
                  Quote(made)));
  std::vector<uint8_t> bytes = ReadBytes(made);
  ASSERT_EQ(BitsOf(bytes), 16);
  ASSERT_EQ(Get32(bytes, 10), 54u) << "expected no masks stored after the header";
  Set32(bytes, 30, 0);
  WriteBytes(file, bytes);

  const auto want = Reference(file);
  ASSERT_TRUE(want);
  const auto got = LoadBmpMemory(bytes);
  ASSERT_TRUE(got);
  ASSERT_EQ(got->width, want->width);
  ASSERT_EQ(got->height, want->height);
  for (size_t i = 0; i < got->rgb.size(); ++i) {
    const int refFive = (want->rgb[i] * 31 + 127) / 255;
    ASSERT_EQ(got->rgb[i], refFive * 8 + 7) << "byte " << i << ", reference " << int(want->rgb[i]);
  }
  const auto topDown = LoadBmpMemory(TopDown(bytes));
  ASSERT_TRUE(topDown);
  EXPECT_EQ(topDown->rgb, got->rgb);
}

// ImageMagick does not write RLE4, so the 4-bit file it makes is encoded here (runs with
// alternating halves, literals of odd and even length) and both files must decode alike.
std::vector<uint8_t> EncodeRle4(const std::vector<uint8_t>& file) {
  const int32_t w = int32_t(Get32(file, 18)), h = int32_t(Get32(file, 22));
  const size_t stride = (size_t(w) * 4 + 31) / 32 * 4;
  const size_t off = Get32(file, 10);
  std::vector<uint8_t> out(file.begin(), file.begin() + long(off));
  for (int32_t r = 0; r < h; ++r) {
    const uint8_t* row = &file[off + size_t(r) * stride];
    std::vector<uint8_t> px(static_cast<size_t>(w));
    for (int32_t x = 0; x < w; ++x) px[size_t(x)] = (x & 1) ? row[x / 2] & 15 : row[x / 2] >> 4;
    auto runAt = [&](size_t x) {
      size_t n = 1;
      while (x + n < px.size() && px[x + n] == px[x] && n < 255) ++n;
      return n;
    };
    size_t x = 0;
    while (x < px.size()) {
      const size_t run = runAt(x);
      if (run >= 4) {
        out.insert(out.end(), {uint8_t(run), uint8_t(px[x] << 4 | px[x])});
        x += run;
        continue;
      }
      size_t n = 0;
      while (x + n < px.size() && n < 9 && runAt(x + n) < 4) ++n;
      if (n >= 3) {
        out.insert(out.end(), {0, uint8_t(n)});
        const size_t bytes = (n + 1) / 2;
        for (size_t i = 0; i < bytes; ++i) {
          const uint8_t hi = px[x + 2 * i];
          const uint8_t lo = 2 * i + 1 < n ? px[x + 2 * i + 1] : 0;
          out.push_back(uint8_t(hi << 4 | lo));
        }
        if (bytes & 1) out.push_back(0);
      } else {
        const uint8_t lo = n == 2 ? px[x + 1] : 0;
        out.insert(out.end(), {uint8_t(n), uint8_t(px[x] << 4 | lo)});
      }
      x += n;
    }
    out.insert(out.end(), {0, 0});
  }
  out.insert(out.end(), {0, 1});
  Set32(out, 2, uint32_t(out.size()));
  Set32(out, 30, 2);
  Set32(out, 34, uint32_t(out.size() - off));
  return out;
}

TEST(BmpDecoder, Rle4MatchesImageMagick) {
  KSX_REQUIRE(test::HaveProgram("convert"), "ImageMagick's convert (package imagemagick)");
  const fs::path dir = ScratchDir();
  const fs::path plain = dir / "plain4.bmp", rle = dir / "rle4.bmp";
  ASSERT_TRUE(Shell("convert rose: -crop 37x23+3+4 +repage -colors 16 -type palette -depth 4 "
                  "-compress none BMP3:" + Quote(plain)));
  const std::vector<uint8_t> plainBytes = ReadBytes(plain);
  ASSERT_EQ(BitsOf(plainBytes), 4);
  WriteBytes(rle, EncodeRle4(plainBytes));

  const auto want = Reference(rle);
  const auto plainWant = Reference(plain);
  ASSERT_TRUE(want && plainWant);
  ASSERT_EQ(Difference(*want, *plainWant), "") << "the test's encoder is wrong";
  const auto got = LoadBmpFile(rle);
  ASSERT_TRUE(got);
  EXPECT_EQ(Difference(*got, *want), "");
}

// ---- Handwritten files ----

struct Bmp {
  int32_t width = 1, height = 1;
  int bits = 24;
  uint32_t compression = 0;
  uint32_t coloursUsed = 0;
  std::vector<uint8_t> table = {};  // blue, green, red, reserved per entry
  std::vector<uint8_t> data = {};
};

std::vector<uint8_t> Make(const Bmp& b) {
  std::vector<uint8_t> f(54, 0);
  f[0] = 'B';
  f[1] = 'M';
  Set32(f, 10, uint32_t(54 + b.table.size()));
  Set32(f, 14, 40);
  Set32(f, 18, uint32_t(b.width));
  Set32(f, 22, uint32_t(b.height));
  f[26] = 1;
  f[28] = uint8_t(b.bits);
  Set32(f, 30, b.compression);
  Set32(f, 46, b.coloursUsed);
  f.insert(f.end(), b.table.begin(), b.table.end());
  f.insert(f.end(), b.data.begin(), b.data.end());
  Set32(f, 2, uint32_t(f.size()));
  return f;
}

// Table entries: 0 red, 1 green, 2 blue, 3 white.
const std::vector<uint8_t> kFour = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0};
const std::vector<uint8_t> R = {255, 0, 0}, G = {0, 255, 0}, B = {0, 0, 255}, W = {255, 255, 255},
                           K = {0, 0, 0};

std::vector<uint8_t> Rgb(std::initializer_list<std::vector<uint8_t>> pixels) {
  std::vector<uint8_t> out;
  for (const auto& p : pixels) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(BmpDecoder, NegativeHeightReadsTopDownPositiveBottomUp) {
  // 2 × 2, 24-bit; each row 6 bytes + 2 padding.
  const std::vector<uint8_t> first = {0, 0, 255, 0, 255, 0, 0, 0}, second = {255, 0, 0, 255, 255, 255, 0, 0};
  Bmp up{.width = 2, .height = 2};
  up.data = first;
  up.data.insert(up.data.end(), second.begin(), second.end());
  Bmp down = up;
  down.height = -2;
  const auto a = LoadBmpMemory(Make(up));
  const auto b = LoadBmpMemory(Make(down));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->rgb, Rgb({B, W, R, G}));  // file's first row is the bottom row
  EXPECT_EQ(b->rgb, Rgb({R, G, B, W}));
}

TEST(BmpDecoder, SixteenBitWidensFiveBitsAsTimesEightPlusSeven) {
  // 0x7FFF, 0x0000, 0x7C00 (red only), 0x8000 (top bit alone, ignored); 8 bytes, no padding.
  Bmp b{.width = 4, .height = 1, .bits = 16};
  b.data = {0xFF, 0x7F, 0x00, 0x00, 0x00, 0x7C, 0x00, 0x80};
  const auto p = LoadBmpMemory(Make(b));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->rgb, Rgb({{255, 255, 255}, {7, 7, 7}, {255, 7, 7}, {7, 7, 7}}));
}

TEST(BmpDecoder, IndexesPastTheColourTableAreBlack) {
  Bmp b{.width = 4, .height = 1, .bits = 8, .coloursUsed = 2};
  b.table.assign(kFour.begin(), kFour.begin() + 8);
  b.data = {0, 1, 2, 255};
  const auto p = LoadBmpMemory(Make(b));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->rgb, Rgb({R, G, K, K}));

  // More than 256 colours declared: no table at all, every index black.
  b.coloursUsed = 300;
  b.table.clear();
  const auto q = LoadBmpMemory(Make(b));
  ASSERT_TRUE(q);
  EXPECT_EQ(q->rgb, Rgb({K, K, K, K}));
}

TEST(BmpDecoder, OneAndFourBitPixelsUseBitOrderHighFirst) {
  Bmp one{.width = 9, .height = 1, .bits = 1, .coloursUsed = 2};
  one.table.assign(kFour.begin(), kFour.begin() + 8);
  one.data = {0b10110000, 0b10000000, 0, 0};
  const auto p = LoadBmpMemory(Make(one));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->rgb, Rgb({G, R, G, G, R, R, R, R, G}));

  Bmp four{.width = 3, .height = 1, .bits = 4, .coloursUsed = 4, .table = kFour};
  four.data = {0x32, 0x10, 0, 0};
  const auto q = LoadBmpMemory(Make(four));
  ASSERT_TRUE(q);
  EXPECT_EQ(q->rgb, Rgb({W, B, G}));
}

TEST(BmpDecoder, RefusesUnsupportedOrBrokenHeaders) {
  struct Case {
    const char* name;
    Bmp bmp;
  };
  const std::vector<uint8_t> row24(4, 0);
  const Case cases[] = {
      {"bit fields", {.bits = 16, .compression = 3, .data = row24}},
      {"RLE8 flag on 4 bits", {.bits = 4, .compression = 1, .coloursUsed = 4, .table = kFour, .data = {0, 1}}},
      {"RLE4 flag on 8 bits", {.bits = 8, .compression = 2, .coloursUsed = 4, .table = kFour, .data = {0, 1}}},
      {"JPEG compression", {.compression = 4, .data = row24}},
      {"2 bits", {.bits = 2, .coloursUsed = 4, .table = kFour, .data = row24}},
      {"0 bits", {.bits = 0, .data = row24}},
      {"width 0", {.width = 0, .data = row24}},
      {"negative width", {.width = -1, .data = row24}},
      {"height 0", {.height = 0, .data = row24}},
      {"height INT_MIN", {.height = INT_MIN, .data = row24}},
      {"over the ceiling", {.width = 60000, .height = 60000, .data = row24}},
      {"colour table cut short", {.bits = 8, .coloursUsed = 4, .table = {0, 0, 255, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(LoadBmpMemory(Make(c.bmp)));
  }
  std::vector<uint8_t> notBm = Make({.data = row24});
  notBm[1] = 'A';
  EXPECT_FALSE(LoadBmpMemory(notBm));
  std::vector<uint8_t> farOffset = Make({.data = row24});
  Set32(farOffset, 10, uint32_t(farOffset.size() + 1));
  EXPECT_FALSE(LoadBmpMemory(farOffset));
}

// A header at the pixel-block ceiling with almost no pixel data behind it is refused
// before the picture is allocated.
TEST(BmpDecoder, MissingPixelDataIsNoticedBeforeAllocating) {
  const std::vector<uint8_t> file = Make({.width = 5000, .height = -5000, .data = std::vector<uint8_t>(64, 0)});
  const long idle = ChildPeakKb([] { return true; });
  const long decoding = ChildPeakKb([&] { return !LoadBmpMemory(file).has_value(); });
  ASSERT_GT(idle, 0);
  ASSERT_GT(decoding, 0) << "the truncated picture was not refused";
  EXPECT_LT(decoding - idle, 32 * 1024) << "kilobytes used while refusing";
}

TEST(BmpDecoder, TruncatedFilesGiveNoPicture) {
  Bmp plain{.width = 3, .height = 2, .bits = 8, .coloursUsed = 4, .table = kFour};
  plain.data = {0, 1, 2, 0, 3, 2, 1, 0};
  Bmp rle{.width = 3, .height = 2, .bits = 8, .compression = 1, .coloursUsed = 4, .table = kFour};
  rle.data = {3, 1, 0, 0, 0, 3, 1, 2, 3, 0, 0, 1};
  for (const Bmp& b : {plain, rle}) {
    const std::vector<uint8_t> whole = Make(b);
    ASSERT_TRUE(LoadBmpMemory(whole));
    // Inside the file header, the info header, the colour table, the pixels, and one byte short.
    for (size_t keep : {size_t(0), size_t(10), size_t(40), size_t(60), whole.size() - 5, whole.size() - 1}) {
      SCOPED_TRACE(keep);
      EXPECT_FALSE(LoadBmpMemory(std::span(whole).first(keep)));
    }
  }
}

TEST(BmpDecoder, FileLoaderReadsFromDiskAndRefusesMissingFiles) {
  const fs::path dir = ScratchDir();
  Bmp b{.width = 2, .height = 1};
  b.data = {0, 0, 255, 255, 0, 0, 0, 0};
  WriteBytes(dir / "two.bmp", Make(b));
  const auto p = LoadBmpFile(dir / "two.bmp");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->rgb, Rgb({R, B}));
  EXPECT_FALSE(LoadBmpFile(dir / "missing.bmp"));
  EXPECT_FALSE(LoadBmpFile(dir));
}

TEST(BmpDecoder, Rle8RunsLiteralsEscapesAndDeltas) {
  // 4 × 3, bottom row first.
  Bmp b{.width = 4, .height = 3, .bits = 8, .compression = 1, .coloursUsed = 4, .table = kFour};
  b.data = {
      2, 1,              // bottom: green green
      0, 2, 1, 1,        // delta: right 1, up 1 → middle row, column 3
      1, 3,              // white
      0, 0,              // end of line → top row
      0, 3, 3, 2, 1, 0,  // literal white blue green + pad byte
      0, 1,              // end of bitmap
  };
  const auto p = LoadBmpMemory(Make(b));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->rgb, Rgb({W, B, G, K,  //
                         K, K, K, W,  //
                         G, G, K, K}));
}

TEST(BmpDecoder, Rle4AlternatesHalvesAndPadsLiterals) {
  Bmp b{.width = 5, .height = 2, .bits = 4, .compression = 2, .coloursUsed = 4, .table = kFour};
  b.data = {
      5, 0x12, 0, 0,          // bottom: green blue green blue green
      0, 5, 0x30, 0x12, 0x30, 0,  // top: literal of 5 → 3 bytes + pad
      0, 1,
  };
  const auto p = LoadBmpMemory(Make(b));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->rgb, Rgb({W, R, G, B, W,  //
                         G, B, G, B, G}));
}

TEST(BmpDecoder, RleThatLeavesThePictureIsRefused) {
  struct Case {
    const char* name;
    std::vector<uint8_t> data;
  };
  // Picture 4 × 2.
  const Case cases[] = {
      {"run past the row", {5, 1, 0, 1}},
      {"run after a full row", {4, 1, 1, 1, 0, 1}},
      {"literal past the row", {1, 1, 0, 4, 1, 1, 1, 1, 0, 1}},
      {"run above the top", {0, 0, 0, 0, 1, 1, 0, 1}},
      {"delta past the right edge", {0, 2, 5, 0, 0, 1}},
      {"delta above the top", {0, 2, 0, 2, 0, 1}},
      {"no end of bitmap", {4, 1, 0, 0, 4, 2}},
      {"delta cut short", {0, 2, 1}},
      {"literal cut short", {0, 4, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bmp b{.width = 4, .height = 2, .bits = 8, .compression = 1, .coloursUsed = 4, .table = kFour, .data = c.data};
    EXPECT_FALSE(LoadBmpMemory(Make(b)));
  }
  // The edges themselves are fine: a delta to the end of the top row, end of line past the top.
  Bmp edge{.width = 4, .height = 2, .bits = 8, .compression = 1, .coloursUsed = 4, .table = kFour};
  edge.data = {0, 2, 4, 1, 0, 0, 0, 1};
  EXPECT_TRUE(LoadBmpMemory(Make(edge)));
}

// A 3-pixel row of 8-bit pixels is stored in 4 bytes; encoders fill that padding, so a run
// may reach it (the extra pixel is dropped) but not go past it.
TEST(BmpDecoder, RleRowsMayFillTheirPaddingButNoFurther) {
  Bmp b{.width = 3, .height = 1, .bits = 8, .compression = 1, .coloursUsed = 4, .table = kFour};
  b.data = {4, 2, 0, 1};
  const auto p = LoadBmpMemory(Make(b));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->rgb, Rgb({B, B, B}));
  b.data = {5, 2, 0, 1};
  EXPECT_FALSE(LoadBmpMemory(Make(b)));
  b.data = {0, 4, 1, 1, 1, 1, 0, 1};
  EXPECT_TRUE(LoadBmpMemory(Make(b)));
  b.data = {0, 5, 1, 1, 1, 1, 1, 0, 0, 1};
  EXPECT_FALSE(LoadBmpMemory(Make(b)));

  // 4 bits: 5 pixels are stored in 4 bytes, room for 8.
  Bmp four{.width = 5, .height = 1, .bits = 4, .compression = 2, .coloursUsed = 4, .table = kFour};
  four.data = {8, 0x31, 0, 1};
  const auto q = LoadBmpMemory(Make(four));
  ASSERT_TRUE(q);
  EXPECT_EQ(q->rgb, Rgb({W, G, W, G, W}));
  four.data = {9, 0x31, 0, 1};
  EXPECT_FALSE(LoadBmpMemory(Make(four)));
}

}  // namespace
}  // namespace ksx
