/*
 * Tests Canvas drawing onto small Surface32 grids, mostly by comparing them with character art
 * through a colour legend. It covers lines that leave out their end point, pen styles, rectangles
 * and ellipses under the pen and brush edge rules, and even-odd polygon fill checked against
 * PolygonRegion and PolygonContains. It also covers clipping through a window origin with save and
 * restore, plain, keyed and stretched pictures, copies, reads and coverage blends, XOR inversion
 * and focus rectangles, classic frame controls and scroll arrows, and coordinates at the int32
 * limits. Each case builds a fresh Canvas on a fresh Blank surface, white unless a colour is
 * given. A new canvas draws with a 1-pixel black solid pen, since the line tests count black
 * pixels without setting one.
 */
#include "render/canvas.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "canvas_test_support.h"

namespace ksx {
namespace {

using namespace ksx::testing;

// ColorRef keeps red in the low byte, so red is 0x0000FF and blue 0xFF0000; the legend maps each
// to one character of art.
constexpr ColorRef kWhite = 0xFFFFFF, kBlack = 0x000000, kRed = 0x0000FF, kBlue = 0xFF0000;
const std::map<ColorRef, char> kLegend{{kWhite, '.'}, {kBlack, '#'}, {kRed, 'r'}, {kBlue, 'b'}};

std::set<std::pair<int, int>> PixelsOf(const Surface32& s, ColorRef c) {
  std::set<std::pair<int, int>> out;
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x)
      if (At(s, x, y) == c) out.insert({x, y});
  return out;
}

TEST(CanvasLine, LeavesOutTheEndPointInEveryDirection) {
  // Ends all round (10, 10) at shallow, steep and diagonal slopes, two far corners, and (10, 10)
  // itself for a zero-length line.
  const std::vector<Point> ends{{15, 10}, {15, 13}, {13, 15}, {10, 15}, {7, 15}, {5, 13},
                                {5, 10}, {5, 7},  {7, 5},  {10, 5},  {13, 5}, {15, 7},
                                {20, 20}, {0, 20}, {10, 10}};
  for (const Point& end : ends) {
    SCOPED_TRACE(::testing::Message() << "to " << end.x << "," << end.y);
    Surface32 s = Blank(21, 21);
    Canvas c(s);
    c.moveTo({10, 10});
    c.lineTo(end);
    EXPECT_EQ(c.position(), end);
    const auto drawn = PixelsOf(s, kBlack);
    const int dx = end.x - 10, dy = end.y - 10;
    // To (15, 13), dx = 5 and dy = 3, so 5 pixels are drawn, x 10 to 14, with the end at x = 15
    // left out.
    const int steps = std::max(std::abs(dx), std::abs(dy));
    // One pixel per step of the longer axis, the start in, the end out, none off the way.
    EXPECT_EQ(int(drawn.size()), steps);
    // A zero-length line draws nothing and has no start to check.
    if (steps == 0) continue;
    EXPECT_TRUE(drawn.count({10, 10}));
    EXPECT_FALSE(drawn.count({end.x, end.y}));
    for (const auto& [x, y] : drawn) {
      // t measures progress along the longer axis; each drawn pixel must sit within half a pixel
      // of the ideal line on both axes.
      const double t = std::abs(dx) >= std::abs(dy) ? double(x - 10) / dx : double(y - 10) / dy;
      EXPECT_NEAR(10 + t * dy, y, 0.5 + 1e-9);
      EXPECT_NEAR(10 + t * dx, x, 0.5 + 1e-9);
    }
  }
}

TEST(CanvasLine, BothDiagonalsOfABox) {
  // The two directions of a line object in (0, 0, 10, 10).
  Surface32 s = Blank(10, 10);
  Canvas c(s);
  c.moveTo({0, 9});
  c.lineTo({9, 0});
  c.setPen({Pen::Style::Solid, kRed, 1});
  c.moveTo({0, 0});
  c.lineTo({9, 9});
  // Each line stops one short of its end, so (9, 0) and (9, 9) stay white; with an even side the
  // two diagonals pass each other at the middle without sharing a pixel.
  EXPECT_EQ(Art(s, kLegend),
            "r.........\n"
            ".r......#.\n"
            "..r....#..\n"
            "...r..#...\n"
            "....r#....\n"
            "....#r....\n"
            "...#..r...\n"
            "..#....r..\n"
            ".#......r.\n"
            "#.........");
}


TEST(CanvasLine, PenStyles) {
  struct Case {
    Pen pen;
    const char* art;
  };
  // The 1-wide dotted pen draws every other pixel from the start, x = 0, 2, 4, with x = 6 being
  // the end. Wide pens put a w × w square at each point, starting (w − 1) / 2 above and left of
  // it: width 3 fills rows 0 to 2, width 2 rows 1 to 2. Both reach x = 6 because the square at the
  // last point, x = 5, sticks out one pixel.
  const Case cases[] = {
      {{Pen::Style::Dot, kBlack, 1}, "........\n#.#.#...\n........\n........\n........"},
      {{Pen::Style::Null, kBlack, 1}, "........\n........\n........\n........\n........"},
      {{Pen::Style::Solid, kBlack, 3}, "#######.\n#######.\n#######.\n........\n........"},
      // A wide dotted pen draws solid.
      {{Pen::Style::Dot, kBlack, 2}, "........\n#######.\n#######.\n........\n........"},
  };
  for (const Case& k : cases) {
    Surface32 s = Blank(8, 5);
    Canvas c(s);
    c.setPen(k.pen);
    c.moveTo({0, 1});
    c.lineTo({6, 1});
    EXPECT_EQ(Art(s, kLegend), k.art) << int(k.pen.style) << " " << k.pen.width;
  }
  // A wide diagonal is the union of squares along the path: no holes, no stray pixels.
  Surface32 s = Blank(8, 8);
  Canvas c(s);
  c.setPen({Pen::Style::Solid, kBlack, 2});
  c.moveTo({1, 1});
  c.lineTo({6, 6});
  // The 2-wide squares at (1, 1) and (2, 2) overlap into rows of three, and the square at (5, 5)
  // reaches (6, 6).
  EXPECT_EQ(Art(s, kLegend),
            "........\n"
            ".##.....\n"
            ".###....\n"
            "..###...\n"
            "...###..\n"
            "....###.\n"
            ".....##.\n"
            "........");
}

TEST(CanvasRectangle, OutlineAndInsideEdges) {
  struct Case {
    Pen pen;
    Brush brush;
    const char* art;
  };
  // The rect (1, 1, 5, 5) covers pixels 1 to 4: the pen outlines them and the brush fills the
  // rest. A brush whose first field is true leaves the inside white, and the gaps of a dotted
  // outline stay white rather than taking the brush.
  const Case cases[] = {
      {{Pen::Style::Solid, kBlack, 1}, {false, kRed}, "......\n.####.\n.#rr#.\n.#rr#.\n.####.\n......"},
      {{Pen::Style::Solid, kBlack, 1}, {true, kRed}, "......\n.####.\n.#..#.\n.#..#.\n.####.\n......"},
      // Without a pen the brush stops one pixel short on the right and bottom.
      {{Pen::Style::Null, kBlack, 1}, {false, kRed}, "......\n.rrr..\n.rrr..\n.rrr..\n......\n......"},
      {{Pen::Style::Dot, kBlack, 1}, {false, kRed}, "......\n.#.##.\n.#rr..\n..rr#.\n.##.#.\n......"},
  };
  for (const Case& k : cases) {
    Surface32 s = Blank(6, 6);
    Canvas c(s);
    c.setPen(k.pen);
    c.setBrush(k.brush);
    c.rectangle({1, 1, 5, 5});
    EXPECT_EQ(Art(s, kLegend), k.art);
    // Swapped corners draw the same rectangle.
    Surface32 t = Blank(6, 6);
    Canvas d(t);
    d.setPen(k.pen);
    d.setBrush(k.brush);
    // Swapped corners are put in order first, so (5, 5, 1, 1) must match pixel for pixel.
    d.rectangle({5, 5, 1, 1});
    EXPECT_EQ(t.pixels, s.pixels);
  }
}

TEST(CanvasEllipse, SymmetricClosedRingTouchingEverySide) {
  const std::vector<Rect> boxes{{0, 0, 3, 3},  {0, 0, 4, 4},   {0, 0, 5, 9},  {0, 0, 10, 10},
                                {0, 0, 11, 6}, {0, 0, 40, 40}, {0, 0, 37, 4}, {0, 0, 2, 30},
                                {0, 0, 64, 17}};
  for (const Rect& box : boxes) {
    SCOPED_TRACE(::testing::Message() << box.right << "x" << box.bottom);
    const int w = box.right, h = box.bottom;
    Surface32 s = Blank(w + 2, h + 2);
    Canvas c(s);
    // Surface pixel (0, 0) becomes logical (−1, −1), so the box's (0, 0) lands at (1, 1) and a
    // one-pixel white ring is left to test against.
    c.setWindowOrigin({-1, -1});  // a white margin around the box
    c.setBrush({false, kRed});
    c.ellipse(box);
    auto at = [&](int x, int y) { return At(s, x + 1, y + 1); };
    bool top = false, bottom = false, left = false, right = false;
    for (int y = -1; y <= h; ++y) {
      for (int x = -1; x <= w; ++x) {
        const ColorRef p = at(x, y);
        // Symmetric in all four quadrants.
        EXPECT_EQ(p, at(w - 1 - x, y)) << x << "," << y;
        EXPECT_EQ(p, at(x, h - 1 - y)) << x << "," << y;
        if (p == kWhite) continue;
        // Anything painted must lie inside the box; as an ASSERT, the first stray pixel ends the
        // whole test.
        ASSERT_TRUE(x >= 0 && x < w && y >= 0 && y < h) << "outside the box at " << x << "," << y;
        if (p != kBlack) continue;
        top |= y == 0, bottom |= y == h - 1, left |= x == 0, right |= x == w - 1;
        // One pixel wide: every outline pixel touches the outside.
        const bool edge = at(x - 1, y) == kWhite || at(x + 1, y) == kWhite ||
                          at(x, y - 1) == kWhite || at(x, y + 1) == kWhite;
        EXPECT_TRUE(edge) << x << "," << y;
      }
    }
    EXPECT_TRUE(top && bottom && left && right);
    // Closed: the outside cannot reach the inside without crossing the outline.
    std::vector<std::pair<int, int>> todo{{-1, -1}};
    std::set<std::pair<int, int>> seen{{-1, -1}};
    while (!todo.empty()) {
      auto [x, y] = todo.back();
      todo.pop_back();
      EXPECT_NE(at(x, y), kRed) << "the inside leaks at " << x << "," << y;
      for (auto [nx, ny] : {std::pair{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}}) {
        if (nx < -1 || ny < -1 || nx > w || ny > h || at(nx, ny) == kBlack) continue;
        if (seen.insert({nx, ny}).second) todo.push_back({nx, ny});
      }
    }
  }
}

TEST(CanvasEllipse, DegenerateAndPenless) {
  Surface32 s = Blank(8, 8);
  Canvas c(s);
  c.ellipse({2, 2, 3, 7});  // one pixel wide after the edge rule: nothing
  c.ellipse({2, 2, 2, 2});
  EXPECT_EQ(PixelsOf(s, kBlack).size(), 0u);
  c.setPen({Pen::Style::Null});
  c.setBrush({false, kRed});
  // With the Null pen the brush covers only 0 to 6, yet still reaches the top and left edges at
  // (3, 0) and (0, 3).
  c.ellipse({0, 0, 8, 8});
  // One pixel smaller without a pen: nothing on the last column and row.
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(At(s, 7, i), kWhite);
    EXPECT_EQ(At(s, i, 7), kWhite);
  }
  EXPECT_EQ(At(s, 3, 0), kRed);
  EXPECT_EQ(At(s, 0, 3), kRed);
}

