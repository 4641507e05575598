#pragma once
// The fields of an `Effect`: an animated picture that its renderer computes, advanced
// by timer 100.
#include <cstdint>

#include "document/page_object.h"

namespace ksx {

template <typename Object>
struct EffectFields {
  Object& object;

  auto& effectKind() const { return object.param1; }  // 0 plasma … 6 rotating zoom
  auto& intervalMs() const { return object.param2; }  // of timer 100
  auto& frozen() const { return object.param3; }      // not 0: drawn, never advanced
  auto& colourMode() const { return object.param4; }
  auto& largestWidth() const { return object.option3; }
  auto& largestHeight() const { return object.option4; }
  auto& colourA() const { return object.colourA; }  // COLORREF
  auto& colourB() const { return object.colourB; }
  auto& picture() const { return object.picture1; }  // the kinds that move a picture
  // Steps 1–9, each a byte: three each in the low bytes of `colourC`, `hoverAction` and
  // `pressAction`, the lowest first.
  int32_t step(int32_t n) const {
    const uint32_t packed[] = {object.colourC, uint32_t(object.hoverAction), uint32_t(object.pressAction)};
    const int32_t i = n - 1;
    return int32_t(packed[i / 3] >> (8 * (i % 3)) & 0xFF);
  }
};
template <typename Object>
EffectFields(Object&) -> EffectFields<Object>;

}  // namespace ksx
