/*
 * Builds the effects' 256-entry colour tables, each mapping an index 0 … 255 to an opaque pixel:
 * from a formula run over every index, from HSL colours converted by Hsl, or from COLORREF end
 * colours. Every channel passes through Pixel, which clamps it to 0 … 255, so a formula may
 * overshoot.
 */
#include "render/effects/effect_palettes.h"

#include <algorithm>
#include <cmath>

namespace ksx {
namespace {

uint32_t Pixel(int64_t r, int64_t g, int64_t b) {
  // Overshooting channels saturate instead of wrapping: 300 gives 255 and −4 gives 0.
  auto c = [](int64_t v) { return uint32_t(std::clamp<int64_t>(v, 0, 255)); };
  return 0xFF000000u | c(r) << 16 | c(g) << 8 | c(b);
}

// Channels of 0 … 1 to bytes by their whole part.
uint32_t Scaled(double r, double g, double b) { return Pixel(int64_t(255 * r), int64_t(255 * g), int64_t(255 * b)); }

// A COLORREF holds red in its lowest byte, then green, then blue.
std::array<double, 3> Channels(uint32_t colorRef) {
  return {double(colorRef & 0xFF), double(colorRef >> 8 & 0xFF), double(colorRef >> 16 & 0xFF)};
}

template <typename Entry>
EffectPalette Build(Entry entry) {
  EffectPalette p{};
  for (int i = 0; i < 256; ++i) p[size_t(i)] = entry(i);
  return p;
}

// The same lightness ramp at one hue.
EffectPalette Shades(double hue) {
  // Entry 0 is black, because lightness 0 makes Hsl return black, and entry 255 is white.
  return Build([&](int i) {
    const auto [r, g, b] = Hsl(hue, 2.0 / 3, i / 255.0);
    return Scaled(r, g, b);
  });
}

double Bump(double x, double k) { return std::exp(-std::fabs(std::pow(x * k, 4))); }

}  // namespace

std::array<double, 3> Hsl(double h, double s, double l) {
  const double m2 = l <= 0.5 ? l * (1 + s) : l + s - l * s;
  if (m2 <= 0) return {0, 0, 0};
  const double m1 = 2 * l - m2;
  // With h below 1 the sectors are 0 … 5. For example, h = 0.5, s = 1 and l = 0.5 give m2 = 1, m1
  // = 0 and sector 3, which is cyan (0, 1, 1).
  const int sector = int(6 * h);
  const double f = 6 * h - sector;
  const double rising = m1 + (m2 - m1) * f, falling = m2 - (m2 - m1) * f;
  switch (sector) {
    case 0: return {m2, rising, m1};
    case 1: return {falling, m2, m1};
    case 2: return {m1, m2, rising};
    case 3: return {m1, falling, m2};
    case 4: return {rising, m1, m2};
    default: return {m2, m1, falling};
  }
}

EffectPalette RainbowPalette() {
  return Build([](int i) {
    const auto [r, g, b] = Hsl((1 - i / 255.0) * 5 / 6, 1, 0.5);
    // Hue falls from 5/6 to 0 and red and blue swap places, so entry 255 comes out blue.
    return Scaled(b, g, r);
  });
}

EffectPalette SpectrumPalette() {
  return Build([](int i) {
    const double t = i / 255.0;
    double f = Bump(t - 0.8, 10.0 / 3), g = Bump(t - 0.5, 10.0 / 3), e = Bump(t - 0.2, 10.0 / 3);
    if (t < 0.2) e = Bump(0.2 - t, 20.0 / 3);
    if (t > 0.8) {
      if (t > 0.9) f = 1;
      const double l = std::exp(-std::fabs(std::pow((1 - t) * 200 / 21, 3)));
      g += l;
      e += l;
    }
    // Red peaks at t = 0.5, green at 0.8 and blue at 0.2. Past 0.8, red and blue gain a term that
    // reaches 1 at t = 1, which is white.
    return Scaled(g, f, e);
  });
}

EffectPalette BlueShadesPalette() { return Shades(2.0 / 3); }
EffectPalette GreenShadesPalette() { return Shades(1.0 / 3); }

EffectPalette GradientPalette(uint32_t a, uint32_t b) {
  const auto from = Channels(a), to = Channels(b);
  std::array<double, 3> v = from, step{};
  for (size_t c = 0; c < 3; ++c) step[c] = (to[c] - from[c]) / 255;
  EffectPalette p{};
  // Accumulated step by step, as the colours always were.
  for (uint32_t& entry : p) {
    entry = Pixel(int64_t(v[0]), int64_t(v[1]), int64_t(v[2]));
    for (size_t c = 0; c < 3; ++c) v[c] += step[c];
  }
  return p;
}

EffectPalette ThroughBlackPalette(uint32_t a, uint32_t b) {
  const auto ca = Channels(a), cb = Channels(b);
  return Build([&](int i) {
    const auto& c = i < 128 ? ca : cb;
    // Entry 0 is all of A, entry 128 is black and entry 255 is 127/128 of B.
    const double k = i < 128 ? (128 - i) / 128.0 : (i - 128) / 128.0;
    return Pixel(int64_t(c[0] * k), int64_t(c[1] * k), int64_t(c[2] * k));
  });
}

EffectPalette FromBlackPalette(uint32_t a, uint32_t b) {
  const auto ca = Channels(a), cb = Channels(b);
  return Build([&](int i) {
    const auto& c = i < 128 ? ca : cb;
    const double k = i < 128 ? i / 128.0 : (256 - i) / 128.0;
    return Pixel(int64_t(c[0] * k), int64_t(c[1] * k), int64_t(c[2] * k));
  });
}

EffectPalette FirePalette() {
  return Build([](int i) {
    // Black to red by entry 84, to yellow by 169, and to white at 255.
    return Pixel(i <= 84 ? 3 * i : 255, i <= 84 ? 0 : i <= 169 ? 3 * i - 255 : 255, i <= 169 ? 0 : 3 * i - 510);
  });
}

EffectPalette EmbersPalette() {
  EffectPalette p;
  // Entries 128 … 255 keep this white fill. The ramps below it end near white, e.g. entry 127 is
  // (255, 253, 252).
  p.fill(Pixel(255, 255, 255));
  for (int k = 0; k <= 32; ++k) p[size_t(k)] = Pixel(0, 0, 0);
  for (int k = 0; k < 16; ++k) p[size_t(32 + k)] = Pixel(2 * k, 2 * k, 4 * k);
  for (int k = 0; k < 16; ++k) p[size_t(48 + k)] = Pixel(6 * k + 32, 3 * k + 32, k + 64);
  for (int k = 0; k < 32; ++k) p[size_t(64 + k)] = Pixel(127 * k / 32 + 128, 4 * (k + 20), 3 * k + 80);
  for (int k = 0; k < 32; ++k) p[size_t(96 + k)] = Pixel(255, 47 * k / 32 + 208, 79 * k / 32 + 176);
  return p;
}

}  // namespace ksx
