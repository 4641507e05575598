#include "app/window_shape.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "document/page_manager.h"

namespace ksx {

// Readable failure output for regions.
void PrintTo(const Region& region, std::ostream* os) {
  *os << "{";
  for (const Rect& r : region.rects()) *os << " (" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
  *os << " }";
}

namespace {

using Rects = std::vector<Rect>;
using Bytes = std::vector<uint8_t>;

Region Of(const Rects& rects) { return Region::FromRects(rects); }

TEST(RegionFromMask, RowsOfOpaqueBytes) {
  struct Case {
    const char* what;
    Bytes bytes;
    int32_t width, height;
    Rects rects;
  };
  const Case cases[] = {
      {"single row", {0, 255, 0, 0}, 4, 1, {{0, 0, 1, 1}, {2, 0, 4, 1}}},
      {"all transparent", {255, 255, 255, 255, 255, 255}, 3, 2, {}},
      {"tolerance edges", {250, 249, 255, 5, 0, 254}, 6, 1, {{1, 0, 2, 1}, {3, 0, 5, 1}}},
      {"opaque row ends", {1, 1, 255, 255, 1, 1}, 3, 2, {{0, 0, 2, 1}, {1, 1, 3, 2}}},
      {"equal rows stack", {0, 255, 0, 0, 255, 0, 0, 255, 0}, 3, 3, {{0, 0, 1, 3}, {2, 0, 3, 3}}},
      {"extra bytes ignored", {0, 0, 7, 7, 7}, 2, 1, {{0, 0, 2, 1}}},
  };
  for (const Case& c : cases) {
    const std::optional<Region> region = RegionFromMask(c.bytes, c.width, c.height, 1, 255, 5);
    ASSERT_TRUE(region) << c.what;
    EXPECT_EQ(region->rects(), c.rects) << c.what;
  }
}

TEST(RegionFromMask, StepAndTransparentValue) {
  // Every second byte is a pixel; transparent value 0 with no tolerance.
  const Bytes bytes{9, 0, 0, 9, 4, 0, 0, 9, 0};
  const std::optional<Region> region = RegionFromMask(bytes, 5, 1, 2, 0, 0);
  ASSERT_TRUE(region);
  EXPECT_EQ(*region, Of({{0, 0, 1, 1}, {2, 0, 3, 1}}));
  // Tolerance reaching past the byte range: everything is transparent.
  EXPECT_EQ(RegionFromMask(bytes, 5, 1, 2, 200, 2147483647), Region());
}

TEST(RegionFromMask, RefusedInputs) {
  const Bytes six(6, 0);
  EXPECT_FALSE(RegionFromMask({}, 1, 1, 1, 255, 5));
  EXPECT_FALSE(RegionFromMask(six, 0, 3, 1, 255, 5));
  EXPECT_FALSE(RegionFromMask(six, 3, -1, 1, 255, 5));
  EXPECT_FALSE(RegionFromMask(six, 3, 2, 0, 255, 5));
  EXPECT_FALSE(RegionFromMask(six, 7, 1, 1, 255, 5));  // one byte short
  EXPECT_FALSE(RegionFromMask(six, 2, 2, 2, 255, 5));  // last pixel at byte 6
  EXPECT_TRUE(RegionFromMask(Bytes(7, 0), 2, 2, 2, 255, 5));
  // Sizes whose product passes 32 bits do not wrap into a small count.
  EXPECT_FALSE(RegionFromMask(six, 65536, 65536, 1, 255, 5));
  EXPECT_FALSE(RegionFromMask(six, 2147483647, 2147483647, 2147483647, 255, 5));
}

// Even-odd membership of the point (x, y), left/top edges inside, right/bottom
// edges outside, counted with exact integers.
bool InsideByCrossings(const std::vector<Point>& pts, int64_t x, int64_t y) {
  bool inside = false;
  for (size_t i = 0; i < pts.size(); ++i) {
    Point a = pts[i], b = pts[(i + 1) % pts.size()];
    if (a.y == b.y) continue;
    if (a.y > b.y) std::swap(a, b);
    if (y < a.y || y >= b.y) continue;
    // Edge x at row y is a.x + (y - a.y)(b.x - a.x)/(b.y - a.y); count it when ≤ x.
    if ((y - a.y) * (int64_t(b.x) - a.x) <= (x - a.x) * (int64_t(b.y) - a.y)) inside = !inside;
  }
  return inside;
}

TEST(AlternatePolygonRegion, SquareAndTriangle) {
  EXPECT_EQ(AlternatePolygonRegion(std::vector<Point>{{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {0, 0, 100, 100}),
            Of({{0, 0, 4, 4}}));
  // Slope 5/3: row 1 crosses at x = 3.33, row 2 at 1.67.
  EXPECT_EQ(AlternatePolygonRegion(std::vector<Point>{{0, 0}, {5, 0}, {0, 3}}, {0, 0, 100, 100}),
            Of({{0, 0, 5, 1}, {0, 1, 4, 2}, {0, 2, 2, 3}}));
  EXPECT_TRUE(AlternatePolygonRegion(std::vector<Point>{{3, 3}}, {0, 0, 100, 100}).isEmpty());
  EXPECT_TRUE(AlternatePolygonRegion(std::vector<Point>{{0, 0}, {5, 5}}, {0, 0, 100, 100}).isEmpty());
}

TEST(AlternatePolygonRegion, EvenOddLeavesTheStarCentreOut) {
  const std::vector<Point> star{{5, 0}, {8, 10}, {0, 4}, {10, 4}, {2, 10}};
  const Region region = AlternatePolygonRegion(star, {0, 0, 20, 20});
  EXPECT_FALSE(region.contains({5, 5}));
  EXPECT_TRUE(region.contains({5, 2}));
  EXPECT_TRUE(region.contains({3, 5}));
  EXPECT_TRUE(region.contains({7, 5}));
}

TEST(AlternatePolygonRegion, MatchesCrossingCountOnRandomPolygons) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int32_t> coord(-6, 26);
  const Rect clips[] = {{-10, -10, 30, 30}, {3, 2, 11, 17}};
  for (int round = 0; round < 60; ++round) {
    std::vector<Point> pts(3 + round % 6);
    for (Point& p : pts) p = {coord(rng), coord(rng)};
    for (const Rect& clip : clips) {
      const Region region = AlternatePolygonRegion(pts, clip);
      for (int32_t y = -10; y < 30; ++y)
        for (int32_t x = -10; x < 30; ++x) {
          const bool expected = clip.contains({x, y}) && InsideByCrossings(pts, x, y);
          ASSERT_EQ(region.contains({x, y}), expected) << "round " << round << " at " << x << "," << y;
        }
    }
  }
}

TEST(RegionFromPolygon, OutlineAddsRightAndBottomEdges) {
  const Rect window{0, 0, 100, 100};
  struct Case {
    const char* what;
    std::vector<Point> points;
    Rects rects;
  };
  const Case cases[] = {
      // Fill [0,4)²; the outline adds column 4 (rows 0–3) and row 4 from x = 1 to 4.
      // The closing segment is not drawn, so (0, 4) stays out.
      {"square", {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {{0, 0, 5, 4}, {1, 4, 5, 5}}},
      // The diagonal's pixels (4,0) (3,1) (2,2) (1,3) widen each row by one.
      {"right triangle", {{0, 0}, {4, 0}, {0, 4}}, {{0, 0, 5, 1}, {0, 1, 4, 2}, {0, 2, 3, 3}, {0, 3, 2, 4}}},
      // Outline steps of 0.6 down: (5,0) (4,1) (3,1) (2,2) (1,2).
      {"shallow triangle", {{0, 0}, {5, 0}, {0, 3}}, {{0, 0, 6, 1}, {0, 1, 5, 2}, {0, 2, 3, 3}}},
      // A repeated point is a segment of length 0 and changes nothing.
      {"zero-length segment", {{0, 0}, {4, 0}, {4, 0}, {0, 4}}, {{0, 0, 5, 1}, {0, 1, 4, 2}, {0, 2, 3, 3}, {0, 3, 2, 4}}},
      // Two points: no fill, the line without its end point.
      {"line", {{2, 7}, {6, 7}}, {{2, 7, 6, 8}}},
      // Half-way positions round up: step 5 of 10 is at y = 0.5.
      {"tie", {{0, 0}, {10, 1}}, {{0, 0, 5, 1}, {5, 1, 10, 2}}},
      {"single point", {{3, 3}}, {}},
  };
  for (const Case& c : cases) {
    const std::optional<Region> region = RegionFromPolygon(c.points, window);
    ASSERT_TRUE(region) << c.what;
    EXPECT_EQ(*region, Of(c.rects)) << c.what;
  }
  EXPECT_FALSE(RegionFromPolygon({}, window));
}

TEST(RegionFromPolygon, OnlyPixelsInsideTheWindow) {
  // Clipping changes nothing inside the window, also for segments that enter it
  // from outside at any slope.
  std::mt19937 rng(11);
  std::uniform_int_distribution<int32_t> coord(-40, 70);
  const Rect windows[] = {{0, 0, 30, 25}, {0, 0, 1, 1}, {13, 0, 14, 40}, {0, 7, 40, 9}, {0, 1, 30, 25}};
  for (int round = 0; round < 80; ++round) {
    std::vector<Point> shape(2 + round % 7);
    for (Point& p : shape) p = {coord(rng), coord(rng)};
    // First a line whose step 1 lands on row 1 through a half-way rounding.
    if (round == 0) shape = {{0, 0}, {10, 5}};
    const std::optional<Region> whole = RegionFromPolygon(shape, {-100, -100, 100, 100});
    ASSERT_TRUE(whole);
    for (const Rect& window : windows) {
      const std::optional<Region> clipped = RegionFromPolygon(shape, window);
      ASSERT_TRUE(clipped);
      ASSERT_EQ(*clipped, whole->intersect(Region(window))) << "round " << round;
    }
  }
}

TEST(RegionFromPolygon, FarCoordinatesCostNothing) {
  const Rect window{0, 0, 100, 80};
  const int32_t far = 2000000000;
  // A huge square covers the whole window.
  std::optional<Region> r = RegionFromPolygon(std::vector<Point>{{-far, -far}, {far, -far}, {far, far}, {-far, far}}, window);
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, Region(window));
  // A line crossing the window from far off on both sides.
  r = RegionFromPolygon(std::vector<Point>{{-far, 50}, {far, 50}}, window);
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, Of({{0, 50, 100, 51}}));
  // A long diagonal through the window leaves exactly its pixels there.
  r = RegionFromPolygon(std::vector<Point>{{-1000000, -1000000}, {1000000, 1000000}}, window);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->area(), 80);
  for (int32_t i = 0; i < 80; ++i) EXPECT_TRUE(r->contains({i, i})) << i;
  // Entirely outside the window: nothing.
  r = RegionFromPolygon(std::vector<Point>{{-far, -far}, {-far + 10, -far}, {-far + 10, -far + 10}}, window);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->isEmpty());
}