TEST(CanvasPolygon, EvenOddFillAndEdgeRule) {
  Surface32 s = Blank(8, 6);
  Canvas c(s);
  c.setPen({Pen::Style::Null});
  c.setBrush({false, kRed});
  const Point square[] = {{1, 1}, {5, 1}, {5, 4}, {1, 4}};
  // The corners (1, 1) to (5, 4) fill x 1 to 4 and y 1 to 3: the right and bottom edges stay out.
  c.polygon(square);
  EXPECT_EQ(Art(s, kLegend),
            "........\n"
            ".rrrr...\n"
            ".rrrr...\n"
            ".rrrr...\n"
            "........\n"
            "........");

  // A star drawn in one stroke: its middle is covered twice, so stays empty.
  Surface32 t = Blank(21, 21);
  Canvas d(t);
  d.setPen({Pen::Style::Null});
  d.setBrush({false, kRed});
  // The points (10, 11), (10, 9) and (8, 12) lie in the star's middle pentagon, while (0, 0) lies
  // outside it altogether.
  const Point star[] = {{10, 0}, {16, 19}, {0, 7}, {20, 7}, {4, 19}};
  d.polygon(star);
  for (auto [x, y] : {std::pair{10, 3}, {3, 7}, {17, 7}, {5, 17}, {14, 17}})
    EXPECT_EQ(At(t, x, y), kRed) << x << "," << y;
  for (auto [x, y] : {std::pair{10, 11}, {10, 9}, {8, 12}, {0, 0}})
    EXPECT_EQ(At(t, x, y), kWhite) << x << "," << y;
}

