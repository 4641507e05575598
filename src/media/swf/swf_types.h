#pragma once
// Movie geometry and colour: twips (1/20 pixel), affine matrices, colour transforms.
#include <algorithm>
#include <cstdint>

namespace ksx::swf {

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

struct TwipsRect {
  int32_t xMin = 0, xMax = 0, yMin = 0, yMax = 0;
  bool isEmpty() const { return xMax <= xMin || yMax <= yMin; }
  friend bool operator==(const TwipsRect&, const TwipsRect&) = default;
};

struct PointF {
  double x = 0, y = 0;
  friend bool operator==(const PointF&, const PointF&) = default;
};

// x' = a·x + c·y + tx, y' = b·x + d·y + ty.
struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  PointF apply(PointF p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // This after `inner`: the point goes through `inner` first.
  Matrix operator*(const Matrix& inner) const {
    return {a * inner.a + c * inner.b, b * inner.a + d * inner.b, a * inner.c + c * inner.d,
            b * inner.c + d * inner.d, a * inner.tx + c * inner.ty + tx, b * inner.tx + d * inner.ty + ty};
  }
  // Identity when the matrix cannot be inverted: a collapsed clip hit-tests nothing anyway.
  Matrix inverse() const {
    const double det = a * d - b * c;
    if (det == 0) return {1, 0, 0, 0, 0, 0};
    return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
  }
  friend bool operator==(const Matrix&, const Matrix&) = default;
};

// Each channel: clamp(value × mult / 256 + add, 0, 255); multipliers 256 = unchanged.
struct ColourTransform {
  int32_t rMult = 256, gMult = 256, bMult = 256, aMult = 256;
  int32_t rAdd = 0, gAdd = 0, bAdd = 0, aAdd = 0;

  bool isIdentity() const {
    return rMult == 256 && gMult == 256 && bMult == 256 && aMult == 256 && !rAdd && !gAdd && !bAdd && !aAdd;
  }
  static uint8_t Channel(int32_t v, int32_t mult, int32_t add) {
    return uint8_t(std::clamp<int64_t>(int64_t(v) * mult / 256 + add, 0, 255));
  }
  Rgba apply(Rgba c) const {
    return {Channel(c.r, rMult, rAdd), Channel(c.g, gMult, gAdd), Channel(c.b, bMult, bAdd), Channel(c.a, aMult, aAdd)};
  }
  // This after `inner`.
  ColourTransform operator*(const ColourTransform& inner) const {
    auto m = [](int32_t outer, int32_t in) { return int32_t(std::clamp<int64_t>(int64_t(outer) * in / 256, -65536, 65536)); };
    auto add = [](int32_t outer, int32_t outerMult, int32_t in) {
      return int32_t(std::clamp<int64_t>(int64_t(in) * outerMult / 256 + outer, -65536, 65536));
    };
    return {m(rMult, inner.rMult), m(gMult, inner.gMult), m(bMult, inner.bMult), m(aMult, inner.aMult),
            add(rAdd, rMult, inner.rAdd), add(gAdd, gMult, inner.gAdd), add(bAdd, bMult, inner.bAdd),
            add(aAdd, aMult, inner.aAdd)};
  }
  friend bool operator==(const ColourTransform&, const ColourTransform&) = default;
};

}  // namespace ksx::swf
