/*
 * Builds cursor and icon files in memory, byte by byte, and checks what DecodeCursorFile makes of
 * them. Each file is a directory of entries, each pointing at a picture that holds a colour bitmap
 * followed by a one-bit mask, both stored bottom-up. The decoder must return a top-down 32-bit
 * picture with a hot spot and choose one entry among several. It must also keep the hot spot on
 * the picture and reject every malformed or cut-short file. LoadCursorFile is checked by reading
 * the same bytes back from a temporary file.
 */
#include "input/cursor_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace ksx {
namespace {

using Bytes = std::vector<uint8_t>;

// Writes the low byte first, the order every multi-byte field in these files uses.
void Put16(Bytes& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
// Writes the low 16 bits first, so 0x11223344 goes out as 44 33 22 11.
void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// A cursor picture as stored: rows given top-down here, written bottom-up.
struct Dib {
  int32_t width = 0, height = 0;
  uint16_t bpp = 32;
  std::vector<uint32_t> palette;   // 0xRRGGBB
  std::vector<uint32_t> colours;   // palette indices, or 0xAARRGGBB
  std::vector<uint8_t> mask;       // 1 = the mask bit set
  // A 40-byte header. Smaller values truncate the written header and larger ones pad it with
  // zeros, as DibBytes resizes to this.
  uint32_t headerSize = 40;
  uint32_t compression = 0;
  uint32_t coloursUsed = 0;
  int32_t storedHeight = 0;        // 0: twice the height
};

// Writes the header fields in this order: header size, width, height, one plane, bits per pixel,
// compression, three zero words, colours used and a final zero word. The palette follows, then the
// colour rows and the mask rows.
Bytes DibBytes(const Dib& d) {
  Bytes b;
  Put32(b, d.headerSize);
  Put32(b, uint32_t(d.width));
  // The stored height covers the colour rows and the mask rows together, so it is twice the
  // picture height unless a test overrides it.
  Put32(b, uint32_t(d.storedHeight ? d.storedHeight : d.height * 2));
  Put16(b, 1);
  Put16(b, d.bpp);
  Put32(b, d.compression);
  for (int i = 0; i < 3; ++i) Put32(b, 0);
  Put32(b, d.coloursUsed);
  Put32(b, 0);
  // Pads or cuts the header to headerSize. A 12-byte size therefore keeps only the first 12 bytes
  // written.
  b.resize(d.headerSize, 0);
  for (uint32_t c : d.palette) Put32(b, c);
  auto rows = [&](uint16_t bpp, auto value) {
    // Rows are padded to whole 32-bit words. Three pixels at 24 bits are 72 bits, which gives (72
    // + 31) / 32 * 4 = 12 bytes.
    const size_t stride = (size_t(d.width) * bpp + 31) / 32 * 4;
    // The bottom row is written first.
    for (int32_t y = d.height - 1; y >= 0; --y) {
      Bytes row(stride, 0);
      for (int32_t x = 0; x < d.width; ++x) {
        const uint32_t v = value(size_t(y) * size_t(d.width) + size_t(x));
        if (bpp >= 16) {
          // Byte k holds bits 8k and up, so 0xAARRGGBB is stored as B, G, R, A.
          for (int k = 0; k < bpp / 8; ++k) row[size_t(x) * (bpp / 8) + size_t(k)] = uint8_t(v >> (8 * k));
        } else {
          const size_t bit = size_t(x) * bpp;
          // Packs the leftmost pixel into the highest bits. At 1 bit, x = 0 shifts by 7; at 4
          // bits, x = 1 lands at bit offset 4 and shifts by 0.
          row[bit / 8] |= uint8_t(v << (8 - bpp - bit % 8));
        }
      }
      b.insert(b.end(), row.begin(), row.end());
    }
  };
  rows(d.bpp, [&](size_t i) { return d.colours[i]; });
  // The mask is always one bit per pixel, whatever the colour depth.
  rows(1, [&](size_t i) { return uint32_t(d.mask[i]); });
  return b;
}

struct Entry {
  uint8_t width = 0, height = 0;
  uint16_t hotX = 0, hotY = 0;
  Bytes data;
};

// Type 2 marks a cursor and 1 an icon. Each directory entry is 16 bytes, so the first picture
// starts at 6 + 16 times the number of entries.
Bytes CursorFile(const std::vector<Entry>& entries, uint16_t type = 2) {
  Bytes b;
  Put16(b, 0);
  Put16(b, type);
  Put16(b, uint16_t(entries.size()));
  uint32_t offset = uint32_t(6 + 16 * entries.size());
  for (const Entry& e : entries) {
    b.push_back(e.width);
    b.push_back(e.height);
    // The two bytes after width and height are left zero; the hot spot follows them.
    Put16(b, 0);
    Put16(b, e.hotX);
    Put16(b, e.hotY);
    Put32(b, uint32_t(e.data.size()));
    Put32(b, offset);
    offset += uint32_t(e.data.size());
  }
  for (const Entry& e : entries) b.insert(b.end(), e.data.begin(), e.data.end());
  return b;
}

// The directory bytes take the picture size cut to 8 bits.
Bytes OneCursor(const Dib& d, uint16_t hotX = 0, uint16_t hotY = 0) {
  return CursorFile({{uint8_t(d.width), uint8_t(d.height), hotX, hotY, DibBytes(d)}});
}

// Pixels as the decoder returns them, as 0xAARRGGBB: fully clear, opaque black and opaque white.
constexpr uint32_t kClear = 0, kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu;

TEST(CursorFile, ThirtyTwoBitsKeepTheirOwnOpacity) {
  // The fields are width 3, height 2 and 32 bits, with an empty palette, colours and mask.
  Dib d{3, 2, 32, {}, {}, {}};
  // With alpha values such as 0x80, 0x00 and 0x01 present, every pixel must come back exactly as
  // stored.
  d.colours = {0xFF102030u, 0x80405060u, 0x00000000u, 0xFFFFFFFFu, 0x01AABBCCu, 0xFF000000u};
  d.mask = {1, 1, 1, 1, 1, 1};  // ignored next to an opacity of its own
  const auto c = DecodeCursorFile(OneCursor(d, 2, 1));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->picture.width, 3);
  EXPECT_EQ(c->picture.height, 2);
  // The decoder undoes the bottom-up storage, so the rows match the top-down order of colours.
  EXPECT_EQ(c->picture.pixels, d.colours);
  EXPECT_EQ(c->hotSpot, (Point{2, 1}));
}

TEST(CursorFile, PicturesWithoutOpacityTakeTheMask) {
  struct Case {
    std::string name;
    Dib dib;
    std::vector<uint32_t> want;
  };
  // Each row: mask clear over black and white, mask set over black (clear) and white
  // (an inversion, shown black).
  const std::vector<uint8_t> mask = {0, 0, 1, 1, 0, 0, 1, 1};
  // The mask is set on columns 2 and 3. Column 2 is black under it and comes back clear; column 3
  // is white under it and comes back black.
  const std::vector<uint32_t> want = {kBlack, kWhite, kClear, kBlack, kWhite, kBlack, kClear, kBlack};
  std::vector<Case> cases = {
      {"1 bit", {4, 2, 1, {0x000000, 0xFFFFFF}, {0, 1, 0, 1, 1, 0, 0, 1}, mask}, want},
      {"4 bits", {4, 2, 4, {0x123456, 0xFFFFFF, 0x000000}, {2, 1, 2, 1, 1, 2, 2, 1}, mask}, want},
      {"8 bits", {4, 2, 8, {0x000000, 0x808080, 0xFFFFFF}, {0, 2, 0, 2, 2, 0, 0, 2}, mask}, want},
      {"24 bits", {4, 2, 24, {}, {0, 0xFFFFFF, 0, 0xFFFFFF, 0xFFFFFF, 0, 0, 0xFFFFFF}, mask}, want},
      {"32 bits, no opacity", {4, 2, 32, {}, {0, 0xFFFFFF, 0, 0xFFFFFF, 0xFFFFFF, 0, 0, 0xFFFFFF}, mask}, want},
      {"colours", {3, 1, 8, {0x000000, 0x336699, 0xABCDEF}, {1, 2, 0}, {0, 0, 0}},
       {0xFF336699u, 0xFFABCDEFu, kBlack}},
      {"index past a short palette", {2, 1, 8, {0xFFFFFF}, {0, 200}, {0, 0}, 40, 0, 1}, {kWhite, kBlack}},
  };
  // Rows wider than 32 pixels need a second mask word, rows of 24 bits padding.
  Dib wide{33, 1, 1, {0x000000, 0xFFFFFF}, std::vector<uint32_t>(33, 1), std::vector<uint8_t>(33, 0)};
  // Pixel 32 is the first bit of the second 32-bit word of the mask row.
  wide.mask[32] = 1;
  wide.colours[32] = 0;
  std::vector<uint32_t> wideWant(33, kWhite);
  wideWant[32] = kClear;
  cases.push_back({"33 wide", wide, wideWant});
  // Three 24-bit pixels take 9 bytes, padded to 12. Every decoded pixel gains an alpha of 0xFF.
  Dib padded{3, 2, 24, {}, {0x010203, 0x040506, 0x070809, 0x0A0B0C, 0x0D0E0F, 0x101112}, std::vector<uint8_t>(6, 0)};
  cases.push_back({"padded rows", padded,
                   {0xFF010203u, 0xFF040506u, 0xFF070809u, 0xFF0A0B0Cu, 0xFF0D0E0Fu, 0xFF101112u}});
  for (Case& c : cases) {
    // Fills a palette to the 2^bpp entries of its depth with black, unless the case sets a
    // colours-used count. The short-palette case gives one colour, and its index 200 comes back
    // black.
    if (c.dib.bpp <= 8 && !c.dib.coloursUsed) c.dib.palette.resize(size_t(1) << c.dib.bpp, 0);
    const auto cursor = DecodeCursorFile(OneCursor(c.dib));
    ASSERT_TRUE(cursor) << c.name;
    EXPECT_EQ(cursor->picture.pixels, c.want) << c.name;
  }
}

// An opaque-coloured square with the mask clear everywhere.
Dib Square(int32_t side, uint32_t colour) {
  Dib d{side, side, 32, {}, {}, {}};
  d.colours.assign(size_t(side) * size_t(side), colour);
  d.mask.assign(d.colours.size(), 0);
  return d;
}

// With 16 and 32 pixel pictures offered, the 32 pixel one is taken. When that entry cannot be
// decoded, the other is used.
TEST(CursorFile, ChoosesTheDecodablePictureNearestTheStandardSize) {
  const Bytes small = DibBytes(Square(16, 0xFF0000FFu));
  const Bytes standard = DibBytes(Square(32, 0xFF00FF00u));
  // An entry holding the PNG signature instead of a bitmap.
  const Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0};
  auto sideOf = [](const Bytes& file) {
    const auto c = DecodeCursorFile(file);
    return c ? c->picture.width : -1;
  };
  EXPECT_EQ(sideOf(CursorFile({{16, 16, 0, 0, small}, {32, 32, 0, 0, standard}})), 32);
  EXPECT_EQ(sideOf(CursorFile({{16, 16, 0, 0, small}, {32, 32, 0, 0, png}})), 16);
  Bytes broken = standard;
  // Byte 14 of the bitmap header is the low byte of the bits-per-pixel field. Setting it to 16
  // gives a depth the decoder refuses.
  broken[14] = 16;  // 16 bits per pixel
  EXPECT_EQ(sideOf(CursorFile({{32, 32, 0, 0, broken}, {16, 16, 0, 0, small}})), 16);
}