TEST(CanvasPolygon, FillRegionAndHitTestAgree) {
  // Seed 7 makes the 60 rounds repeat exactly; coordinates −4 to 27 run past the 24 × 24 surface
  // on all sides, and 1 to 9 points include one- and two-point polygons with no area.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> coord(-4, 27), count(1, 9);
  for (int round = 0; round < 60; ++round) {
    std::vector<Point> points(size_t(count(random)));
    for (Point& p : points) p = {coord(random), coord(random)};
    Surface32 s = Blank(24, 24);
    Canvas c(s);
    c.setPen({Pen::Style::Null});
    c.setBrush({false, kRed});
    c.polygon(points);
    const Region region = PolygonRegion(points);
    for (int y = 0; y < 24; ++y) {
      for (int x = 0; x < 24; ++x) {
        const bool filled = At(s, x, y) == kRed;
        // Painting, the hit test and the region must agree at every pixel, including edge pixels
        // the edge rule leaves out.
        ASSERT_EQ(PolygonContains(points, {x, y}), filled) << round << ": " << x << "," << y;
        ASSERT_EQ(region.contains({x, y}), filled) << round << ": " << x << "," << y;
      }
    }
  }
  // The outline is drawn over the fill as a closed path.
  Surface32 s = Blank(6, 6);
  Canvas c(s);
  c.setBrush({false, kRed});
  const Point tri[] = {{0, 0}, {4, 0}, {0, 4}};
  // Each segment leaves out its end, but every vertex starts the next segment, so (4, 0) and (0,
  // 4) are drawn and the closing edge back to (0, 0) fills column 0.
  c.polygon(tri);
  EXPECT_EQ(Art(s, kLegend),
            "#####.\n"
            "#r.#..\n"
            "#.#...\n"
            "##....\n"
            "#.....\n"
            "......");
}

