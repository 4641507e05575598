/*
 * Checks how page and backdrop pictures are loaded and switched on or off. WriteBmp writes a
 * one-colour BMP file to disk, and the tests pass it, or a name with no usable file, to
 * LoadPageBackground and LoadBackdropPicture, then check the fields those calls set on Page and
 * DocumentSettings. The text setters SetPageDisplay, SetBackdropDisplay and SetFromMaster are
 * checked by mapping sample strings to the numbers they store.
 */
#include "document/background_operations.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/byte_writer.h"

namespace ksx {
namespace {

namespace fs = std::filesystem;

// A 24-bit bottom-up BMP of one colour.
fs::path WriteBmp(const std::string& name, int32_t w, int32_t h, uint8_t r, uint8_t g, uint8_t b) {
  // Files go under the build directory, so every run writes into the same folder and each call
  // replaces any file with that name.
  const fs::path dir = fs::path(KSX_BINARY_DIR) / "test-tmp" / "background";
  fs::create_directories(dir);
  // Each BMP row is padded to a multiple of four bytes, e.g. w=1 gives 3 bytes padded to 4 and w=4
  // gives 12 with no padding.
  const int32_t stride = (w * 3 + 3) & ~3;
  ByteWriter out;
  out.raw(std::vector<uint8_t>{'B', 'M'});
  // The file size is the 54 header bytes (14 file header plus 40 info header) plus the padded
  // rows.
  out.u32(uint32_t(54 + stride * h));
  out.u32(0);
  // The pixel data starts straight after the two headers, at byte 54.
  out.u32(54);
  out.u32(40);
  out.i32(w);
  // A positive height stores the rows from the bottom up.
  out.i32(h);
  out.u16(1);
  out.u16(24);
  // Compression, image size, both resolutions and both colour counts are all left at zero, which
  // means uncompressed with no palette.
  for (int i = 0; i < 6; ++i) out.u32(0);
  for (int32_t y = 0; y < h; ++y) {
    // BMP stores each pixel blue first, so the colour is written reversed.
    for (int32_t x = 0; x < w; ++x) out.raw(std::vector<uint8_t>{b, g, r});
    for (int32_t p = w * 3; p < stride; ++p) out.raw(std::vector<uint8_t>{0});
  }
  std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(out.bytes().data()),
                                                    std::streamsize(out.bytes().size()));
  return dir / name;
}

TEST(PageBackground, PicturesLargerThanThePageAreCutOnlyWhenLargeBothWays) {
  struct Case {
    int32_t w, h;
    int32_t keptW, keptH;
    int32_t tileAfter;
  } cases[] = {
      {4, 3, 2, 2, 0},  // larger both ways: cut, tiling off
      {4, 2, 2, 2, 1},  // wider, as tall: cut, tiling kept
      {4, 1, 4, 1, 1},  // wider but shorter: the cut fails, the picture stays whole
      {1, 1, 1, 1, 1},  // smaller: kept
  };
  for (const Case& c : cases) {
    Page page;
    // Tiling and a cached surface are set beforehand so the test can see the load change or clear
    // them.
    page.tileBackground = 1;
    page.cachedBackground = std::make_shared<const Surface32>();
    // Every case rewrites the same bg.bmp with its own size.
    const fs::path file = WriteBmp("bg.bmp", c.w, c.h, 200, 10, 20);
    // The page is 2x2. A 4x3 picture is larger both ways and is cut to 2x2 with tiling turned off;
    // 4x1 is wider but shorter and stays whole.
    EXPECT_EQ(LoadPageBackground(page, "<SrcDir>\\BG.BMP", file, 2, 2), std::nullopt);
    ASSERT_TRUE(page.backgroundImage);
    EXPECT_EQ(page.backgroundImage->pixels.width, c.keptW) << c.w << "x" << c.h;
    EXPECT_EQ(page.backgroundImage->pixels.height, c.keptH) << c.w << "x" << c.h;
    // Red comes first in the loaded buffer, so the BMP's blue-first order has been turned round.
    EXPECT_EQ(page.backgroundImage->pixels.rgb[0], 200);
    EXPECT_EQ(page.tileBackground, c.tileAfter) << c.w << "x" << c.h;
    EXPECT_EQ(page.backgroundImageOn, 1);
    EXPECT_EQ(page.cachedBackground, nullptr) << "the cached pixels must be made again";
  }
}

TEST(PageBackground, NothingLoadedSwitchesThePictureOff) {
  const fs::path bmp = WriteBmp("named.bmp", 2, 2, 1, 2, 3);
  struct Case {
    const char* name;
    fs::path file;
    std::optional<std::string> message;
  } cases[] = {
      {"", bmp, std::nullopt},                           // empty: off, no message
      {"pic.png", bmp, std::string(kImageLoadError)},    // unknown kind loads nothing
      {"missing.jpg", bmp.parent_path() / "none.jpg", std::string(kImageLoadError)},
  };
  for (const Case& c : cases) {
    Page page;
    page.backgroundImageOn = 1;
    EXPECT_EQ(LoadPageBackground(page, c.name, c.file, 10, 10), c.message) << c.name;
    EXPECT_EQ(page.backgroundImageOn, 0) << c.name;
  }
}

TEST(PageBackground, DisplayAndFromMasterValues) {
  Page page;
  // Both "tile" and "stretch" set tiling, in any letter case. Any other value, including an empty
  // one, clears it.
  for (auto [value, tile] : {std::pair{"tile", 1}, {"STRETCH", 1}, {"Normal", 0}, {"", 0}, {"TiLe", 1}}) {
    SetPageDisplay(page, value);
    EXPECT_EQ(page.tileBackground, tile) << value;
  }
  DocumentSettings settings;
  // The backdrop keeps three modes: 0 normal, 1 tile, 2 stretch. An unknown value falls back to 1.
  for (auto [value, mode] : {std::pair{"stretch", 2}, {"tile", 1}, {"bogus", 1}, {"NORMAL", 0}}) {
    SetBackdropDisplay(settings, value);
    EXPECT_EQ(settings.backdropDisplay, mode) << value;
  }
  // Only the exact spellings "true", "TRUE" and "1" count as set, so "True" and "01" clear the
  // flag.
  for (auto [value, flag] : {std::pair{"true", 1}, {"TRUE", 1}, {"1", 1}, {"True", 0}, {"yes", 0}, {"01", 0}}) {
    // The flag starts at the opposite value so that each call has to write it.
    page.useMasterBackground = 1 - flag;
    SetFromMaster(page, value);
    EXPECT_EQ(page.useMasterBackground, flag) << value;
  }
}

TEST(PageBackground, BackdropPictureComesAndGoes) {
  DocumentSettings settings;
  EXPECT_EQ(LoadBackdropPicture(settings, "b.bmp", WriteBmp("b.bmp", 3, 2, 9, 9, 9)), std::nullopt);
  ASSERT_TRUE(settings.backdropImage);
  EXPECT_EQ(settings.backdropImageWidth, 3);
  EXPECT_EQ(settings.backdropHasImage, 1);
  // An empty name with an empty path drops the loaded backdrop and clears its flag.
  EXPECT_EQ(LoadBackdropPicture(settings, "", {}), std::nullopt);
  EXPECT_FALSE(settings.backdropImage);
  EXPECT_EQ(settings.backdropHasImage, 0);
}

}  // namespace
}  // namespace ksx
