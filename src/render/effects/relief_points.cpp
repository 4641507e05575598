#include "render/effects/relief_points.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <immintrin.h>
#include <limits>
#include <numbers>
#include <utility>

#include "render/effects/relief_heat.h"
#include "base/wider_loops.h"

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

// A point is seen when it lies before the eye and its place is above `low` and below
// `high` (whole parts, so a place just above −1 is 0).
struct Window {
  double lowX, highX, lowY, highY;
};

// The transform of points from..from + n − 1 of a row, the pixel's place given by
// `place(x, y)`. e, in, l and z are single-precision values; everything else is double.
// Every lane computes, so the tests are made without branches.

template <typename Place>
inline __attribute__((always_inline)) void Land(const ReliefSight& v, double y, const float* __restrict zs,
                                                Window window, int32_t nowhere, int32_t* __restrict at,
                                                int32_t from, int32_t n, Place place) {
  const double s1 = v.s1, c1 = v.c1, s2 = v.s2, c2 = v.c2, s3 = v.s3, c3 = v.c3;
  const double cx = v.width / 2, cy = v.height / 2;
  const double ys3 = y * s3, yc3 = y * c3;
  const double* __restrict xSines = v.xSines.data() + from;
  const double* __restrict xCosines = v.xCosines.data() + from;
  zs += from;
  for (int32_t j = 0; j < n; ++j) {
    const float z = zs[j];
    const float e = float(xSines[j] + yc3);
    const double c = xCosines[j] - ys3;
    const float in = float(z * c2 + c * s2);
    const float l = float(c * c2 - z * s2);
    const double d = e * s1 + in * c1 - 1024;
    const double k = 128 / d;
    const double px = k * l + cx, py = k * (e * c1 - in * s1) + cy;
    const bool seen = (d < 0) & (px > window.lowX) & (px < window.highX) & (py > window.lowY) & (py < window.highY);
    const int32_t sx = int32_t(seen ? px : 0.0), sy = int32_t(seen ? py : 0.0);
    at[j] = seen ? place(sx, sy) : nowhere;
  }
}

struct Range {
  double low, high;
};

Range Sorted(double a, double b) { return {std::min(a, b), std::max(a, b)}; }

// The least and greatest of f(a, b) over the corners of a × b.
template <typename F>
inline __attribute__((always_inline)) Range OverCorners(Range a, Range b, F f) {
  Range r{std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  for (const double x : {a.low, a.high})
    for (const double y : {b.low, b.high}) {
      const double v = f(x, y);
      r.low = std::min(r.low, v);
      r.high = std::max(r.high, v);
    }
  return r;
}

// Whether no point of a block is seen: all lie behind the eye, or off the window, or are
// left out. Each step of the transform rounds a sum, product or quotient of results
// before it, which rises or falls with each of them alone, and e and c rise or fall with
// the column; so the step's results over the block lie between its results for the
// corners of its inputs' ranges, computed the same way (d staying on one side of 0).
inline __attribute__((always_inline)) bool Unseen(const ReliefSight& v, double ys3, double yc3, int32_t from,
                                                  int32_t last, HeightSpan span, Window window) {
  if (!(span.low <= span.high)) return true;
  const double s1 = v.s1, c1 = v.c1, s2 = v.s2, c2 = v.c2;
  const Range z{span.low, span.high};
  const Range e = Sorted(float(v.xSines[size_t(from)] + yc3), float(v.xSines[size_t(last)] + yc3));
  const Range c = Sorted(v.xCosines[size_t(from)] - ys3, v.xCosines[size_t(last)] - ys3);
  const Range in = OverCorners(z, c, [=](double z, double c) { return double(float(z * c2 + c * s2)); });
  const auto dAt = [=](double e, double in) { return e * s1 + in * c1 - 1024; };
  // Bounding the places costs more than it saves unless a clip hides part of the picture.
  if (window.lowX <= -1 && window.highX >= v.width && window.lowY <= -1 && window.highY >= v.height) {
    for (const double eAt : {e.low, e.high})
      for (const double inAt : {in.low, in.high})
        if (!(dAt(eAt, inAt) >= 0)) return false;
    return true;
  }
  const Range d = OverCorners(e, in, dAt);
  if (d.low >= 0) return true;
  if (!(d.high < 0)) return false;
  const Range l = OverCorners(z, c, [=](double z, double c) { return double(float(c * c2 - z * s2)); });
  const Range u = OverCorners(e, in, [=](double e, double in) { return e * c1 - in * s1; });
  const Range k = Sorted(128 / d.low, 128 / d.high);
  const double cx = v.width / 2, cy = v.height / 2;
  const Range px = OverCorners(k, l, [=](double k, double l) { return k * l + cx; });
  const Range py = OverCorners(k, u, [=](double k, double u) { return k * u + cy; });
  return px.high <= window.lowX || px.low >= window.highX || py.high <= window.lowY || py.low >= window.highY;
}

// Lands a row a block at a time and puts each block's points down (`put(from, at, m)`
// for points from..from + m − 1, in order, as a later point covers an earlier one)
// before the next: the stores then overlap the next block's arithmetic instead of
// waiting for the whole row.
// Blocks none of whose points is seen (whole stretches of a turned relief lie behind the
// eye; a clip may hide most of the picture) are left.
template <typename Place, typename Put>
inline __attribute__((always_inline)) void LandAndPut(const ReliefSight& v, double y, const float* zs,
                                                      const HeightSpan* spans, Window window, int32_t nowhere,
                                                      int32_t n, Place place, Put put) {
  alignas(64) int32_t at[kReliefBlock];
  const double ys3 = y * v.s3, yc3 = y * v.c3;
  for (int32_t from = 0; from < n; from += kReliefBlock) {
    const int32_t m = std::min(kReliefBlock, n - from);
    if (Unseen(v, ys3, yc3, from, from + m - 1, spans[from / kReliefBlock], window)) continue;
    Land(v, y, zs, window, nowhere, at, from, m, place);
    put(from, at, m);
  }
}

// The bounds of the values whose whole parts lie from `from` up to `to` (at most
// `size`): from 0 every value above −1 counts, from 1 up those from `from` on.
std::pair<double, double> Span(int32_t from, int32_t to, int32_t size) {
  const int32_t end = std::min(to, size);
  return {from > 0 ? std::nextafter(double(from), -1.0) : -1.0, end > 0 ? double(end) : -1.0};
}

// Drawn points: with 512-bit vectors 16 pixels in one scattered store, whose writes to
// one pixel land in lane order, so the later point still wins.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
__attribute__((target("avx512f"))) void ScatterWide(uint32_t* pixels, const int32_t* at, const uint32_t* colours,
                                                    int32_t n, int32_t nowhere) {
  int32_t j = 0;
  for (; j + 16 <= n; j += 16) {
    const __m512i index = _mm512_loadu_si512(at + j);
    const __mmask16 seen = _mm512_cmpneq_epi32_mask(index, _mm512_set1_epi32(nowhere));
    _mm512_mask_i32scatter_epi32(pixels, seen, index, _mm512_loadu_si512(colours + j), 4);
  }
  for (; j < n; ++j)
    if (at[j] != nowhere) pixels[at[j]] = colours[j];
}

const bool kScattersWide = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") != 0;
}();
#else
constexpr bool kScattersWide = false;
void ScatterWide(uint32_t*, const int32_t*, const uint32_t*, int32_t, int32_t) {}
#endif

}  // namespace

