#pragma once
// The 256-entry colour tables of the effects, as frame pixels (0xFFRRGGBB).
#include <array>
#include <cstdint>

namespace ksx {

using EffectPalette = std::array<uint32_t, 256>;

// Hue in turns (0 ≤ h < 1), saturation and lightness to red, green, blue in 0 … 1.
std::array<double, 3> Hsl(double h, double s, double l);

EffectPalette RainbowPalette();
EffectPalette SpectrumPalette();
EffectPalette BlueShadesPalette();
EffectPalette GreenShadesPalette();
// A and B are COLORREFs.
EffectPalette GradientPalette(uint32_t a, uint32_t b);
EffectPalette ThroughBlackPalette(uint32_t a, uint32_t b);  // A, black, B
EffectPalette FromBlackPalette(uint32_t a, uint32_t b);     // black to A, then B to black
EffectPalette FirePalette();
EffectPalette EmbersPalette();

}  // namespace ksx