TEST(CanvasClip, RegionOfTwoRectsWithWindowOrigin) {
  Surface32 s = Blank(6, 4);
  Canvas c(s);
  c.setWindowOrigin({100, 50});  // surface pixel (0, 0) is logical (100, 50)
  // The second part reaches past the surface and is cut to surface x 4 to 5 and y 2 to 3, so the
  // clip box is the union bounded by the surface, (101, 50, 106, 54).
  const Rect parts[] = {{101, 50, 103, 52}, {104, 52, 110, 60}};
  c.setClip(Region::FromRects(parts));
  EXPECT_EQ(c.clipBox(), (Rect{101, 50, 106, 54}));
  EXPECT_TRUE(c.isVisible({102, 51, 103, 52}));
  EXPECT_FALSE(c.isVisible({103, 50, 104, 52}));  // between the two parts
  EXPECT_FALSE(c.isVisible({106, 50, 200, 100}));  // clip beyond the surface counts not
  c.fillRect({0, 0, 1000, 1000}, kRed);
  // Logical (100, 50) is surface (0, 0), outside both parts, so it stays white.
  c.setPixel({100, 50}, kBlack);  // clipped away
  EXPECT_EQ(Art(s, kLegend),
            ".rr...\n"
            ".rr...\n"
            "....rr\n"
            "....rr");
  EXPECT_EQ(c.pixel({104, 53}), kRed);
  // Logical (99, 50) is surface x = −1, off the surface, so there is no pixel to read.
  EXPECT_EQ(c.pixel({99, 50}), std::nullopt);

  // Saving and restoring brings the clip back; intersecting narrows it.
  const Canvas::State saved = c.save();
  // Intersecting with a rect ending at (102, 51) leaves only the pixel (101, 50) of the first
  // part.
  c.intersectClip(Rect{0, 0, 102, 51});
  EXPECT_EQ(c.clipBox(), (Rect{101, 50, 102, 51}));
  c.restore(saved);
  EXPECT_EQ(c.clipBox(), (Rect{101, 50, 106, 54}));
  // Without a clip the box is the whole surface, from the origin (100, 50) to (106, 54).
  c.clearClip();
  EXPECT_EQ(c.clipBox(), (Rect{100, 50, 106, 54}));
}