TEST(CursorFile, HotSpotsStayOnThePicture) {
  // A hot spot at x 500 on an 8-pixel picture is moved to the last column, 7.
  const auto far = DecodeCursorFile(OneCursor(Square(8, kWhite), 500, 7));
  ASSERT_TRUE(far);
  EXPECT_EQ(far->hotSpot, (Point{7, 7}));
  // An icon file points with its centre.
  const Bytes icon = CursorFile({{8, 8, 1, 32, DibBytes(Square(8, kWhite))}}, 1);
  const auto centred = DecodeCursorFile(icon);
  ASSERT_TRUE(centred);
  EXPECT_EQ(centred->hotSpot, (Point{4, 4}));
}

TEST(CursorFile, MalformedFilesGiveNoCursor) {
  const Bytes good = OneCursor(Square(4, kWhite), 1, 1);
  ASSERT_TRUE(DecodeCursorFile(good));
  // Every prefix of a good file, down to no bytes at all, must be refused.
  for (size_t n = 0; n < good.size(); ++n)
    EXPECT_FALSE(DecodeCursorFile(std::span(good).first(n))) << "cut to " << n << " bytes";

  auto changed = [&](std::function<void(Bytes&)> change) {
    Bytes b = good;
    change(b);
    return b;
  };
  auto withDib = [](std::function<void(Dib&)> change) {
    Dib d = Square(4, kWhite);
    change(d);
    return OneCursor(d);
  };
  // Byte offsets in good are as follows. Bytes 0 to 1 hold the reserved word and 2 to 3 the type.
  // The first entry's picture size is at 14 to 17 and its offset at 18 to 21. The bitmap header,
  // whose first field is its size, starts at 22.
  const std::pair<std::string, Bytes> cases[] = {
      {"no pictures", CursorFile({})},
      {"reserved word set", changed([](Bytes& b) { b[0] = 1; })},
      {"not a cursor or icon", changed([](Bytes& b) { b[2] = 3; })},
      {"picture size zero", changed([](Bytes& b) { b[14] = b[15] = b[16] = b[17] = 0; })},
      {"offset past the end", changed([](Bytes& b) { b[18] = b[19] = b[20] = b[21] = 0xFF; })},
      {"size past the end", changed([](Bytes& b) { b[17] = 0x7F; })},
      {"wider than any cursor", withDib([](Dib& d) { d.width = 300, d.colours.resize(1200), d.mask.resize(1200); })},
      {"height not doubled", withDib([](Dib& d) { d.storedHeight = 7; })},
      {"negative height", withDib([](Dib& d) { d.storedHeight = -8; })},
      {"zero width", withDib([](Dib& d) { d.width = 0; })},
      {"compressed", withDib([](Dib& d) { d.compression = 3; })},
      {"16 bits", withDib([](Dib& d) { d.bpp = 16; })},
      {"core header", withDib([](Dib& d) { d.headerSize = 12; })},
      {"palette larger than the depth", withDib([](Dib& d) {
         // One bit per pixel allows only two palette entries, so a count of 3 is too many.
         d.bpp = 1, d.coloursUsed = 3, d.palette = {0, 0, 0}, d.colours.assign(16, 0);
       })},
      {"header larger than the picture", changed([](Bytes& b) { b[22] = 0, b[23] = 0x10; })},
  };
  for (const auto& [name, bytes] : cases) EXPECT_FALSE(DecodeCursorFile(bytes)) << name;
}

TEST(CursorFile, LoadsFromAFile) {
  // The process id in the name keeps concurrent test runs from sharing the file.
  const auto path = std::filesystem::temp_directory_path() / ("ksx_cursor_" + std::to_string(getpid()) + ".cur");
  const Bytes bytes = OneCursor(Square(5, 0xFF0A0B0Cu), 2, 3);
  // The unnamed stream closes at the end of the statement, so the file is complete before it is
  // loaded.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  const auto c = LoadCursorFile(path);
  std::filesystem::remove(path);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->picture.pixels, std::vector<uint32_t>(25, 0xFF0A0B0Cu));
  EXPECT_EQ(c->hotSpot, (Point{2, 3}));
  // Once the file is removed, loading it gives no cursor.
  EXPECT_FALSE(LoadCursorFile(path));
}

}  // namespace
}  // namespace ksx
