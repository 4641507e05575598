#pragma once
// Mixing 24-bit picture pixels straight into 32-bit surface pixels. With weight a, each
// channel becomes the whole part of d × (1 − a) + s × a worked out in doubles (d the
// surface's byte, s the picture's) and the spare byte becomes 0xFF, as a blend of
// pixels read from the surface and written back always gave. Whole-number shortcuts
// are taken only where they give the very same bytes.
#include <array>
#include <cstddef>
#include <cstdint>

namespace ksx {

class SurfaceBlend {
 public:
  // One weight for every pixel: the opacity limited to 0 … 1 (not-a-number counts as 0).
  static SurfaceBlend Uniform(double opacity);
  // A weight per coverage byte c: min(1, opacity × c / 255), the opacity limited as above.
  static SurfaceBlend Coverage(double opacity);

  // Picture pixels of this colour (red, green, blue bytes as 0xRRGGBB) keep the
  // surface's colour.
  void setKey(uint32_t rgb);

  // n pixels of a uniform blend.
  void blendRow(uint32_t* out, const uint8_t* rgb, size_t n) const;
  // n pixels of a coverage blend; pixel i's coverage byte is coverage[3 × i] (the red
  // bytes of a 24-bit mask row).
  void blendRow(uint32_t* out, const uint8_t* rgb, size_t n, const uint8_t* coverage) const;

 private:
  // How one weight can be worked out: leave the surface, copy the picture, whole
  // numbers over 256 (a = k / 256), or the doubles.
  enum class Form : uint8_t { Keep, Copy, Dyadic, Exact };
  struct Weight {
    double a = 0;
    double keep = 1;  // 1 − a as the doubles give it
    Form form = Form::Keep;
    uint16_t k = 0;   // a × 256 for the dyadic form
  };
  static Weight WeightOf(double a);
  // The exact mix of one pixel.
  static uint32_t Mix(uint32_t d, uint32_t s, const Weight& w);
  // A pixel of a coverage blend with opacity 1, by whole numbers where they are exact.
  uint32_t mixFull(uint32_t d, uint32_t s, uint32_t coverage) const;
  // Any weights, by the doubles: the uniform weight, or each pixel's by its coverage.
  void blendExact(uint32_t* out, const uint32_t* source, size_t n, const uint8_t* coverage) const;
  void blendSpan(uint32_t* out, const uint32_t* source, size_t n) const;
  void blendSpan(uint32_t* out, const uint32_t* source, size_t n, const uint8_t* coverage) const;

  Weight uniform_;
  std::array<Weight, 256> byCoverage_{};
  // With opacity 1, coverage c gives a = c / 255 in doubles, and the mix is the whole part
  // of (d × (255 − c) + s × c) / 255 except where that quotient is exact.
  bool fullCoverage_ = false;
  bool keyed_ = false;
  uint32_t key_ = 0;  // as a surface pixel
};

}  // namespace ksx
