#include "render/effects/relief_points.h"

#include <cmath>
#include <numbers>

#include "render/effects/relief_heat.h"
#include "render/effects/wider_loops.h"

namespace ksx {
namespace {

struct Angles {
  std::array<double, 1024> sine{}, cosine{};
  Angles() {
    for (int i = 0; i < 1024; ++i) {
      sine[size_t(i)] = std::sin(i * 2 * std::numbers::pi / 1024);
      cosine[size_t(i)] = std::cos(i * 2 * std::numbers::pi / 1024);
    }
  }
};
const Angles kAngles;

// The transform of a row, the pixel's place given by `place(x, y)`. e, in, l and z are
// single-precision values; everything else is double. Every lane computes, so the
// tests are made without branches.
template <typename Place>
inline __attribute__((always_inline)) void Land(const ReliefSight& v, const double* __restrict xs, double y,
                                                const float* __restrict zs, int32_t nowhere, int32_t* __restrict at,
                                                int32_t n, Place place) {
  const double s1 = v.s1, c1 = v.c1, s2 = v.s2, c2 = v.c2, s3 = v.s3, c3 = v.c3;
  const double cx = v.width / 2, cy = v.height / 2;
  const double ys3 = y * s3, yc3 = y * c3;
  const int32_t w = v.width, h = v.height;
  for (int32_t j = 0; j < n; ++j) {
    const double x = xs[j];
    const float z = zs[j];
    const float e = float(x * s3 + yc3);
    const double c = x * c3 - ys3;
    const float in = float(z * c2 + c * s2);
    const float l = float(c * c2 - z * s2);
    const double d = e * s1 + in * c1 - 1024;
    const double k = 128 / d;
    const double px = k * l + cx, py = k * (e * c1 - in * s1) + cy;
    // Before the eye, and whole parts from 0 up to the side: values above −1 count as 0.
    const bool seen = (d < 0) & (px > -1) & (px < w) & (py > -1) & (py < h);
    const int32_t sx = int32_t(seen ? px : 0.0), sy = int32_t(seen ? py : 0.0);
    at[j] = seen ? place(sx, sy) : nowhere;
  }
}

}  // namespace

ReliefSight::ReliefSight(const EffectState& s, int32_t width, int32_t height)
    : s1(kAngles.sine[size_t(s.phase[1])]), c1(kAngles.cosine[size_t(s.phase[1])]),
      s2(kAngles.sine[size_t(s.phase[2])]), c2(kAngles.cosine[size_t(s.phase[2])]),
      s3(kAngles.sine[size_t(s.phase[3])]), c3(kAngles.cosine[size_t(s.phase[3])]), width(width), height(height) {}

KSX_VECTOR_LOOPS void LandOnCanvas(const ReliefSight& sight, const double* xs, double y, const float* zs,
                                   const PointCanvas& canvas, int32_t nowhere, int32_t* at, int32_t n) {
  const int32_t c0 = canvas.fromColumn, c1 = canvas.toColumn, r0 = canvas.fromRow, r1 = canvas.toRow;
  const int32_t step = canvas.rowStep;
  Land(sight, xs, y, zs, nowhere, at, n, [=](int32_t x, int32_t y) {
    return x >= c0 && x < c1 && y >= r0 && y < r1 ? (y - r0) * step + (x - c0) : nowhere;
  });
}

KSX_VECTOR_LOOPS void LandInBands(const ReliefSight& sight, const double* xs, double y, const float* zs,
                                  int32_t bandStride, int32_t nowhere, int32_t* at, int32_t n) {
  Land(sight, xs, y, zs, nowhere, at, n, [bandStride](int32_t x, int32_t y) {
    return ReliefHeat::Cell(bandStride, y, x);
  });
}

}  // namespace ksx
