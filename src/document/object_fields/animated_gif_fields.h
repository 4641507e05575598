#pragma once
// The fields of an `AnimatedGif`: its frames come from `gifData`, decoded when the
// object is read, and move on with its own window timer `timerId`.
#include "document/page_object.h"

namespace ksx {

template <typename Object>
struct AnimatedGifFields {
  Object& object;

  auto& frameCount() const { return object.param1; }
  auto& currentFrame() const { return object.param2; }  // from 0
  auto& loop() const { return object.option1; }
  // The animation's own transparent colour instead of the colour key.
  auto& ownTransparency() const { return object.option2; }
  auto& speedPercent() const { return object.option4; }  // 100 = as the frames say
  auto& autoPlay() const { return object.style2; }
  auto& hideAtEnd() const { return object.style3; }
  auto& scriptAtEnd() const { return object.option7; }  // run the main script at the end
  auto& keyed() const { return object.style1; }
  auto& keyColour() const { return object.colourA; }  // COLORREF
};
template <typename Object>
AnimatedGifFields(Object&) -> AnimatedGifFields<Object>;

}  // namespace ksx