PixelBuffer Picture(int w, int h, std::vector<ColorRef> colours) {
  PixelBuffer p = *PixelBuffer::Make(w, h);
  for (size_t i = 0; i < colours.size(); ++i) {
    p.rgb[i * 3] = uint8_t(colours[i]);
    p.rgb[i * 3 + 1] = uint8_t(colours[i] >> 8);
    p.rgb[i * 3 + 2] = uint8_t(colours[i] >> 16);
  }
  return p;
}

TEST(CanvasPictures, PlainKeyedAndStretched) {
  const PixelBuffer pic = Picture(3, 2, {kRed, kBlue, kBlack, kBlue, kBlack, kRed});
  Surface32 s = Blank(5, 3);
  Canvas c(s);
  // At (−1, 2) only picture row 0, columns 1 and 2, lands on the surface: blue at (0, 2) and black
  // at (1, 2).
  c.drawPixels(pic, {-1, 2});  // clipped on the left and bottom
  // The blue pixels are skipped as the key, leaving (3, 0) and (2, 1) white.
  c.drawPixelsKeyed(pic, {2, 0}, kBlue);
  EXPECT_EQ(Art(s, kLegend),
            "..r.#\n"
            "...#r\n"
            "b#...");

  // Nearest pixels; swapped sides mirror the picture.
  const PixelBuffer two = Picture(2, 1, {kRed, kBlue});
  struct Case {
    Rect target;
    const char* art;
  };
  // Stretching picks the nearest source pixel: 2 columns over 3 read columns 0, 0, 1 for rrb.
  // Right before left mirrors the picture, top 3 above bottom 1 flips rows 1 and 2, and a zero
  // height draws nothing.
  const Case cases[] = {{{0, 0, 4, 1}, "rrbb.\n.....\n....."},
                        {{4, 0, 0, 1}, "bbrr.\n.....\n....."},
                        {{1, 3, 4, 1}, ".....\n.rrb.\n.rrb."},
                        {{0, 0, 5, 0}, ".....\n.....\n....."}};
  for (const Case& k : cases) {
    Surface32 t = Blank(5, 3);
    Canvas d(t);
    d.stretchPixels(two, k.target);
    EXPECT_EQ(Art(t, kLegend), k.art);
  }

  // Malformed pictures draw nothing.
  PixelBuffer bad = pic;
  // The buffer is now one byte short of width × height × 3, so each of the three drawing calls
  // must refuse it.
  bad.rgb.pop_back();
  Surface32 u = Blank(3, 3);
  Canvas e(u);
  e.drawPixels(bad, {0, 0});
  e.drawPixelsKeyed(bad, {0, 0}, kBlue);
  e.stretchPixels(bad, {0, 0, 3, 3});
  EXPECT_EQ(PixelsOf(u, kWhite).size(), 9u);
}

