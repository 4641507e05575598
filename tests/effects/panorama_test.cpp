// The panorama viewer: its maps, the paint, panning by dragging, the link, loading.
#include <gtest/gtest.h>

#include <cmath>

#include "reference_frames.h"
#include "codecs/codec_test_support.h"
#include "render/panorama/panorama_view.h"
#include "test_pictures.h"

namespace ksx {
namespace {

PanoramaSettings View(int32_t w, int32_t h, int32_t fov = 90, int32_t warp = 0) {
  PanoramaSettings f;
  f.width = w;
  f.height = h;
  f.fieldOfView = fov;
  f.columnWarp = warp;
  return f;
}

TEST(PanoramaSettings, ComeFromTheObjectsSlots) {
  PageObject o;
  o.kind = ObjectKind::Panorama;
  o.rect = {5, 5, 325, 245};
  o.caption = "<SrcDir>\\pano.jpg";
  o.param1 = 70;
  o.param2 = 30;
  o.hoverTarget = "Door";
  o.option3 = 400;
  o.option4 = 60;
  o.hidden = 1;
  const PanoramaSettings f = PanoramaSettingsOf(o);
  EXPECT_EQ(f.width, 320);
  EXPECT_EQ(f.height, 240);
  EXPECT_EQ(f.file, "<SrcDir>\\pano.jpg");
  EXPECT_EQ(f.fieldOfView, 70);
  EXPECT_EQ(f.columnWarp, 30);
  EXPECT_EQ(f.linkTarget, "Door");
  EXPECT_EQ(f.linkColumn, 400);
  EXPECT_EQ(f.linkWidth, 60);
  EXPECT_TRUE(f.hidden);
}

// 90 degrees: t = 1, a column step of 2 / W. With W = 8 the warp is W / 4 = 2:
// column 0 moves by sin(−1) × 2 (whole part −1), column 4 stays, column 7 moves by
// sin(0.75) × 2 (1).
TEST(PanoramaMaps, ColumnsWarpAndWrapWithATrueModulo) {
  struct Case {
    int32_t pictureWidth, warp;
    std::vector<std::pair<int32_t, int32_t>> columns;  // view column, picture column
  } cases[] = {
      {100, 0, {{0, 99}, {4, 4}, {7, 8}}},
      // A warp of 1000 on a picture 7 wide: −841 and 688 land on 6 and 2.
      {7, 1000, {{0, 6}, {7, 2}}},
  };
  for (const Case& c : cases) {
    const auto v = PanoramaView::Make(*PixelBuffer::Make(c.pictureWidth, 10), View(8, 8, 90, c.warp));
    ASSERT_TRUE(v);
    for (auto [j, want] : c.columns) EXPECT_EQ(v->columnMap()[size_t(j)], want) << c.pictureWidth << " column " << j;
    for (int32_t x : v->columnMap()) EXPECT_TRUE(x >= 0 && x < c.pictureWidth);
  }
}

// Rows: the vertical warp H / 4 = 2 and the centring offset (Ph − H) / 2.
TEST(PanoramaMaps, RowsWarpAroundTheCentredPicture) {
  const auto flat = PanoramaView::Make(*PixelBuffer::Make(100, 8), View(8, 8));
  EXPECT_EQ(flat->rowMap(0, 4), -1);  // sin(−1) × 2
  EXPECT_EQ(flat->rowMap(4, 4), 4);
  EXPECT_EQ(flat->verticalLimit(), -1);
  const auto tall = PanoramaView::Make(*PixelBuffer::Make(100, 30), View(8, 8));
  EXPECT_EQ(tall->rowMap(4, 4), 4 + 11);
  EXPECT_EQ(tall->verticalLimit(), 10);
}

TEST(PanoramaMaps, FieldOfViewStaysWithinOneTo179Degrees) {
  const PixelBuffer picture = *PixelBuffer::Make(50, 20);
  struct Case {
    int32_t given, kept;
  } cases[] = {{0, 1}, {-40, 1}, {180, 179}, {1000000, 179}};
  for (const Case& c : cases) {
    const auto given = PanoramaView::Make(picture, View(16, 12, c.given));
    const auto kept = PanoramaView::Make(picture, View(16, 12, c.kept));
    ASSERT_TRUE(given && kept);
    EXPECT_EQ(given->columnMap(), kept->columnMap()) << c.given;
    for (int32_t i = 0; i < 12; ++i)
      for (int32_t j = 0; j < 16; ++j) ASSERT_EQ(given->rowMap(i, j), kept->rowMap(i, j)) << c.given;
  }
}

TEST(PanoramaMaps, NoViewWithoutPixels) {
  const PixelBuffer picture = *PixelBuffer::Make(50, 20);
  EXPECT_FALSE(PanoramaView::Make(picture, View(0, 10)));
  EXPECT_FALSE(PanoramaView::Make(picture, View(10, 0)));
  EXPECT_FALSE(PanoramaView::Make(picture, View(-3, 10)));
  EXPECT_FALSE(PanoramaView::Make(PixelBuffer{}, View(10, 10)));
  EXPECT_TRUE(PanoramaView::Make(*PixelBuffer::Make(1, 1), View(1, 1)));
}

// Every view pixel shows the picture at its mapped column and row, or grey where the
// row lies above or below the picture (a picture lower than the view).
TEST(PanoramaPaint, ShowsMappedPixelsAndGreyOutside) {
  const PixelBuffer picture = test::Photo(90, 30);
  auto v = PanoramaView::Make(picture, View(60, 50, 75));
  ASSERT_TRUE(v);
  v->press({0, 0});
  v->move({13, 0});
  v->tick();
  Surface32 view;
  v->paint(view);
  ASSERT_EQ(view.width, 60);
  ASSERT_EQ(view.height, 50);
  int grey = 0;
  for (int32_t i = 0; i < 50; ++i)
    for (int32_t j = 0; j < 60; ++j) {
      const int32_t y = v->rowMap(i, j);
      const uint32_t got = view.pixels[size_t(i) * 60 + size_t(j)];
      if (y < 0 || y >= 30) {
        ASSERT_EQ(got, kPanoramaOutside);
        ++grey;
        continue;
      }
      const int32_t x = (v->columnMap()[size_t(j)] + 13) % 90;
      const uint8_t* p = picture.row(y) + x * 3;
      ASSERT_EQ(got & 0xFFFFFF, uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]) << j << ", " << i;
    }
  EXPECT_GT(grey, 0);
}

TEST(PanoramaDrag, CursorFollowsTheDragsDirection) {
  auto v = PanoramaView::Make(*PixelBuffer::Make(200, 100), View(80, 60));
  ASSERT_FALSE(v->press({40, 30}));
  struct Case {
    Point to;
    PanCursor cursor;
  } cases[] = {
      {{40, 30}, PanCursor::Still}, {{60, 32}, PanCursor::Right}, {{35, 39}, PanCursor::Left},
      {{35, 40}, PanCursor::Down},  {{41, 10}, PanCursor::Up},    {{40, 21}, PanCursor::Up},
  };
  for (const Case& c : cases) EXPECT_EQ(v->move(c.to), c.cursor) << c.to.x << ", " << c.to.y;
}

// 20 pixels to the right: 20 columns a tick, and past the picture's end from column 0;
// to the left, from below 0 to the last column. Up and down stop at the vertical limit.
TEST(PanoramaDrag, TicksPanByTheDragAndWrap) {
  auto v = PanoramaView::Make(*PixelBuffer::Make(50, 100), View(80, 60));
  v->press({40, 30});
  EXPECT_FALSE(v->tick());
  v->move({60, 30});
  for (int32_t want : {20, 40, 0, 20}) {
    ASSERT_TRUE(v->tick());
    EXPECT_EQ(v->panX(), want);
  }
  v->move({35, 30});
  v->tick();
  v->tick();
  EXPECT_EQ(v->panX(), 10);
  v->tick();
  v->tick();
  v->tick();
  EXPECT_EQ(v->panX(), 49);
  v->move({40, -400});
  v->tick();
  EXPECT_EQ(v->panY(), std::abs(v->verticalLimit()));
  v->move({40, 900});
  v->tick();
  v->tick();
  EXPECT_EQ(v->panY(), -std::abs(v->verticalLimit()));
  v->release();
  EXPECT_FALSE(v->dragging());
}

// The link starts at picture column 50 and is 20 wide, on a picture 200 wide; its
// columns are strictly between its edges.
TEST(PanoramaLink, HitTestFollowsThePan) {
  PanoramaSettings f = View(80, 60);
  f.linkTarget = "Door";
  f.linkColumn = 50;
  f.linkWidth = 20;
  auto v = PanoramaView::Make(*PixelBuffer::Make(200, 100), f);
  struct Case {
    int32_t x;
    bool on;
  } atStart[] = {{50, false}, {51, true}, {69, true}, {70, false}};
  for (const Case& c : atStart) EXPECT_EQ(v->onLink(c.x), c.on) << c.x;
  EXPECT_EQ(v->move({55, 5}), PanCursor::Hand);
  EXPECT_EQ(v->move({5, 5}), PanCursor::Arrow);
  // Panned left from 0 to the last column: the link's start would be at −149, beyond
  // its width, so it is one turn on.
  v->press({0, 0});
  v->move({-10, 0});
  v->tick();
  v->release();
  ASSERT_EQ(v->panX(), 199);
  EXPECT_EQ(v->linkLeft(), 51);
  EXPECT_TRUE(v->onLink(52));
  // A press on the link runs its script and does not drag.
  EXPECT_TRUE(v->press({52, 20}));
  EXPECT_FALSE(v->dragging());
}

TEST(PanoramaLink, WithoutATargetThereIsNoLink) {
  PanoramaSettings f = View(80, 60);
  f.linkColumn = 10;
  f.linkWidth = 50;
  auto v = PanoramaView::Make(*PixelBuffer::Make(200, 100), f);
  EXPECT_FALSE(v->onLink(20));
  EXPECT_EQ(v->move({20, 20}), std::nullopt);
  EXPECT_FALSE(v->press({20, 20}));
  EXPECT_TRUE(v->dragging());
}

// The author's aid: target "~~" marks the link's edges and writes the pan.
TEST(PanoramaLink, MarkedForTheAuthor) {
  PanoramaSettings f = View(80, 60);
  f.linkTarget = "~~";
  f.linkColumn = 30;
  f.linkWidth = 20;
  auto v = PanoramaView::Make(test::Photo(200, 100), f);
  Surface32 view;
  v->paint(view);
  for (int32_t i : {0, 30, 59}) {
    EXPECT_EQ(view.pixels[size_t(i) * 80 + 30], 0xFFE6F07Du);
    EXPECT_EQ(view.pixels[size_t(i) * 80 + 31], 0xFFE6F07Du);
    EXPECT_EQ(view.pixels[size_t(i) * 80 + 49], 0xFF82F0FFu);
  }
  EXPECT_EQ(v->markText(), "<- 0");
  f.linkTarget = "Door";
  EXPECT_EQ(PanoramaView::Make(test::Photo(200, 100), f)->markText(), std::nullopt);
}

TEST(PanoramaLoad, OnlyJpegPicturesAreRead) {
  KSX_REQUIRE(test::HaveProgram("cjpeg"), "cjpeg (package libjpeg-turbo-progs)");
  const auto dir = ksx::testing::ScratchDir();
  std::string ppm = "P6\n4 2\n255\n";
  for (int i = 0; i < 8; ++i) ppm += std::string{char(200), char(100), char(50)};
  ksx::testing::WriteBytes(dir / "pano.ppm", std::vector<uint8_t>(ppm.begin(), ppm.end()));
  ASSERT_TRUE(ksx::testing::Shell("cjpeg -quality 100 -outfile " + ksx::testing::Quote(dir / "pano.jpg") + " " +
                                  ksx::testing::Quote(dir / "pano.ppm")));
  std::filesystem::copy_file(dir / "pano.jpg", dir / "pano.png");
  const auto loaded = LoadPanoramaPicture(dir / "pano.jpg", "<SrcDir>\\Pano.JPG");
  ASSERT_TRUE(std::holds_alternative<PixelBuffer>(loaded));
  EXPECT_EQ(std::get<PixelBuffer>(loaded).width, 4);
  struct Case {
    std::filesystem::path file;
    std::string name;
  } failing[] = {{dir / "pano.png", "pano.png"}, {dir / "missing.jpg", "missing.jpg"}, {dir / "pano.ppm", "pano.ppm.jpg"}};
  for (const Case& c : failing) {
    const auto result = LoadPanoramaPicture(c.file, c.name);
    ASSERT_TRUE(std::holds_alternative<std::string>(result)) << c.name;
    EXPECT_EQ(std::get<std::string>(result), "Cannot open image " + c.name);
  }
}

TEST(PanoramaPaint, MatchesItsReference) {
  PanoramaSettings f = View(160, 90, 70);
  auto v = PanoramaView::Make(test::Photo(400, 110), f);
  std::vector<Surface32> frames(2);
  v->paint(frames[0]);
  v->press({80, 45});
  v->move({140, 30});
  v->tick();
  v->tick();
  v->paint(frames[1]);
  test::ExpectReference(test::SideBySide(frames), "panorama/warped_view.png");
}

}  // namespace
}  // namespace ksx
