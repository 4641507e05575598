#pragma once
// What an `Effect`'s renderer is made from (its fields: document/object_fields/effect_fields.h),
// read once when it is made.
#include <array>
#include <cstdint>

#include "base/pixels.h"
#include "document/page_object.h"

namespace ksx {

inline constexpr int32_t kEffectKinds = 7;

struct EffectSettings {
  int32_t width = 0;   // the rectangle's width, at most the width field
  int32_t height = 0;  // likewise
  int32_t kind = 0;    // 0 plasma … 6 rotating zoom
  int32_t mode = 0;    // colour mode, per kind
  uint32_t colourA = 0, colourB = 0;  // COLORREF
  std::array<int32_t, 9> steps{};     // steps 1–9 (steps[0] is step 1), each 0 … 255
  int32_t intervalMs = 0;             // of the object's timer
  bool frozen = false;                // drawn but never advanced
  const PixelBuffer* picture = nullptr;  // the object's picture, when it has one
};

EffectSettings EffectSettingsOf(const PageObject& object);

}  // namespace ksx
