/*
 * Tests the image transform helpers by comparing rects, view origins, derived pictures and whole
 * objects before and after each call. In transform mode, rotating and resizing build picture2 from
 * picture1 and, for turned or polygon-shaped pictures, a picture3 mask that also turns blending
 * on. In view mode resizing moves only the rect, and scrolling and zooming move the view origin.
 * Refused or non-finite arguments must leave the object exactly as it was.
 */
#include "render/image_transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <utility>
#include <limits>

#include "render/image_test_support.h"

namespace ksx {
namespace {

using testing::MakeImage;
using testing::Numbered;
using testing::PixelAt;
using testing::Solid;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(NormaliseAngle, KeepsTheFractionAndFoldsIntoOneTurn) {
  // Compared exactly: fractions are kept, results stay below 360, and a tiny negative like -1e-20
  // becomes 0 rather than 360.
  const struct {
    double in, out;
  } cases[] = {{0, 0},         {-90, 270},       {-360, 0},      {-720, 0},
               {360, 0},       {725.5, 5.5},     {-720.25, 359.75}, {359.5, 359.5},
               {-1e-20, 0},    {1e300, std::fmod(1e300, 360.0)}};
  for (const auto& c : cases) EXPECT_EQ(NormaliseAngle(c.in), c.out) << c.in;
}

TEST(RotateImage, FortyFiveDegreesGivesTheTurnedBoxAroundTheSameCentre) {
  PageObject o = MakeImage({100, 100, 110, 110}, Solid(10, 10, Rgb(200, 10, 10)), true);
  RotateImageTo(o, 45);
  // 10 cos 45 + 10 sin 45 = 14.14: a box of 15, centred where the picture's centre was.
  EXPECT_EQ(o.rect, (Rect{98, 98, 113, 113}));
  ASSERT_TRUE(o.picture2 && o.picture3);
  EXPECT_EQ(o.param1, 1);
  const PixelBuffer& mask = o.picture3->pixels;
  ASSERT_EQ(mask.width, 15);
  ASSERT_EQ(mask.height, 15);
  // Coverage is each mask pixel's first byte; the turned square leaves the box's corners at 0 and
  // its centre at 255.
  for (auto [x, y] : std::initializer_list<std::pair<int, int>>{{0, 0}, {14, 0}, {0, 14}, {14, 14}}) EXPECT_EQ(mask.row(y)[x * 3], 0) << x << "," << y;
  EXPECT_EQ(mask.row(7)[7 * 3], 255);
  EXPECT_EQ(PixelAt(o.picture2->pixels, 7, 7), Rgb(200, 10, 10));
  // A mask turns blending on, fully opaque.
  EXPECT_EQ(o.option7, 1);
  EXPECT_EQ(o.opacity, 1.0);
}

TEST(RotateImage, AQuarterTurnIsAnExactClockwiseCopy) {
  PageObject o = MakeImage({0, 0, 3, 2}, Numbered(3, 2), true);
  const PixelBuffer& src = o.picture1->pixels;
  RotateImageTo(o, 90);
  ASSERT_TRUE(o.picture2 && o.picture3);
  const PixelBuffer& out = o.picture2->pixels;
  ASSERT_EQ(out.width, 2);
  ASSERT_EQ(out.height, 3);
  for (int y = 0; y < 3; ++y) {
    // Clockwise: output column 0 takes source row 1, the bottom, and column 1 takes row 0, with
    // output row y from source column y.
    EXPECT_EQ(PixelAt(out, 0, y), PixelAt(src, y, 1)) << y;
    EXPECT_EQ(PixelAt(out, 1, y), PixelAt(src, y, 0)) << y;
    EXPECT_EQ(o.picture3->pixels.row(y)[0], 255);
    EXPECT_EQ(o.picture3->pixels.row(y)[3], 255);
  }
}

TEST(RotateImage, EquivalentAnglesGiveTheSameResult) {
  const struct {
    double a, b;
  } cases[] = {{-90, 270}, {-360, 0}, {450, 90}, {-45.5, 314.5}};
  for (const auto& c : cases) {
    PageObject one = MakeImage({5, 5, 9, 7}, Numbered(4, 2), true);
    PageObject two = one;
    RotateImageTo(one, c.a);
    RotateImageTo(two, c.b);
    // The whole object is compared, so the stored normalised angle must match too; -45.5 against
    // 314.5 checks that the fraction survives.
    EXPECT_EQ(one, two) << c.a << " vs " << c.b;
    EXPECT_EQ(one.run.transform.angle, two.run.transform.angle);
  }
}

TEST(RotateImage, AFullTurnBackwardsIsNoRotationAndNoMask) {
  PageObject o = MakeImage({5, 5, 9, 7}, Numbered(4, 2), true);
  RotateImageTo(o, -360);
  ASSERT_TRUE(o.picture2);
  EXPECT_EQ(o.picture2->pixels, o.picture1->pixels);
  EXPECT_FALSE(o.picture3);
  EXPECT_EQ(o.option7, 0);
  EXPECT_EQ(o.rect, (Rect{5, 5, 9, 7}));
}

TEST(RotateImage, TurningStepByStepDoesNotWalkAway) {
  PageObject o = MakeImage({100, 100, 110, 111}, Solid(10, 11, 0), true);
  // Rounding each box to whole pixels must not add up: the rectangle's centre stays
  // within a pixel of the picture's centre (105, 105.5) all the way round.
  double worst = 0;
  for (int i = 0; i < 360; ++i) {
    RotateImageRel(o, 1);
    worst = std::max({worst, std::abs((o.rect.left + o.rect.right) / 2.0 - 105),
                      std::abs((o.rect.top + o.rect.bottom) / 2.0 - 105.5)});
  }
  EXPECT_LE(worst, 1);
  // After the full turn the rect must equal the start exactly, not just within a pixel.
  EXPECT_EQ(o.run.transform.angle, 0);
  EXPECT_EQ(o.rect, (Rect{100, 100, 110, 111}));
}

TEST(RotateImage, OnlyInTransformMode) {
  PageObject o = MakeImage({0, 0, 4, 2}, Numbered(4, 2), false);
  const PageObject before = o;
  // With v1 at 0, both absolute and relative turns are ignored.
  RotateImageTo(o, 30);
  RotateImageRel(o, 30);
  EXPECT_EQ(o, before);
}

TEST(ScrollImageView, KeepsPictureAndViewInsideEachOther) {
  // The picture is 100 × 50.
  const struct {
    int32_t viewW, viewH;
    bool centred;
    double x, y;
    Point want;
  } cases[] = {
      {200, 100, false, -10, -5, {0, 0}},      // smaller picture: cannot leave the view
      {200, 100, false, 150, 80, {100, 50}},
      {200, 100, false, 30, 20, {30, 20}},
      {40, 20, false, 10, 5, {0, 0}},          // larger picture: no gap at any edge
      {40, 20, false, -100, -100, {-60, -30}},
      {40, 20, false, -20, -10, {-20, -10}},
      {200, 100, true, 3, 3, {50, 25}},        // centred: the values are ignored
      {41, 21, true, 0, 0, {-29, -14}},
  };
  // The origin is clamped to [0, view − picture] for a smaller picture (0..100 by 0..50 in 200 ×
  // 100) and to [view − picture, 0] for a larger one (-60..0 by -30..0 in 40 × 20); centred gives
  // (view − picture) / 2 rounded toward zero, so -59 becomes -29 and -29 becomes -14.
  for (const auto& c : cases) {
    PageObject o = MakeImage({10, 10, 10 + c.viewW, 10 + c.viewH}, Solid(100, 50, 0));
    o.settingsV.v9 = c.centred;
    ScrollImageView(o, c.x, c.y);
    EXPECT_EQ((Point{o.settingsV.originX, o.settingsV.originY}), c.want)
        << c.viewW << "x" << c.viewH << " asked " << c.x << "," << c.y;
  }
}

TEST(ZoomImageView, KeepsThePictureAtTheViewsTopLeftScaled) {
  PageObject o = MakeImage({0, 0, 50, 40}, Numbered(100, 80));
  ScrollImageView(o, -20, -30);
  // At 200% both origin coordinates double, so (-40, -60) keeps picture pixel (20, 30), now at
  // (40, 60) in picture2, at the view's top-left.
  ZoomImageView(o, 200);
  ASSERT_TRUE(o.picture2);
  EXPECT_EQ(o.picture2->pixels.width, 200);
  EXPECT_EQ(o.picture2->pixels.height, 160);
  EXPECT_EQ((Point{o.settingsV.originX, o.settingsV.originY}), (Point{-40, -60}));
  EXPECT_EQ(PixelAt(o.picture2->pixels, 40, 60), PixelAt(o.picture1->pixels, 20, 30));
  EXPECT_EQ(o.rect, (Rect{0, 0, 50, 40}));
  // v4 marks the view as zoomed and v5 keeps the percentage; RestoreImage clears v4 and resets
  // picture2 to picture1.
  EXPECT_EQ(o.settingsV.v4, 1);
  EXPECT_EQ(o.settingsV.v5, 200);

  RestoreImage(o);
  EXPECT_EQ(o.settingsV.v4, 0);
  EXPECT_EQ(o.picture2->pixels, o.picture1->pixels);
}

TEST(ResizeImage, ThePivotStaysInPlace) {
  // The pivot is in picture coordinates from the rect's top-left and keeps its page position: the
  // default centre 5 at page x 105 gives a left of 95 for width 20, pivot 0 keeps the left at 100,
  // pivot 10 keeps the right at 110.
  const struct {
    bool setPivot;
    Point pivot;
    Rect want;
  } cases[] = {
      {false, {}, {95, 100, 115, 110}},  // the centre by default
      {true, {0, 0}, {100, 100, 120, 110}},
      {true, {10, 10}, {90, 100, 110, 110}},
  };
  for (const auto& c : cases) {
    PageObject o = MakeImage({100, 100, 110, 110}, Solid(10, 10, 0), true);
    if (c.setPivot) SetImageOrigin(o, c.pivot.x, c.pivot.y);
    ResizeImage(o, 20, 10);
    EXPECT_EQ(o.rect, c.want) << c.pivot.x << "," << c.pivot.y;
    ASSERT_TRUE(o.picture2);
    EXPECT_EQ(o.picture2->pixels.width, 20);
  }
}

TEST(ResizeImage, ViewModeChangesOnlyTheView) {
  PageObject o = MakeImage({100, 100, 110, 110}, Solid(10, 10, 0));
  ResizeImage(o, 20, 30);
  EXPECT_EQ(o.rect.width(), 20);
  EXPECT_EQ(o.rect.height(), 30);
  EXPECT_FALSE(o.picture2);
  EXPECT_EQ(o.param1, 0);
}

TEST(ResizeImage, KeepingProportionsFitsAndCentresAtQuarterTurns) {
  const struct {
    double angle;
    int32_t w, h;
    Point origin;
  } cases[] = {{0, 30, 15, {0, 8}}, {90, 15, 30, {8, 0}}};
  // v6 keeps proportions: 20 × 10 fits 30 × 30 as 30 × 15, centred with origin y (30 − 15) / 2 =
  // 7.5, which becomes 8; after a quarter turn the picture is 15 × 30 and the offset moves to x.
  for (const auto& c : cases) {
    PageObject o = MakeImage({0, 0, 20, 10}, Solid(20, 10, 0), true);
    o.settingsV.v6 = 1;
    RotateImageTo(o, c.angle);
    ResizeImage(o, 30, 30);
    ASSERT_TRUE(o.picture2);
    EXPECT_EQ(o.picture2->pixels.width, c.w) << c.angle;
    EXPECT_EQ(o.picture2->pixels.height, c.h) << c.angle;
    EXPECT_EQ(o.rect.width(), 30);
    EXPECT_EQ(o.rect.height(), 30);
    EXPECT_EQ((Point{o.settingsV.originX, o.settingsV.originY}), c.origin) << c.angle;
  }
}

TEST(TransformImage, APolygonMasksThePicture) {
  PageObject o = MakeImage({0, 0, 10, 10}, Solid(10, 10, Rgb(1, 2, 3)), true);
  o.points = {{0, 0}, {10, 0}, {0, 10}};
  ResizeImage(o, 20, 20);
  ASSERT_TRUE(o.picture3);
  const PixelBuffer& mask = o.picture3->pixels;
  EXPECT_EQ(mask.row(2)[2 * 3], 255);
  // (2, 2) is inside the triangle scaled to 20 and (17, 17) lies beyond its diagonal.
  EXPECT_EQ(mask.row(17)[17 * 3], 0);
  EXPECT_EQ(o.run.transform.polygon, (std::vector<Point>{{0, 0}, {20, 0}, {0, 20}}));
  EXPECT_EQ(o.option7, 1);
}

TEST(TransformImage, RefusedOrMeaninglessArgumentsDoNothing) {
  const struct {
    const char* what;
    std::function<void(PageObject&)> op;
  } cases[] = {
      {"huge resize", [](PageObject& o) { ResizeImage(o, 100000, 100000); }},
      {"huge zoom", [](PageObject& o) { ZoomImageView(o, 1e9); }},
      {"huge rotated box", [](PageObject& o) { TransformImage(o, 2e9, 2e9, 45, false, true); }},
      {"zero width", [](PageObject& o) { ResizeImage(o, 0, 10); }},
      {"negative height", [](PageObject& o) { ResizeImage(o, 10, -5); }},
      {"not-a-number size", [](PageObject& o) { ResizeImage(o, kNaN, 10); }},
      {"infinite size", [](PageObject& o) { ResizeImage(o, kInf, 10); }},
      {"not-a-number angle", [](PageObject& o) { RotateImageTo(o, kNaN); }},
      {"infinite turn", [](PageObject& o) { RotateImageRel(o, -kInf); }},
      {"zoom below 1", [](PageObject& o) { ZoomImageView(o, 0.5); }},
      {"not-a-number zoom", [](PageObject& o) { ZoomImageView(o, kNaN); }},
      {"not-a-number opacity", [](PageObject& o) { ImageOpacity(o, kNaN); }},
  };
  // Equality with the untouched copy means no field, flag or derived picture changed for any
  // refused argument.
  for (const auto& c : cases) {
    PageObject o = MakeImage({0, 0, 10, 10}, Solid(10, 10, 0), true);
    const PageObject before = o;
    c.op(o);
    EXPECT_EQ(o, before) << c.what;
  }
}

TEST(ImageOpacity, IsAPercentageAndTurnsBlendingOn) {
  PageObject o = MakeImage({0, 0, 1, 1}, Solid(1, 1, 0));
  ImageOpacity(o, 40);
  EXPECT_DOUBLE_EQ(o.opacity, 0.4);
  EXPECT_EQ(o.option7, 1);
}

}  // namespace
}  // namespace ksx