TEST(CanvasPictures, CopyReadAndCoverage) {
  Surface32 s = Blank(4, 4);
  Canvas c(s);
  c.fillRect({0, 0, 2, 2}, kRed);
  // Overlapping copy within one surface, down and right, with a source rect that sticks
  // out of the surface on the left.
  c.copySurface(s, {-1, 0, 2, 2}, {0, 1});
  // Target = source + (1, 1): the red block moves to (1, 1) to (2, 2), read before being
  // overwritten. The source column x = −1 is off the surface, so (0, 2) stays white and (0, 1)
  // keeps its red.
  EXPECT_EQ(Art(s, kLegend),
            "rr..\n"
            "rrr.\n"
            ".rr.\n"
            "....");
  // A clip of two parts: the second still reads the pixels the first overwrote.
  Surface32 t = Blank(2, 3);
  Canvas d(t);
  d.fillRect({0, 0, 2, 1}, kRed);
  d.fillRect({0, 1, 2, 2}, kBlue);
  const Rect parts[] = {{0, 1, 2, 2}, {0, 2, 1, 3}};
  d.setClip(Region::FromRects(parts));
  d.copySurface(t, {0, 0, 2, 2}, {0, 1});
  // (1, 2) lies outside both clip parts and stays white.
  EXPECT_EQ(Art(t, kLegend),
            "rr\n"
            "rr\n"
            "b.");

  c.setWindowOrigin({10, 10});
  // With origin (10, 10) the rect is surface x 2 to 4 on row 1: red, white, then zeros for the
  // off-surface pixel, in red, green, blue byte order.
  auto read = c.readPixels({12, 11, 15, 12});  // the last pixel is off the surface
  ASSERT_TRUE(read);
  EXPECT_EQ(read->rgb, (std::vector<uint8_t>{255, 0, 0, 255, 255, 255, 0, 0, 0}));
  // An empty rect and one far larger than the surface both give no result.
  EXPECT_FALSE(c.readPixels({0, 0, 0, 5}));
  EXPECT_FALSE(c.readPixels({0, 0, 100000, 100000}));

  const uint8_t coverage[] = {0, 255, 128, 1};
  // Each coverage byte weights the colour against the pixel below: 0 leaves white and 255 gives
  // the colour exactly.
  c.fillCoverage({10, 13}, 4, 1, coverage, 0x0000C8);
  EXPECT_EQ(c.pixel({10, 13}), kWhite);
  EXPECT_EQ(c.pixel({11, 13}), 0x0000C8u);
  EXPECT_EQ(c.pixel({12, 13}), ColorRef(0x7F7FE3));  // (200·128 + 255·127) / 255 = 227
  // Coverage 1: (200 + 255·254) / 255 = 254 in red and 255·254 / 255 = 254 in the others,
  // truncated.
  EXPECT_EQ(c.pixel({13, 13}), ColorRef(0xFEFEFE));
  // A 4 × 2 run needs 8 coverage bytes and only 4 are given, so nothing is drawn.
  c.fillCoverage({10, 12}, 4, 2, coverage, kBlack);  // too few coverage bytes
  EXPECT_EQ(c.pixel({10, 12}), kWhite);
}

TEST(CanvasXor, InvertAndFocusRectangle) {
  Surface32 s = Blank(7, 5);
  Canvas c(s);
  c.fillRect({0, 0, 7, 5}, kRed);
  const Surface32 before = s;
  c.invertRect({0, 0, 1, 1}, 0xFFFFFF);
  // XOR with 0xFFFFFF turns red 0x0000FF into 0xFFFF00; the next call, with the default mask,
  // turns it back to red.
  EXPECT_EQ(At(s, 0, 0), ColorRef(0xFFFF00));
  c.invertRect({0, 0, 1, 1});
  // The focus outline flips every other pixel by XOR, starting at its top-left (1, 0).
  c.drawFocusRect({1, 0, 7, 5});
  EXPECT_EQ(Art(s, {{kRed, 'r'}, {0xFFFF00, 'x'}}),
            "rxrxrxr\n"
            "rrrrrrx\n"
            "rxrrrrr\n"
            "rrrrrrx\n"
            "rxrxrxr");
  c.drawFocusRect({1, 0, 7, 5});
  EXPECT_EQ(s.pixels, before.pixels);
}