TEST(RegionFromPolygon, OutlineBoxPastTheCeilingIsRefused) {
  const std::vector<Point> big{{0, 0}, {20000, 0}, {20000, 20000}, {0, 20000}};
  EXPECT_FALSE(RegionFromPolygon(big, {0, 0, 20000, 20000}));
  EXPECT_TRUE(RegionFromPolygon(big, {0, 0, 2000, 2000}));
}

void SetMask(CPageManager& m, Bytes mask, int32_t width, int32_t height) {
  m.hasMask = 1;
  m.shapeMask = std::move(mask);
  m.shapeMaskWidth = width;
  m.shapeMaskHeight = height;
}

TEST(ApplyWindowShape, ChoosesMaskThenPolygon) {
  const std::vector<Point> square{{0, 0}, {4, 0}, {4, 4}, {0, 4}};
  const Region squareShape = Of({{0, 0, 5, 4}, {1, 4, 5, 5}});

  CPageManager maskAndPoints;
  SetMask(maskAndPoints, {0, 255, 0, 0}, 4, 1);
  maskAndPoints.shapePoints = square;
  EXPECT_EQ(ApplyWindowShape(maskAndPoints, 0, 1, 50, 50), Of({{0, 0, 1, 1}, {2, 0, 4, 1}}));
  // A captioned window, or no shape asked for, keeps its rectangle.
  EXPECT_FALSE(ApplyWindowShape(maskAndPoints, 1, 1, 50, 50));
  EXPECT_FALSE(ApplyWindowShape(maskAndPoints, 0, 0, 50, 50));

  CPageManager pointsOnly;
  pointsOnly.shapePoints = square;
  EXPECT_EQ(ApplyWindowShape(pointsOnly, 0, 1, 50, 50), squareShape);
  // The window size clips the polygon.
  EXPECT_EQ(ApplyWindowShape(pointsOnly, 0, 1, 3, 2), Of({{0, 0, 3, 2}}));

  // A mask all of 255 gives an empty region: no shape, and the points are not tried.
  CPageManager blank;
  SetMask(blank, Bytes(6, 255), 3, 2);
  blank.shapePoints = square;
  EXPECT_FALSE(ApplyWindowShape(blank, 0, 1, 50, 50));

  EXPECT_FALSE(ApplyWindowShape(CPageManager{}, 0, 1, 50, 50));
  CPageManager onePoint;
  onePoint.shapePoints = {{3, 3}};
  EXPECT_FALSE(ApplyWindowShape(onePoint, 0, 1, 50, 50));
}

TEST(ApplyWindowShape, MaskShorterThanItsSizeIsNotUsed) {
  CPageManager m;
  SetMask(m, Bytes(7, 0), 4, 2);
  EXPECT_FALSE(ApplyWindowShape(m, 0, 1, 50, 50));
  m.shapePoints = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
  EXPECT_EQ(ApplyWindowShape(m, 0, 1, 50, 50), Of({{0, 0, 5, 4}, {1, 4, 5, 5}}));
  // Sizes whose product wraps to 0 in 32 bits are still measured in full.
  CPageManager wraps;
  SetMask(wraps, Bytes(16, 0), 65536, 65536);
  wraps.shapePoints = m.shapePoints;
  EXPECT_EQ(ApplyWindowShape(wraps, 0, 1, 50, 50), Of({{0, 0, 5, 4}, {1, 4, 5, 5}}));
  m.shapeMask.push_back(0);
  EXPECT_EQ(ApplyWindowShape(m, 0, 1, 50, 50), Of({{0, 0, 4, 2}}));
}

}  // namespace
}  // namespace ksx
