/*
 * Checks Region, a pixel set kept as canonical rectangles, against hand-worked cases and against
 * brute-force 16 by 16 boolean masks. MaskOf samples contains() at each grid pixel, and
 * ExpectCanonical checks the sorted, non-overlapping band form. Seeded random rounds compare
 * union, subtraction, intersection and exclusive or with mask logic, and compare FromRects with
 * one-by-one unions.
 */
#include "base/region.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

namespace ksx {
namespace {

constexpr int kGrid = 16;
using Mask = std::array<std::array<bool, kGrid>, kGrid>;

// Pixel (x, y) is stored at m[y][x].
Mask MaskOf(const Region& r) {
  Mask m{};
  for (int y = 0; y < kGrid; ++y)
    for (int x = 0; x < kGrid; ++x) m[size_t(y)][size_t(x)] = r.contains({x, y});
  return m;
}

// Rectangles must not overlap, must be sorted by band, and bands must not touch with
// the same spans (the canonical form that makes equal regions compare equal).
void ExpectCanonical(const Region& r) {
  const auto& rects = r.rects();
  for (size_t i = 0; i < rects.size(); ++i) {
    EXPECT_FALSE(rects[i].isEmpty());
    // Checks every pair, so overlap between rectangles far apart in the list is caught too.
    for (size_t j = i + 1; j < rects.size(); ++j) EXPECT_TRUE(rects[i].intersect(rects[j]).isEmpty());
    if (i > 0) {
      const Rect& p = rects[i - 1];
      // Rectangles of one band share their top, so the same top must also mean the same bottom.
      bool sameBand = p.top == rects[i].top;
      if (sameBand) {
        EXPECT_EQ(p.bottom, rects[i].bottom);
        // Strictly less: spans whose right equals the next left should have been merged into one.
        EXPECT_LT(p.right, rects[i].left);  // touching spans are merged
      } else {
        EXPECT_LE(p.bottom, rects[i].top);
      }
    }
  }
}

// Rectangles are written left, top, right, bottom. The expected lists are a united with b, a minus
// b, and a intersected with b.
struct OpCase {
  const char* name;
  std::vector<Rect> a, b;
  std::vector<Rect> unite, subtract, intersect;
};

TEST(Region, OperationsGiveCanonicalRects) {
  // In the overlap case, {0,0,4,4} and {2,2,6,6} unite into three bands: y 0 to 2 spans x 0 to 4,
  // y 2 to 4 spans x 0 to 6, and y 4 to 6 spans x 2 to 6.
  const std::vector<OpCase> cases = {
      {"disjoint side by side", {{0, 0, 2, 2}}, {{4, 0, 6, 2}},
       {{0, 0, 2, 2}, {4, 0, 6, 2}}, {{0, 0, 2, 2}}, {}},
      {"touching merge into one", {{0, 0, 2, 2}}, {{2, 0, 5, 2}}, {{0, 0, 5, 2}}, {{0, 0, 2, 2}}, {}},
      {"stacked bands merge", {{0, 0, 4, 2}}, {{0, 2, 4, 5}}, {{0, 0, 4, 5}}, {{0, 0, 4, 2}}, {}},
      {"overlap", {{0, 0, 4, 4}}, {{2, 2, 6, 6}},
       {{0, 0, 4, 2}, {0, 2, 6, 4}, {2, 4, 6, 6}},
       {{0, 0, 4, 2}, {0, 2, 2, 4}},
       {{2, 2, 4, 4}}},
      {"hole in the middle", {{0, 0, 6, 6}}, {{2, 2, 4, 4}},
       {{0, 0, 6, 6}},
       {{0, 0, 6, 2}, {0, 2, 2, 4}, {4, 2, 6, 4}, {0, 4, 6, 6}},
       {{2, 2, 4, 4}}},
      {"b covers a", {{1, 1, 3, 3}}, {{0, 0, 5, 5}}, {{0, 0, 5, 5}}, {}, {{1, 1, 3, 3}}},
      {"empty b", {{1, 1, 3, 3}}, {}, {{1, 1, 3, 3}}, {{1, 1, 3, 3}}, {}},
      {"negative coordinates", {{-4, -4, 0, 0}}, {{-2, -2, 2, 2}},
       {{-4, -4, 0, -2}, {-4, -2, 2, 0}, {-2, 0, 2, 2}},
       {{-4, -4, 0, -2}, {-4, -2, -2, 0}},
       {{-2, -2, 0, 0}}},
  };
  for (const OpCase& c : cases) {
    SCOPED_TRACE(c.name);
    Region a = Region::FromRects(c.a), b = Region::FromRects(c.b);
    // Comparing rect lists exactly checks the canonical form, not just the covered pixels.
    EXPECT_EQ(a.unite(b).rects(), c.unite);
    EXPECT_EQ(a.subtract(b).rects(), c.subtract);
    EXPECT_EQ(a.intersect(b).rects(), c.intersect);
  }
}

TEST(Region, SameCoverageComparesEqual) {
  // An L shape built two ways.
  std::vector<Rect> tall = {{0, 0, 2, 6}, {2, 4, 6, 6}};
  std::vector<Rect> wide = {{0, 0, 2, 4}, {0, 4, 6, 6}};
  // Both lists cover the same pixels, so the canonical form must make them equal although their
  // rectangles differ.
  EXPECT_EQ(Region::FromRects(tall), Region::FromRects(wide));
  // Overlapping input rectangles count once.
  std::vector<Rect> overlapping = {{0, 0, 4, 4}, {0, 0, 4, 4}, {1, 1, 2, 2}};
  EXPECT_EQ(Region::FromRects(overlapping), Region(Rect{0, 0, 4, 4}));
  // Overlap counts once: the area is the square's 16, not the sum of the inputs.
  EXPECT_EQ(Region::FromRects(overlapping).area(), 16);
}

TEST(Region, QueriesAndOffset) {
  Region r = Region::FromRects(std::vector<Rect>{{0, 0, 2, 2}, {5, 5, 8, 9}});
  EXPECT_EQ(r.bounds(), (Rect{0, 0, 8, 9}));
  EXPECT_TRUE(r.contains({1, 1}));
  EXPECT_FALSE(r.contains({2, 1}));  // right edge excluded
  EXPECT_FALSE(r.contains({3, 3}));
  EXPECT_TRUE(r.contains({7, 8}));
  EXPECT_TRUE(r.intersects({1, 1, 6, 6}));
  EXPECT_FALSE(r.intersects({2, 2, 5, 5}));
  EXPECT_EQ(r.area(), 4 + 12);
  // Offset adds 10 to each x and -5 to each y, so bottom 9 becomes 4.
  Region moved = r.offset(10, -5);
  EXPECT_EQ(moved.bounds(), (Rect{10, -5, 18, 4}));
  EXPECT_TRUE(moved.contains({11, -4}));
  EXPECT_TRUE(Region().isEmpty());
  EXPECT_TRUE(Region(Rect{3, 3, 3, 9}).isEmpty());
  EXPECT_EQ(Region().bounds(), Rect{});
}

// Every operation on random regions agrees pixel by pixel with the same operation on
// boolean masks.
TEST(Region, OperationsMatchPixelMasks) {
  std::mt19937 rng(7);
  // The range includes kGrid, so rectangles can reach the grid's far edge. With min and max each
  // rectangle is well formed, and it may have zero width or height, which gives empty inputs.
  std::uniform_int_distribution<int> coord(0, kGrid);
  auto randomRegion = [&] {
    std::vector<Rect> rects;
    int n = std::uniform_int_distribution<int>(0, 5)(rng);
    for (int i = 0; i < n; ++i) {
      int x0 = coord(rng), x1 = coord(rng), y0 = coord(rng), y1 = coord(rng);
      rects.push_back({std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)});
    }
    return Region::FromRects(rects);
  };
  for (int round = 0; round < 300; ++round) {
    Region a = randomRegion(), b = randomRegion();
    Mask ma = MaskOf(a), mb = MaskOf(b);
    Region u = a.unite(b), s = a.subtract(b), i = a.intersect(b), x = a.exclusiveOr(b);
    // Inputs and results must all stay canonical, not only match pixel by pixel.
    for (const Region* r : {&a, &b, &u, &s, &i, &x}) ExpectCanonical(*r);
    Mask mu = MaskOf(u), ms = MaskOf(s), mi = MaskOf(i), mx = MaskOf(x);
    int64_t area = 0;
    for (size_t y = 0; y < kGrid; ++y) {
      for (size_t px = 0; px < kGrid; ++px) {
        ASSERT_EQ(mu[y][px], ma[y][px] || mb[y][px]) << round;
        ASSERT_EQ(ms[y][px], ma[y][px] && !mb[y][px]) << round;
        ASSERT_EQ(mi[y][px], ma[y][px] && mb[y][px]) << round;
        ASSERT_EQ(mx[y][px], ma[y][px] != mb[y][px]) << round;
        area += mu[y][px];
      }
    }
    EXPECT_EQ(u.area(), area);
  }
}

// Built in one sweep, a region equals the union of its rectangles taken one by one.
TEST(Region, FromRectsEqualsTheUnionOfItsRectangles) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> coord(-3, 12);
  for (int round = 0; round < 300; ++round) {
    std::vector<Rect> rects;
    const int n = std::uniform_int_distribution<int>(0, 12)(rng);
    for (int i = 0; i < n; ++i) {
      const int x0 = coord(rng), x1 = coord(rng), y0 = coord(rng), y1 = coord(rng);
      rects.push_back({std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)});
    }
    Region oneByOne;
    // Unites one rectangle at a time, the slow reference that the single sweep must equal.
    for (const Rect& r : rects) oneByOne = oneByOne.unite(Region(r));
    ASSERT_EQ(Region::FromRects(rects), oneByOne) << round;
  }
}

}  // namespace
}  // namespace ksx
