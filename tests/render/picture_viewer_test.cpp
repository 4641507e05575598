// The picture viewer: which files it reads, and the client area it shows at most as
// large as the screen, the picture keeping its proportions.
#include "render/picture_viewer.h"

#include <gtest/gtest.h>

#include "codecs/codec_test_support.h"
#include "codecs/pixel_ops.h"
#include "render/canvas.h"
#include "render/image_test_support.h"

namespace ksx {
namespace {

using testing::BmpFile;
using testing::ScratchDir;
using testing::WriteBytes;
namespace fs = std::filesystem;

TEST(PictureViewer, ReadsBitmapsAndJpegsByTheirNamesOnly) {
  const fs::path dir = ScratchDir();
  WriteBytes(dir / "pic.bmp", BmpFile(3, 2, Rgb(10, 20, 30)));
  const auto bitmap = LoadViewerPicture(dir / "pic.bmp", "C:\\Pics\\PIC.Bmp");
  ASSERT_TRUE(std::holds_alternative<PixelBuffer>(bitmap));
  EXPECT_EQ(std::get<PixelBuffer>(bitmap).width, 3);
  // A bitmap named as another kind is not read as one.
  for (const char* name : {"pic.gif", "pic.jpg", "pic.bmp.png", "bmp"}) {
    const auto failed = LoadViewerPicture(dir / "pic.bmp", name);
    ASSERT_TRUE(std::holds_alternative<std::string>(failed)) << name;
    EXPECT_EQ(std::get<std::string>(failed), std::string("Cannot open image ") + name);
  }
  EXPECT_TRUE(std::holds_alternative<std::string>(LoadViewerPicture(dir / "missing.bmp", "missing.bmp")));
}

TEST(PictureViewer, TheClientAreaFitsTheScreenAndThePictureKeepsItsProportions) {
  struct Case {
    int32_t pictureW, pictureH, screenW, screenH;
    int32_t clientW, clientH, shownW, shownH;
  } cases[] = {
      {40, 30, 200, 100, 40, 30, 40, 30},     // fits: at its own size
      {400, 100, 200, 300, 200, 100, 200, 50},  // too wide: the width decides
      {100, 400, 300, 200, 100, 200, 50, 200},  // too high: the height decides
      {300, 300, 200, 100, 200, 100, 100, 100}, // both: the width first, then the height
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::vector{c.pictureW, c.pictureH, c.screenW, c.screenH}));
    PixelBuffer picture = *PixelBuffer::Make(c.pictureW, c.pictureH);
    for (size_t i = 0; i < picture.rgb.size(); ++i) picture.rgb[i] = uint8_t(i * 13 % 251);
    const auto client = ViewerClientArea(picture, c.screenW, c.screenH);
    ASSERT_TRUE(client);
    ASSERT_EQ(client->width, c.clientW);
    ASSERT_EQ(client->height, c.clientH);
    // The resampled picture at the top-left, the window's face beside it.
    PixelBuffer shown = *PixelBuffer::Make(c.shownW, c.shownH);
    ASSERT_TRUE(ResamplePixels(picture, shown));
    Surface32 expected{c.clientW, c.clientH,
                       std::vector<uint32_t>(size_t(c.clientW) * size_t(c.clientH), SurfaceColour(kButtonFace))};
    Canvas(expected).drawPixels(shown, {0, 0});
    EXPECT_EQ(client->pixels, expected.pixels);
  }
  EXPECT_FALSE(ViewerClientArea(PixelBuffer{}, 100, 100));
}

}  // namespace
}  // namespace ksx