TEST(CanvasFrameControl, ClassicLooks) {
  struct Case {
    FrameState state;
    ColorRef topLeft, topRight, bottomRight, innerTopLeft, innerBottomRight, face;
  };
  // The three state flags choose the look; with the second and third set, the frame turns black
  // and white.
  const Case cases[] = {
      {{}, kButtonHighlight, kButtonDarkShadow, kButtonDarkShadow, kButtonLight, kButtonShadow, kButtonFace},
      {{true, false, false}, kButtonDarkShadow, kButtonDarkShadow, kButtonDarkShadow, kButtonShadow,
       kButtonShadow, kButtonFace},
      {{false, true, false}, kButtonShadow, kButtonShadow, kButtonShadow, kButtonFace, kButtonFace,
       kButtonFace},
      {{false, true, true}, kBlack, kBlack, kBlack, kWhite, kWhite, kWhite},
  };
  for (const Case& k : cases) {
    Surface32 s = Blank(8, 6, kBlue);
    Canvas c(s);
    c.drawFrameControl({0, 0, 8, 6}, FrameControl::PushButton, k.state);
    EXPECT_EQ(At(s, 0, 0), k.topLeft);
    EXPECT_EQ(At(s, 7, 0), k.topRight);
    EXPECT_EQ(At(s, 0, 5), k.topRight);  // bottom-left belongs to the bottom line
    EXPECT_EQ(At(s, 7, 5), k.bottomRight);
    EXPECT_EQ(At(s, 1, 1), k.innerTopLeft);
    EXPECT_EQ(At(s, 6, 4), k.innerBottomRight);
    EXPECT_EQ(At(s, 3, 3), k.face);
  }
}

TEST(CanvasFrameControl, ScrollArrowsPointAndMoveWhenPushed) {
  auto arrow = [](FrameControl kind, FrameState state) {
    Surface32 s = Blank(15, 15);
    Canvas c(s);
    c.drawFrameControl({0, 0, 15, 15}, kind, state);
    // The black pixels away from the frame's edge lines.
    std::set<std::pair<int, int>> out;
    // Keeps black pixels with x and y from 2 to 12, clear of the 2-pixel frame edges.
    for (auto [x, y] : PixelsOf(s, kBlack))
      if (x > 1 && y > 1 && x < 13 && y < 13) out.insert({x, y});
    return out;
  };
  const auto up = arrow(FrameControl::ScrollUp, {});
  ASSERT_FALSE(up.empty());
  // Centred; the tip row is one pixel, each next row two wider.
  int minX = 99, maxX = 0, minY = 99, maxY = 0;
  for (auto [x, y] : up) minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
  EXPECT_EQ(minX + maxX, 14);
  EXPECT_NEAR(minY + maxY, 14, 1);
  EXPECT_TRUE(up.count({7, minY}) && !up.count({6, minY}));
  EXPECT_TRUE(up.count({minX, maxY}) && up.count({maxX, maxY}));

  // Down is up flipped, left is up turned, right is left flipped.
  const std::vector<std::pair<FrameControl, std::pair<int, int> (*)(int, int, int)>> turns{
      {FrameControl::ScrollDown, [](int x, int y, int rows) { return std::pair{x, rows - y}; }},
      {FrameControl::ScrollLeft, [](int x, int y, int) { return std::pair{y, x}; }},
      {FrameControl::ScrollRight, [](int x, int y, int rows) { return std::pair{rows - y, x}; }}};
  for (auto [kind, turn] : turns) {
    std::set<std::pair<int, int>> expected;
    for (auto [x, y] : up) expected.insert(turn(x, y, minY + maxY));
    EXPECT_EQ(arrow(kind, {}), expected) << int(kind);
  }
  std::set<std::pair<int, int>> moved;
  for (auto [x, y] : up) moved.insert({x + 1, y + 1});
  // Pushed moves the arrow one pixel right and down, whatever the second flag.
  EXPECT_EQ(arrow(FrameControl::ScrollUp, {true, false, false}), moved);
  EXPECT_EQ(arrow(FrameControl::ScrollUp, {true, true, false}), moved);
}

