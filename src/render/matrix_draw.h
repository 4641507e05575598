#pragma once
// `Matrix`: a grid of cells, each showing picture 1, 2 or 3 by its value.
#include <cstdint>

#include "render/draw_context.h"

namespace ksx {

void DrawMatrix(DrawContext& context, PageObject& object);

// Writes a cell (column and row counted from 1). Column 0 fills the row, row 0 the
// column, both 0 the whole grid; positions outside the grid are ignored. The cells are
// made on first use, each holding the low byte of `param4`.
void MatrixSet(PageObject& object, int64_t column, int64_t row, int32_t value);

// The cell's value, or −1 outside the grid.
int32_t MatrixGet(PageObject& object, int64_t column, int64_t row);

}  // namespace ksx
