#pragma once
// The heat cells of the burning relief (modes 3–5) and their blur.
//
// The blur works in place: a cell takes the average of itself and its four neighbours,
// the one above and the one on the left already blurred. It would be a chain from cell
// to cell; it moves a diagonal at a time instead, whose cells do not wait for each
// other. For that the rows are kept in bands of 16, and in a band cell (k, c) lies next
// to cell (k + 1, c − 1): a band's diagonal is one vector. Pictures less than 16 cells
// high or wide keep their rows one after the other and blur cell by cell.
#include <cstdint>
#include <vector>

#include "render/dib_frame.h"
#include "render/effects/effect_palettes.h"
#include "render/effects/relief_points.h"

namespace ksx {

class ReliefHeat {
 public:
  static constexpr int32_t kBand = 16;

  ReliefHeat(int32_t width, int32_t height);

  // Cell (row, column) when the bands are `bandStride` apart. Column `width` holds a
  // copy of the next row's first cell, the right neighbour of the row's last.
  static int32_t Cell(int32_t bandStride, int32_t row, int32_t column) {
    const int32_t k = row & (kBand - 1);
    return int32_t(uint32_t(row) / kBand) * bandStride + (column + k) * kBand + k;
  }

  // Puts the brightness of each point of a row where it lands.
  void burn(const ReliefSight& sight, double y, const float* zs, const HeightSpan* spans, const uint8_t* brightness);

  // In place, with the row's last cell's right neighbour the next row's first; the
  // border rows and columns go dark. The frame pixels take the palette's entries.
  void blur(int32_t fade, const EffectPalette& palette, DibFrame& frame);

 private:
  int32_t cell(int32_t row, int32_t column) const {
    return banded() ? Cell(bandStride_, row, column) : row * width_ + column;
  }
  bool banded() const { return bandStride_ > 0; }
  void blurBands(int32_t fade);
  void blurRows(int32_t fade);

  int32_t width_, height_;
  int32_t bandStride_;  // 0: rows one after the other
  std::vector<uint8_t> cells_;  // and one more, which takes the points that land nowhere
  std::vector<int16_t> kept_;       // by band and lane: −1 for rows the blur leaves
  std::vector<uint16_t> previous_;  // by band and lane: the band's last diagonal
};

}  // namespace ksx
