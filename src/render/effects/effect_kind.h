#pragma once
// What the renderer of every effect kind shares, and the kinds' own parts (one file
// each). Rows and columns count in storage order: row 0 is the bottom row.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "render/dib_frame.h"
#include "render/effects/effect_settings.h"
#include "render/effects/effect_palettes.h"
#include "render/random_draw.h"

namespace ksx {

struct EffectState {
  int32_t width = 0;   // W and H: the frame's size
  int32_t height = 0;
  int32_t mode = 0;
  uint32_t colourA = 0, colourB = 0;
  std::array<int32_t, 10> step{};   // step[1] … step[9]; step[0] unused
  std::array<int32_t, 5> phase{};   // phase[1] … phase[4]
  std::optional<DibFrame> source;   // the object's picture, spare byte 255
  DibFrame frame;
  RandomDraw random;

  double rand01() const { return Rand01(random); }
};

// What a projecting kind draws on: a picture of width × height in storage order (row 0
// at the bottom), of which only the rows and columns inside the window are drawn; the
// pixel of row r and column c is pixels[(r − fromRow) × rowStep + c − fromColumn].
struct PointCanvas {
  uint32_t* pixels;
  int32_t rowStep;
  int32_t width, height;
  int32_t fromColumn, toColumn, fromRow, toRow;
};

class EffectKind {
 public:
  virtual ~EffectKind() = default;
  // One animation frame.
  virtual void advance(EffectState& state) = 0;
  // Kinds that draw points over what lies under them instead of showing their frame.
  virtual bool projects() const { return false; }
  // Draws over what lies on the canvas, at the canvas's size.
  virtual void project(const EffectState&, const PointCanvas&) const {}
};

// Sets a kind up in `state` (its frame, tables and phases); none when the kind lacks
// what it needs (a picture, a mode it draws in) and then draws nothing.
using EffectKindMaker = std::unique_ptr<EffectKind> (*)(EffectState& state);

std::unique_ptr<EffectKind> MakePlasma(EffectState& state);
std::unique_ptr<EffectKind> MakeClouds(EffectState& state);
std::unique_ptr<EffectKind> MakeFire(EffectState& state);
std::unique_ptr<EffectKind> MakeWarp(EffectState& state);
std::unique_ptr<EffectKind> MakeRelief(EffectState& state);
std::unique_ptr<EffectKind> MakeBumpLight(EffectState& state);
std::unique_ptr<EffectKind> MakeRotoZoom(EffectState& state);

// The cosine wave of plasma and warp: 64 + whole part of 63 cos(2πi / 256), 1 … 127.
std::array<int32_t, 256> PlasmaWave();
// 127 × cos (or sin) of 2πi / 256 + 128, whole part: 1 … 255.
std::array<int32_t, 256> ByteCosine();
std::array<int32_t, 256> ByteSine();
// A random phase 0 … 255 (rand01 × 256 may reach 256, which wraps to 0).
int32_t RandomPhase(const EffectState& state);

}  // namespace ksx
