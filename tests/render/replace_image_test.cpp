/*
 * Tests ReplaceImage, which either clears an object's pictures or loads a file into it. Each test
 * builds a PageObject with MakeImage or by hand, calls ReplaceImage with a display name and a file
 * path, then checks the returned error and repaint rectangle along with the object's kind,
 * pictures and view settings. The cases cover an empty name, a file that fails to load, a hot spot
 * turned into an image, and transform mode.
 */
#include "render/replace_image.h"

#include <gtest/gtest.h>

#include "codecs/codec_test_support.h"
#include "render/image_draw.h"
#include "render/image_test_support.h"
#include "render/image_transform.h"

namespace ksx {
namespace {

using testing::BmpFile;
using testing::MakeImage;
using testing::PixelAt;
using testing::ScratchDir;
using testing::Solid;
using testing::WriteBytes;
namespace fs = std::filesystem;

TEST(ReplaceImage, AnEmptyNameLeavesAnInvisibleHotSpot) {
  const struct {
    bool polygon;
    ObjectKind want;
  } cases[] = {{false, ObjectKind::HotSpot}, {true, ObjectKind::ShapedHotSpot}};
  // The plain case must become a HotSpot and the case with points a ShapedHotSpot.
  for (const auto& c : cases) {
    PageObject o = MakeImage({0, 0, 10, 10}, Solid(30, 30, 0));
    if (c.polygon) o.points = {{0, 0}, {5, 0}, {0, 5}};
    o.settingsV.v2 = 1;  // the view shows scroll bars beside it
    ZoomImageView(o, 100);
    o.mask = BlockOf(Solid(30, 30, 0));
    // The bounds are taken before the call because the bars vanish with the pictures. The
    // ASSERT_NE makes sure the bars really widen the bounds, so the later check of r.invalidate
    // tests something.
    const Rect withBars = ImageBoundingRect(o);
    ASSERT_NE(withBars, o.rect);
    const ReplaceImageResult r = ReplaceImage(o, "", "");
    EXPECT_FALSE(r.error);
    EXPECT_EQ(o.kind, c.want);
    // All three pictures and the mask are dropped, not just the one on show.
    EXPECT_FALSE(o.picture1 || o.picture2 || o.picture3 || o.mask);
    EXPECT_EQ(o.param1, 0);
    // The bars went with the pictures, so they are repainted too.
    EXPECT_EQ(r.invalidate, withBars);
  }
}

TEST(ReplaceImage, AFileThatDoesNotLoadLeavesTheObjectAndNamesIt) {
  const fs::path dir = ScratchDir();
  WriteBytes(dir / "picture.png", BmpFile(2, 2, Rgb(1, 2, 3)));  // a bitmap, but not named so
  const struct {
    std::string name;
    fs::path file;
  } cases[] = {{"missing.jpg", dir / "missing.jpg"}, {"picture.png", dir / "picture.png"}};
  for (const auto& c : cases) {
    PageObject o = MakeImage({0, 0, 4, 4}, Solid(4, 4, 0));
    const PageObject before = o;
    const ReplaceImageResult r = ReplaceImage(o, c.name, c.file);
    ASSERT_TRUE(r.error);
    EXPECT_EQ(*r.error, "Cannot load image:\n" + c.name);
    // On failure the object must compare equal to its copy, so a failed load changes nothing.
    EXPECT_EQ(o, before);
  }
}

TEST(ReplaceImage, AHotSpotBecomesAnImageAtTheRememberedZoom) {
  const fs::path dir = ScratchDir();
  WriteBytes(dir / "new.Bmp", BmpFile(6, 4, Rgb(9, 8, 7)));
  PageObject o;
  o.kind = ObjectKind::HotSpot;
  o.rect = {0, 0, 5, 5};
  // These view settings are what the object keeps when it is not an image. With v5 at 50 the 6x4
  // file below gives a 3x2 second picture, which is half size.
  o.settingsV.v4 = 1;
  o.settingsV.v5 = 50;
  const ReplaceImageResult r = ReplaceImage(o, "new.Bmp", dir / "new.Bmp");
  ASSERT_FALSE(r.error);
  EXPECT_EQ(o.kind, ObjectKind::Image);
  ASSERT_TRUE(o.picture1 && o.picture2);
  EXPECT_EQ(o.picture1->pixels.width, 6);
  EXPECT_EQ(o.picture2->pixels.width, 3);
  EXPECT_EQ(o.picture2->pixels.height, 2);
  EXPECT_EQ(PixelAt(o.picture2->pixels, 0, 0), Rgb(9, 8, 7));
  // The repaint area is the hot spot's own 5x5 rectangle, not the 6x4 size of the new picture.
  EXPECT_EQ(r.invalidate, (Rect{0, 0, 5, 5}));
}

TEST(ReplaceImage, TransformModeFitsTheNewPictureToTheRectangle) {
  const fs::path dir = ScratchDir();
  WriteBytes(dir / "wide.bmp", BmpFile(8, 2, Rgb(200, 0, 0)));
  const struct {
    bool keepProportions;
    int32_t w, h;
    Point origin;
  } cases[] = {{false, 20, 10, {0, 0}}, {true, 20, 5, {0, 3}}};
  for (const auto& c : cases) {
    PageObject o = MakeImage({50, 50, 70, 60}, Solid(4, 4, 0), true);
    o.settingsV.v6 = c.keepProportions;
    RotateImageTo(o, 30);
    // Rotating may move the rectangle, so it is reset to a known value that the replacement must
    // then keep.
    o.rect = {50, 50, 70, 60};
    const Rect rect = o.rect;
    ASSERT_FALSE(ReplaceImage(o, "wide.bmp", dir / "wide.bmp").error);
    ASSERT_TRUE(o.picture2);
    EXPECT_EQ(o.picture2->pixels.width, c.w);
    EXPECT_EQ(o.picture2->pixels.height, c.h);
    // After the replacement no third picture remains, even though the object had been rotated.
    EXPECT_FALSE(o.picture3);
    EXPECT_EQ(o.rect, rect);
    EXPECT_EQ((Point{o.settingsV.originX, o.settingsV.originY}), c.origin);
  }
}

}  // namespace
}  // namespace ksx
