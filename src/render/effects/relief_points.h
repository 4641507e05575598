#pragma once
// Where the points of the turning relief land, a row of the grid at a time.
#include <cstdint>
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

// For each point j of a row, at (xs[j], y, zs[j]), where it lands, or `nowhere` when it
// lies behind the eye or off the picture. Points whose height is NaN land nowhere.
// On a canvas (of the sight's size): the pixel's index from the canvas's `pixels`, and
// nowhere outside the window. In the bands of a heat: the heat cell's index.
void LandOnCanvas(const ReliefSight& sight, double y, const float* zs, const PointCanvas& canvas, int32_t nowhere,
                  int32_t* at, int32_t n);
void LandInBands(const ReliefSight& sight, double y, const float* zs, int32_t bandStride, int32_t nowhere,
                 int32_t* at, int32_t n);

}  // namespace ksx
