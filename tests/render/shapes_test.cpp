/*
 * Checks the pixels that the shape routines DrawRectangle, DrawLine, DrawCircle and DrawPolygon
 * leave on an 8x8 blue surface. ShapeScene joins a surface, a canvas on it, a font cache and a
 * draw context, and gives its object a red colourA and a green colourB. Members are built in the
 * order they are declared, so the canvas and context must come after what they refer to. Tests
 * read single pixels with At, or compare the whole surface with Art, which turns colours into the
 * letters of a legend.
 */
#include "render/shapes.h"

#include <gtest/gtest.h>

#include "render/fonts/font_cache.h"
#include "render/canvas_test_support.h"

namespace ksx {
namespace {

using testing::Art;
using testing::At;
using testing::Blank;

// Keep the members in this order: the canvas is built on the surface, and the context on the
// canvas and fonts.
struct ShapeScene {
  Surface32 surface = Blank(8, 8, Rgb(0, 0, 255));
  Canvas canvas{surface};
  FontCache fonts;
  DrawContext context{canvas, fonts};
  PageObject object;

  ShapeScene(ObjectKind kind, Rect r) {
    object.kind = kind;
    object.rect = r;
    object.colourA = Rgb(255, 0, 0);
    object.colourB = Rgb(0, 255, 0);
  }
};

TEST(Shapes, RaisedAndSunkenRectanglesLightTheirTopLeftOrBottomRight) {
  // These are the four bevel colours: light, shadow, white and dark.
  constexpr ColorRef L = Rgb(224, 224, 224), S = Rgb(128, 128, 128), W = Rgb(255, 255, 255), D = Rgb(64, 64, 64);
  const std::map<ColorRef, char> legend = {{L, 'l'}, {S, 's'}, {W, 'w'}, {D, 'd'}, {Rgb(255, 0, 0), 'F'},
                                           {Rgb(0, 0, 255), '.'}};
  ShapeScene raised(ObjectKind::Rectangle, {1, 1, 7, 7});
  // A param1 of 1 raises the rectangle and 2 sinks it.
  raised.object.param1 = 1;
  DrawRectangle(raised.context, raised.object);
  // In the raised case, white runs along the outer top and left edges and dark along the outer
  // bottom and right, one pixel past the rectangle's right and bottom coordinates. Inside that is
  // a light and shadow ring, then a 3x3 red fill.
  EXPECT_EQ(Art(raised.surface, legend),
            "........\n"
            ".wwwwwwd\n"
            ".wllllsd\n"
            ".wlFFFsd\n"
            ".wlFFFsd\n"
            ".wlFFFsd\n"
            ".wsssssd\n"
            "..dddddd");
  ShapeScene sunken(ObjectKind::Rectangle, {1, 1, 7, 7});
  sunken.object.param1 = 2;
  DrawRectangle(sunken.context, sunken.object);
  // A sunken rectangle swaps the light and dark sides of both rings.
  EXPECT_EQ(At(sunken.surface, 2, 2), D) << "inner top-left is dark when sunken";
  EXPECT_EQ(At(sunken.surface, 1, 1), S);
  EXPECT_EQ(At(sunken.surface, 7, 7), W) << "outer bottom-right is light when sunken";
}

TEST(Shapes, LineBorderIsDrawnOnTheRightAndBottomEdgesToo) {
  ShapeScene scene(ObjectKind::Rectangle, {1, 1, 5, 5});
  // With the default param1 the border is a line in colourB. It covers columns and rows 1 through
  // 5, so it includes the right and bottom coordinates.
  DrawRectangle(scene.context, scene.object);
  const std::map<ColorRef, char> legend = {{Rgb(255, 0, 0), 'F'}, {Rgb(0, 255, 0), 'B'}, {Rgb(0, 0, 255), '.'}};
  EXPECT_EQ(Art(scene.surface, legend),
            "........\n"
            ".BBBBB..\n"
            ".BFFFB..\n"
            ".BFFFB..\n"
            ".BFFFB..\n"
            ".BBBBB..\n"
            "........\n"
            "........");
}

TEST(Shapes, LineDirections) {
  // Direction 0 runs from top-left to bottom-right, and 1 from bottom-left to top-right.
  for (auto [direction, from, to] : {std::tuple{0, Point{0, 0}, Point{6, 6}}, {1, Point{0, 7}, Point{6, 1}}}) {
    ShapeScene scene(ObjectKind::Line, {0, 0, 8, 8});
    scene.object.param2 = direction;
    DrawLine(scene.context, scene.object);
    EXPECT_EQ(At(scene.surface, from.x, from.y), Rgb(255, 0, 0)) << direction;
    EXPECT_EQ(At(scene.surface, to.x, to.y), Rgb(255, 0, 0)) << direction;
    const Point end = direction ? Point{7, 0} : Point{7, 7};
    // As with an exclusive end point, the far corner pixel stays unpainted.
    EXPECT_EQ(At(scene.surface, end.x, end.y), Rgb(0, 0, 255)) << "the end point is left out";
  }
}

TEST(Shapes, RingsAreLightAboveTheDiagonalAndDarkBelow) {
  ShapeScene scene(ObjectKind::Circle, {0, 0, 8, 8});
  // With border type 1, the ring is lit above the diagonal and dark below it.
  scene.object.param1 = 1;
  scene.surface = Blank(8, 8, Rgb(0, 0, 255));
  DrawCircle(scene.context, scene.object);
  EXPECT_EQ(At(scene.surface, 3, 0), Rgb(255, 255, 255)) << "top edge: outer light pen";
  EXPECT_EQ(At(scene.surface, 4, 7), Rgb(64, 64, 64)) << "bottom edge: outer dark pen";
  EXPECT_EQ(At(scene.surface, 3, 3), Rgb(255, 0, 0)) << "the inside is filled";
  EXPECT_EQ(At(scene.surface, 0, 0), Rgb(0, 0, 255)) << "corners stay";
}

TEST(Shapes, PolygonPenByBorderType) {
  // The expected pen for each border type is 0 green (colourB), 1 and 2 white, 3 red (colourA),
  // and 7 green again.
  for (auto [border, pen] : {std::pair{0, Rgb(0, 255, 0)}, {1, Rgb(255, 255, 255)}, {2, Rgb(255, 255, 255)},
                             {3, Rgb(255, 0, 0)}, {7, Rgb(0, 255, 0)}}) {
    ShapeScene scene(ObjectKind::Polygon, {1, 1, 7, 7});
    scene.object.param1 = border;
    scene.object.points = {{0, 0}, {5, 0}, {5, 5}, {0, 5}};
    DrawPolygon(scene.context, scene.object);
    EXPECT_EQ(At(scene.surface, 1, 1), pen) << border;
    EXPECT_EQ(At(scene.surface, 3, 3), Rgb(255, 0, 0)) << border;
  }
  ShapeScene none(ObjectKind::Polygon, {1, 1, 7, 7});
  // A default object has no points, so the polygon draws nothing.
  DrawPolygon(none.context, none.object);
  EXPECT_EQ(At(none.surface, 1, 1), Rgb(0, 0, 255)) << "no vertices, nothing drawn";
}

// Shapes reaching the ends of the coordinate range still draw the part that shows.
TEST(Shapes, ExtremeRectanglesDoNotOverflow) {
  constexpr int32_t lo = INT32_MIN, hi = INT32_MAX;
  const std::map<ColorRef, char> legend = {{Rgb(255, 0, 0), 'F'}, {Rgb(0, 0, 255), '.'}};
  const std::string filled =
      "FFFFFFFF\n"
      "FFFFFFFF\n"
      "FFFFFFFF\n"
      "FFFFFFFF\n"
      "FFFFFFFF\n"
      "FFFFFFFF\n"
      "FFFFFFFF\n"
      "FFFFFFFF";
  struct Case {
    ObjectKind kind;
    void (*draw)(DrawContext&, PageObject&);
    Rect rect;
    std::string art;
  };
  // A rectangle or circle spanning the whole int32 range must fill the 8x8 window. The line from
  // corner to corner crosses it on the diagonal.
  const Case cases[] = {
      {ObjectKind::Rectangle, DrawRectangle, {lo, lo, hi, hi}, filled},
      {ObjectKind::Circle, DrawCircle, {lo, lo, hi, hi}, filled},
      {ObjectKind::Line, DrawLine, {lo, lo, hi, hi},
       "F.......\n"
       ".F......\n"
       "..F.....\n"
       "...F....\n"
       "....F...\n"
       ".....F..\n"
       "......F.\n"
       ".......F"},
      // Vertices far out on both axes, relative to a corner just above and left.
      {ObjectKind::Polygon, DrawPolygon, {-4, -4, hi, hi}, filled},
  };
  for (const Case& c : cases) {
    ShapeScene scene(c.kind, c.rect);
    scene.object.param1 = 1;
    // The points are offsets from the rectangle's top-left corner. For the polygon at -4,-4, they
    // reach just under INT32_MAX on each axis and back to -9,-9, so the triangle covers the
    // window.
    scene.object.points = {{hi, 0}, {0, hi}, {-5, -5}};
    c.draw(scene.context, scene.object);
    EXPECT_EQ(Art(scene.surface, legend), c.art) << ObjectKindName(c.kind);
  }
}

}  // namespace
}  // namespace ksx