TEST(Canvas, ExtremeCoordinatesNeverCrash) {
  // Rects, corners and window origins sit at the int32 limits; the calls here only have to return
  // without crashing, and their pixels are not checked.
  constexpr int32_t lo = INT32_MIN, hi = INT32_MAX;
  const Rect rects[] = {{lo, lo, hi, hi}, {hi, hi, lo, lo}, {lo, 0, lo + 5, 5}, {hi - 2, 0, hi, 5},
                        {-5, -5, 3, 3},   {0, 0, 0, 0},     {lo, lo, lo, lo},  {5, 0, lo, hi}};
  const PixelBuffer pic = Picture(2, 2, {kRed, kRed, kRed, kRed});
  for (const Point origin : {Point{0, 0}, Point{hi, lo}, Point{-3, 4}}) {
    for (const Rect& r : rects) {
      Surface32 s = Blank(8, 8);
      Canvas c(s);
      c.setWindowOrigin(origin);
      c.setPen({Pen::Style::Solid, kBlack, 3});
      c.setBrush({false, kRed});
      c.rectangle(r);
      c.ellipse(r);
      c.fillRect(r, kBlue);
      c.invertRect(r);
      c.drawFocusRect(r);
      c.moveTo({r.left, r.top});
      c.lineTo({r.right, r.bottom});
      const Point poly[] = {{r.left, r.top}, {r.right, r.top}, {r.left, r.bottom}};
      c.polygon(poly);
      (void)PolygonRegion(poly, c.clipBox());
      (void)PolygonContains(poly, {0, 0});
      c.drawPixels(pic, {r.right, r.bottom});
      c.stretchPixels(pic, r);
      c.copySurface(s, r, {r.left, r.top});
      (void)c.readPixels(r);
      c.drawFrameControl(r, FrameControl::ScrollDown, {});
      c.intersectClip(r);
      c.fillRect({lo, lo, hi, hi}, kBlack);
    }
  }
  // Shapes far larger than the surface still draw their visible part.
  Surface32 s = Blank(4, 4);
  Canvas c(s);
  c.setPen({Pen::Style::Null});
  c.setBrush({false, kRed});
  // With the Null pen, an ellipse spanning the whole int32 range covers all 16 pixels of the 4 × 4
  // surface.
  c.ellipse({lo, lo, hi, hi});
  EXPECT_EQ(PixelsOf(s, kRed).size(), 16u);
  c.setPen({});
  c.moveTo({lo, 1});
  c.lineTo({hi, 1});
  EXPECT_EQ(PixelsOf(s, kBlack).size(), 4u);
  // A region of a huge polygon keeps the rows near the origin.
  const Point huge[] = {{lo, lo}, {hi, lo}, {lo, hi}};
  // The triangle's long edge runs from (hi, lo) to (lo, hi), near x + y = −1. (−1, −2) and
  // (−kPolygonRegionLimit, kPolygonRegionLimit − 3) have x + y = −3 and lie inside. (0, 0) lies on
  // the other side, and a point past −kPolygonRegionLimit is dropped from the region.
  const Region region = PolygonRegion(huge);
  EXPECT_TRUE(region.contains({-1, -2}));
  EXPECT_TRUE(region.contains({-kPolygonRegionLimit, kPolygonRegionLimit - 3}));
  EXPECT_FALSE(region.contains({0, 0}));  // across the long edge
  EXPECT_FALSE(region.contains({-kPolygonRegionLimit - 1, 0}));
}

}  // namespace
}  // namespace ksx
