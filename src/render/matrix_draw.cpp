/*
 * Keeps a matrix object's cell values in `run.cells`, one byte per cell in row-major order, and
 * draws each cell with the picture its value picks. GridOf reads the grid size and turns a grid
 * whose byte block PixelBlockBytes refuses into 0 × 0. Cells rebuilds the vector with the default
 * value whenever its length stops matching columns × rows, so every entry point sees a vector of
 * the right size. MatrixSet and MatrixGet count positions from 1, while DrawMatrix walks the cells
 * from 0 and sizes each one by picture 1.
 */
#include "render/matrix_draw.h"

#include <algorithm>
#include <optional>

#include "base/numbers.h"
#include "document/object_fields/matrix_fields.h"
#include "render/object_pictures.h"

namespace ksx {
namespace {

// Columns × rows, or 0 × 0 for a grid that is empty or too large to hold.
struct Grid {
  int64_t columns = 0, rows = 0;
};

Grid GridOf(const PageObject& o) {
  const MatrixFields grid{o};
  if (!PixelBlockBytes(grid.columns(), grid.rows(), 1)) return {};
  return {grid.columns(), grid.rows()};
}

// The cells, made with the default value on first use; null for an empty grid.
std::vector<uint8_t>* Cells(PageObject& o, Grid g) {
  if (g.columns == 0) return nullptr;
  std::vector<uint8_t>& cells = o.run.cells;
  // The product fits because GridOf accepted the block. Any length mismatch, the first call
  // included, refills every cell with the default, so a change of grid size discards all earlier
  // values.
  const size_t count = size_t(g.columns * g.rows);
  if (cells.size() != count) cells.assign(count, MatrixFields{o}.defaultCell());
  return &cells;
}

}  // namespace

void MatrixSet(PageObject& o, int64_t column, int64_t row, int32_t value) {
  const Grid g = GridOf(o);
  // Positions run 1..columns and 1..rows, and 0 stands for the whole row or column. On an empty
  // grid only (0, 0) gets past this test, and Cells then returns null.
  if (column < 0 || row < 0 || column > g.columns || row > g.rows) return;
  std::vector<uint8_t>* cells = Cells(o, g);
  if (!cells) return;
  // Example on a 4 × 3 grid: column 0, row 2 covers columns 1..4 of row 2, which are indices 4 to
  // 7. Only the low byte of `value` is stored, so 257 becomes 1.
  const int64_t c0 = column == 0 ? 1 : column, c1 = column == 0 ? g.columns : column;
  const int64_t r0 = row == 0 ? 1 : row, r1 = row == 0 ? g.rows : row;
  for (int64_t r = r0; r <= r1; ++r)
    for (int64_t c = c0; c <= c1; ++c) (*cells)[size_t((c - 1) + (r - 1) * g.columns)] = uint8_t(value);
}

int32_t MatrixGet(PageObject& o, int64_t column, int64_t row) {
  const Grid g = GridOf(o);
  // A read also creates the cells, so an untouched grid reads back the default value.
  if (column < 1 || row < 1 || column > g.columns || row > g.rows) return -1;
  std::vector<uint8_t>* cells = Cells(o, g);
  return cells ? (*cells)[size_t((column - 1) + (row - 1) * g.columns)] : -1;
}

void DrawMatrix(DrawContext& context, PageObject& o) {
  Canvas& canvas = context.canvas;
  const MatrixFields grid{o};
  const PixelBuffer* first = ShownPicture(grid.cellPicture(1).picture);
  const Grid g = GridOf(o);
  std::vector<uint8_t>* cells = Cells(o, g);
  if (!first || !cells) return;
  struct Look {
    const PixelBuffer* picture;
    bool keyed;
    ColorRef key;
  };
  Look looks[3];
  for (int32_t value = 1; value <= 3; ++value) {
    const KeyedPicture cell = grid.cellPicture(value);
    looks[value - 1] = {ShownPicture(cell.picture), cell.keyed, cell.key};
  }
  const Rect r = VisualRect(o);
  // Every cell takes picture 1's size, whatever pictures 2 and 3 measure.
  const int64_t cw = first->width, ch = first->height;
  // Only the cells that reach into the clip box are visited.
  const Rect clip = canvas.clipBox();
  // One extra cell on each side covers division that truncates. Example: r.left 100, cw 32, clip
  // 170..230 gives cFrom 1 and cTo 5, so columns 1 to 4 counted from 0.
  const int64_t cFrom = std::max<int64_t>(0, (int64_t(clip.left) - r.left) / cw - 1);
  const int64_t cTo = std::min<int64_t>(g.columns, (int64_t(clip.right) - r.left) / cw + 1);
  const int64_t rFrom = std::max<int64_t>(0, (int64_t(clip.top) - r.top) / ch - 1);
  const int64_t rTo = std::min<int64_t>(g.rows, (int64_t(clip.bottom) - r.top) / ch + 1);
  for (int64_t row = rFrom; row < rTo; ++row)
    for (int64_t column = cFrom; column < cTo; ++column) {
      const uint8_t value = (*cells)[size_t(column + row * g.columns)];
      // Values 0 and 4..255 leave the cell blank, and so does a value whose picture is not shown.
      if (value < 1 || value > 3) continue;
      const Look& look = looks[value - 1];
      if (!look.picture) continue;
      const Point at{SaturateTo<int32_t>(r.left + column * cw), SaturateTo<int32_t>(r.top + row * ch)};
      if (look.keyed) {
        canvas.drawPixelsKeyed(*look.picture, at, look.key);
      } else {
        canvas.drawPixels(*look.picture, at);
      }
    }
}

}  // namespace ksx
