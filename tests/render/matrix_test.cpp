/*
 * Tests the matrix object, a grid of byte cells sized by param1 columns and param2 rows and filled
 * from param4's low byte, through MatrixSet, MatrixGet and DrawMatrix. Indices start at 1, a 0
 * selects a whole row or column, and DrawMatrix paints each cell with the picture matching its
 * value.
 */
#include "render/matrix_draw.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "render/canvas_test_support.h"
#include "render/fonts/font_cache.h"
#include "render/image_test_support.h"

namespace ksx {
namespace {

using testing::Art;
using testing::Blank;
using testing::Solid;

PageObject Grid(int32_t columns, int32_t rows, int32_t defaultValue) {
  PageObject o;
  o.kind = ObjectKind::Matrix;
  o.param1 = columns;
  o.param2 = rows;
  o.param4 = defaultValue;
  return o;
}

// The whole grid, a digit per cell, rows joined by '/'.
std::string Cells(PageObject& o) {
  std::string out;
  for (int32_t r = 1; r <= o.param2; ++r) {
    if (r > 1) out += '/';
    // Each cell becomes '0' plus its value, so -1 would show as '/'.
    for (int32_t c = 1; c <= o.param1; ++c) out += char('0' + MatrixGet(o, c, r));
  }
  return out;
}

TEST(Matrix, SetFillsCellsRowsColumnsOrTheGrid) {
  const struct {
    int64_t column, row;
    int32_t value;
    std::string want;
  } cases[] = {
      {2, 3, 2, "111/111/121"},
      {0, 2, 3, "111/333/111"},  // column 0: the whole row
      {3, 0, 0, "110/110/110"},  // row 0: the whole column
      {0, 0, 2, "222/222/222"},
      {4, 1, 3, "111/111/111"},  // outside: ignored
      {1, 4, 3, "111/111/111"},
      {-1, 1, 3, "111/111/111"},
      {1, 1, 0x302, "211/111/111"},  // a cell holds a byte
  };
  for (const auto& c : cases) {
    PageObject o = Grid(3, 3, 0x101);  // the default is param4's low byte
    MatrixSet(o, c.column, c.row, c.value);
    EXPECT_EQ(Cells(o), c.want) << c.column << "," << c.row;
  }
}

TEST(Matrix, GetOutsideTheGridIsMinusOne) {
  PageObject o = Grid(2, 2, 1);
  for (auto [c, r] : std::initializer_list<std::pair<int, int>>{{0, 1}, {1, 0}, {3, 1}, {1, 3}, {-5, -5}}) EXPECT_EQ(MatrixGet(o, c, r), -1);
  PageObject empty = Grid(0, 5, 1);
  MatrixSet(empty, 0, 0, 2);
  EXPECT_EQ(MatrixGet(empty, 1, 1), -1);
  // With no columns, even a whole-grid set stores nothing.
  EXPECT_TRUE(empty.run.cells.empty());
  PageObject huge = Grid(1 << 20, 1 << 20, 1);  // too many cells to hold
  EXPECT_EQ(MatrixGet(huge, 1, 1), -1);
}

TEST(Matrix, EachCellShowsThePictureOfItsValue) {
  PageObject o = Grid(3, 2, 0);
  // The 6 × 2 rect gives each of the 3 × 2 cells 2 × 1 pixels, starting at (1, 1).
  o.rect = {1, 1, 7, 3};
  o.picture1 = BlockOf(Solid(2, 1, Rgb(255, 0, 0)));
  o.picture2 = BlockOf(Solid(2, 1, Rgb(0, 255, 0)));
  PixelBuffer third = Solid(2, 1, Rgb(0, 0, 255));
  third.row(0)[0] = 9;  // its first pixel is the key colour
  o.picture3 = BlockOf(std::move(third));
  // style3 keys picture3 with colourC; its first pixel's bytes 9, 0, 255 equal Rgb(9, 0, 255), so
  // that pixel is left out and the white shows.
  o.style3 = 1;
  o.colourC = Rgb(9, 0, 255);
  MatrixSet(o, 1, 1, 1);
  MatrixSet(o, 2, 1, 2);
  MatrixSet(o, 3, 1, 3);
  MatrixSet(o, 1, 2, 7);  // no picture
  MatrixSet(o, 3, 2, 1);
  Surface32 surface = Blank(8, 4);
  Canvas canvas(surface);
  FontCache fonts;
  DrawContext context{canvas, fonts};
  DrawMatrix(context, o);
  // Row 1 is red, green, then blue with its keyed first pixel blank; in row 2, value 7 and the
  // default 0 draw nothing and value 1 draws red.
  EXPECT_EQ(Art(surface, {{Rgb(255, 255, 255), '.'}, {Rgb(255, 0, 0), 'R'}, {Rgb(0, 255, 0), 'G'},
                          {Rgb(0, 0, 255), 'B'}}),
            "........\n"
            ".RRGG.B.\n"
            ".....RR.\n"
            "........");
}

}  // namespace
}  // namespace ksx
