#pragma once
// Where the points of the turning relief land, a row of the grid at a time.
#include <cstdint>
#include <limits>
#include <vector>

#include "render/effects/effect_kind.h"

namespace ksx {

// The point transform for the current phases (angles are indexes into 1024-entry
// tables), seen on a picture of width × height centred at (width / 2, height / 2), for
// points whose x is xs[column]. A column's products with the third angle are the same on
// every row, so they are made once a frame.
struct ReliefSight {
  double s1, c1, s2, c2, s3, c3;
  int32_t width, height;
  std::vector<double> xSines, xCosines;  // by column: x × s3, x × c3

  ReliefSight(const EffectState& s, int32_t width, int32_t height, const std::vector<double>& xs);
};

// Rows are landed kReliefBlock points at a time; a block none of whose points is seen
// is known by the range of their heights and skipped.
constexpr int32_t kReliefBlock = 32;

// The least and greatest height of a block's points, leaving out NaN; low > high
// when every point is left out.
struct HeightSpan {
  float low = std::numeric_limits<float>::infinity(), high = -std::numeric_limits<float>::infinity();
};

// By row, the spans of each block of a width × height grid of heights.
std::vector<HeightSpan> HeightSpans(const std::vector<float>& heights, int32_t width, int32_t height);

// The n points of a row, point j at (x of column j, y, zs[j]), each where it lands;
// those behind the eye or off the picture, and those whose height is NaN, nowhere. A
// later point covers an earlier one.
// Drawn: onto the canvas (of the sight's size), inside its window, in colours[j].
void DrawRow(const ReliefSight& sight, double y, const float* zs, const HeightSpan* spans, const uint32_t* colours,
             const PointCanvas& canvas, int32_t n);
// Burnt: brightness[j] into the heat cell it lands on, cell (row, column) being
// ReliefHeat::Cell(bandStride, row, column), or row × width + column when bandStride is
// 0; points that land nowhere are put into cells[nowhere], or not at all.
void BurnRow(const ReliefSight& sight, double y, const float* zs, const HeightSpan* spans, const uint8_t* brightness,
             int32_t bandStride, uint8_t* cells, int32_t nowhere, int32_t n);

}  // namespace ksx