ReliefSight::ReliefSight(const EffectState& s, int32_t width, int32_t height, const std::vector<double>& xs)
    : s1(kAngles.sine[size_t(s.phase[1])]), c1(kAngles.cosine[size_t(s.phase[1])]),
      s2(kAngles.sine[size_t(s.phase[2])]), c2(kAngles.cosine[size_t(s.phase[2])]),
      s3(kAngles.sine[size_t(s.phase[3])]), c3(kAngles.cosine[size_t(s.phase[3])]), width(width), height(height),
      xSines(xs.size()), xCosines(xs.size()) {
  for (size_t j = 0; j < xs.size(); ++j) {
    xSines[j] = xs[j] * s3;
    xCosines[j] = xs[j] * c3;
  }
}

std::vector<HeightSpan> HeightSpans(const std::vector<float>& heights, int32_t width, int32_t height) {
  const int32_t blocks = (width + kReliefBlock - 1) / kReliefBlock;
  std::vector<HeightSpan> spans(size_t(blocks) * size_t(height));
  for (int32_t i = 0; i < height; ++i)
    for (int32_t j = 0; j < width; ++j) {
      HeightSpan& span = spans[size_t(i) * size_t(blocks) + size_t(j / kReliefBlock)];
      const float z = heights[size_t(i) * size_t(width) + size_t(j)];
      if (std::isnan(z)) continue;
      span.low = std::min(span.low, z);
      span.high = std::max(span.high, z);
    }
  return spans;
}

KSX_VECTOR_LOOPS void DrawRow(const ReliefSight& sight, double y, const float* zs, const HeightSpan* spans,
                              const uint32_t* colours, const PointCanvas& canvas, int32_t n) {
  const int32_t c0 = canvas.fromColumn, r0 = canvas.fromRow, step = canvas.rowStep;
  const auto [lowX, highX] = Span(c0, canvas.toColumn, sight.width);
  const auto [lowY, highY] = Span(r0, canvas.toRow, sight.height);
  constexpr int32_t kNowhere = std::numeric_limits<int32_t>::min();
  uint32_t* const pixels = canvas.pixels;
  const bool wide = kScattersWide;
  LandAndPut(
      sight, y, zs, spans, {lowX, highX, lowY, highY}, kNowhere, n,
      [=](int32_t x, int32_t y) { return (y - r0) * step + (x - c0); },
      [=](int32_t from, const int32_t* at, int32_t m) {
        if (wide) return ScatterWide(pixels, at, colours + from, m, kNowhere);
        uint32_t unseen;
        for (int32_t j = 0; j < m; ++j) *(at[j] != kNowhere ? pixels + at[j] : &unseen) = colours[from + j];
      });
}

KSX_VECTOR_LOOPS void BurnRow(const ReliefSight& sight, double y, const float* zs, const HeightSpan* spans,
                              const uint8_t* brightness, int32_t bandStride, uint8_t* cells, int32_t nowhere,
                              int32_t n) {
  const Window whole{-1.0, double(sight.width), -1.0, double(sight.height)};
  const auto put = [=](int32_t from, const int32_t* at, int32_t m) {
    for (int32_t j = 0; j < m; ++j) cells[at[j]] = brightness[from + j];
  };
  if (bandStride > 0)
    LandAndPut(
        sight, y, zs, spans, whole, nowhere, n,
        [bandStride](int32_t x, int32_t y) { return ReliefHeat::Cell(bandStride, y, x); }, put);
  else
    LandAndPut(
        sight, y, zs, spans, whole, nowhere, n, [w = sight.width](int32_t x, int32_t y) { return y * w + x; }, put);
}

}  // namespace ksx
